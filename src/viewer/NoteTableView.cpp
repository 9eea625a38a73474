#include "viewer/NoteTableView.h"

#include <QHeaderView>
#include <QStyle>

void TNoteTableView::setSelectionModel(QItemSelectionModel* selectionModel) {
    QTableView::setSelectionModel(selectionModel); // hands it to the headers as well
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        for (QItemSelectionModel* before :
             header->findChildren<QItemSelectionModel*>(Qt::FindDirectChildrenOnly))
            before->deleteLater();
        header->setSelectionModel(new QItemSelectionModel(model(), header));
    }
}

QRegion TNoteTableView::visualRegionForSelection(const QItemSelection& selection) const {
    // A handful of ranges costs nothing; past that only those among the rows on screen count.
    constexpr qsizetype Few = 64;
    if (selection.size() <= Few)
        return QTableView::visualRegionForSelection(selection);
    const int first = rowAt(0);
    if (first < 0)
        return {};
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = model()->rowCount(rootIndex()) - 1;
    QItemSelection shown;
    for (const QItemSelectionRange& range : selection)
        if (range.bottom() >= first && range.top() <= last)
            shown.append(range);
    return QTableView::visualRegionForSelection(shown);
}

bool TNoteTableView::FocusShowsInCurrentCellOnly() const {
    return palette().isEqual(QPalette::Active, QPalette::Inactive) &&
           !style()->styleHint(QStyle::SH_ItemView_ChangeHighlightOnFocus, nullptr, this);
}

// The frame, which some styles draw otherwise with the focus, and the current row, whose
// current cell shows it.
void TNoteTableView::UpdateForFocus() {
    update(QRegion(rect()).subtracted(QRegion(viewport()->geometry())));
    const QModelIndex current = currentIndex();
    if (current.isValid())
        viewport()->update(QRect(0, rowViewportPosition(current.row()), viewport()->width(),
                                 rowHeight(current.row())));
}

void TNoteTableView::focusInEvent(QFocusEvent* event) {
    // Without a current cell Qt makes one, which only it can do as it does.
    if (!FocusShowsInCurrentCellOnly() || !currentIndex().isValid()) {
        QTableView::focusInEvent(event);
        return;
    }
    UpdateForFocus();
    setAttribute(Qt::WA_InputMethodEnabled, bool(currentIndex().flags() & Qt::ItemIsEditable));
}

void TNoteTableView::focusOutEvent(QFocusEvent* event) {
    if (!FocusShowsInCurrentCellOnly()) {
        QTableView::focusOutEvent(event);
        return;
    }
    UpdateForFocus();
}
