#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

#include <vector>

// The note list. A selection of tens of thousands of scattered rows is tens of thousands of
// ranges, and Qt's table walks every one of them where only the rows on screen matter: for
// the area to repaint after a change, in the header, which asks every column whether all of
// its rows are selected while it paints, and for every cell it paints. This view repaints
// only the ranges it shows; its headers, which highlight nothing, see a selection of their
// own that stays empty; the focus coming or going (a question asked over the list) repaints
// the whole list only where the palette shows cells otherwise without the focus; and it
// paints a large selection as Qt's table does, telling the selected cells on screen from
// the ranges once per paint instead of asking all the ranges about every cell.
class TNoteTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

protected:
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Whether the focus changes no more than the current cell and the frame: the cells of a
    // list without the focus are painted with the palette's inactive colours, which are the
    // active ones here.
    bool FocusShowsInCurrentCellOnly() const;
    void UpdateForFocus();
    // Qt's painting of the cells, with the selected ones on screen told by selectedOnScreen.
    void PaintCells(QPaintEvent* event, const std::vector<char>& selectedOnScreen, int firstRow,
                    int lastRow);
    QPersistentModelIndex m_hover; // the cell under the mouse, as Qt's view keeps it
};
