#pragma once

#include <QTableView>

// The note list. A selection of tens of thousands of scattered rows is tens of thousands of
// ranges, and Qt's table walks every one of them where only the rows on screen matter: for
// the area to repaint after a change, and in the header, which asks every column whether all
// of its rows are selected while it paints. This view repaints only the ranges it shows, and
// its headers, which highlight nothing, see a selection of their own that stays empty.
class TNoteTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

protected:
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
};
