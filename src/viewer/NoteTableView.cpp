#include "viewer/NoteTableView.h"

#include <QHeaderView>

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
