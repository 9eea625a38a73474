#include "viewer/NoteTableView.h"

#include <QBitArray>
#include <QHeaderView>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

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

bool TNoteTableView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
        m_hover = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_hover = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

void TNoteTableView::paintEvent(QPaintEvent* event) {
    // A handful of ranges costs nothing; rows or columns in another order, hidden rows and
    // drags are left to Qt (the list has none of them).
    constexpr qsizetype Few = 64;
    QItemSelectionModel* selection = selectionModel();
    const QHeaderView* rows = verticalHeader();
    if (!selection || !model() || dragDropMode() != NoDragDrop || rows->sectionsMoved() ||
        rows->sectionsHidden() || horizontalHeader()->sectionsMoved()) {
        QTableView::paintEvent(event);
        return;
    }
    const QItemSelection ranges = selection->selection();
    if (ranges.size() <= Few) {
        QTableView::paintEvent(event);
        return;
    }
    const int firstRow = std::max(rows->visualIndexAt(0), 0);
    int lastRow = rows->visualIndexAt(viewport()->height());
    if (lastRow < 0)
        lastRow = model()->rowCount(rootIndex()) - 1;
    const int columns = model()->columnCount(rootIndex());
    std::vector<char> selected(size_t(std::max(lastRow - firstRow + 1, 0)) * size_t(columns), 0);
    for (const QItemSelectionRange& range : ranges) {
        if (range.bottom() < firstRow || range.top() > lastRow || range.parent() != rootIndex())
            continue;
        for (int row = std::max(range.top(), firstRow); row <= std::min(range.bottom(), lastRow);
             ++row)
            for (int column = std::max(range.left(), 0);
                 column <= std::min(range.right(), columns - 1); ++column)
                selected[size_t(row - firstRow) * size_t(columns) + size_t(column)] = 1;
    }
    PaintCells(event, selected, firstRow, lastRow);
}

// QTableView::paintEvent and its cells' drawing, as Qt 6 has them, for a table without spans.
void TNoteTableView::PaintCells(QPaintEvent* event, const std::vector<char>& selectedOnScreen,
                                int firstRow, int lastRow) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const bool grid = showGrid();
    const int gridSize = grid ? 1 : 0;
    const int gridHint = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
    const QPen gridPen(QColor::fromRgba(static_cast<QRgb>(gridHint)), 1, gridStyle());
    const QHeaderView* verticalHeader = this->verticalHeader();
    const QHeaderView* horizontalHeader = this->horizontalHeader();
    const bool alternate = alternatingRowColors();
    const bool rightToLeft = isRightToLeft();
    const int columns = model()->columnCount(rootIndex());
    QPainter painter(viewport());
    if (horizontalHeader->count() == 0 || verticalHeader->count() == 0 || !itemDelegate())
        return;
    const int x = horizontalHeader->length() - horizontalHeader->offset() - (rightToLeft ? 0 : 1);
    const int y = verticalHeader->length() - verticalHeader->offset() - 1;
    // The visual columns from one place to another, in the order they are painted.
    const auto columnsAt = [&](int from, int to) {
        int first = horizontalHeader->visualIndexAt(from);
        int last = horizontalHeader->visualIndexAt(to);
        if (rightToLeft)
            std::swap(first, last);
        return std::pair(first == -1 ? 0 : first,
                         last == -1 ? horizontalHeader->count() - 1 : last);
    };
    // Each cell is drawn once, whichever of the region's rectangles it reaches into.
    const auto [firstColumn, lastColumn] = columnsAt(0, horizontalHeader->width());
    const int shownColumns = lastColumn - firstColumn + 1;
    QBitArray drawn((lastRow - firstRow + 1) * shownColumns);
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const auto drawCell = [&](const QStyleOptionViewItem& base, const QModelIndex& index) {
        QStyleOptionViewItem opt = base;
        const int row = index.row();
        if (row >= firstRow && row <= lastRow &&
            selectedOnScreen[size_t(row - firstRow) * size_t(columns) + size_t(index.column())] &&
            (model()->flags(index) & Qt::ItemIsSelectable))
            opt.state |= QStyle::State_Selected;
        if (index == m_hover)
            opt.state |= QStyle::State_MouseOver;
        if (base.state & QStyle::State_Enabled) {
            QPalette::ColorGroup group = QPalette::Normal;
            if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
                opt.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            }
            opt.palette.setCurrentColorGroup(group);
        }
        if (focus && index == current)
            opt.state |= QStyle::State_HasFocus;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
        itemDelegateForIndex(index)->paint(&painter, opt, index);
    };
    for (QRect dirty : event->region()) {
        dirty.setBottom(std::min(dirty.bottom(), y));
        if (rightToLeft)
            dirty.setLeft(std::max(dirty.left(), viewport()->width() - x));
        else
            dirty.setRight(std::min(dirty.right(), x));
        if (!dirty.isValid())
            continue;
        const auto [left, right] = columnsAt(dirty.left(), dirty.right());
        int bottom = verticalHeader->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = verticalHeader->count() - 1;
        const int top = verticalHeader->visualIndexAt(dirty.top());
        bool alternateBase = (top & 1) && alternate;
        if (top == -1 || top > bottom)
            continue;
        for (int row = top; row <= bottom; ++row) {
            const int rowY = rowViewportPosition(row);
            const int rowHeight = this->rowHeight(row) - gridSize;
            for (int visual = left; visual <= right; ++visual) {
                const int bit = (row - firstRow) * shownColumns + visual - firstColumn;
                if (bit < 0 || bit >= drawn.size() || drawn.testBit(bit))
                    continue;
                drawn.setBit(bit);
                const int column = horizontalHeader->logicalIndex(visual);
                if (horizontalHeader->isSectionHidden(column))
                    continue;
                const QModelIndex index = model()->index(row, column, rootIndex());
                if (!index.isValid())
                    continue;
                option.rect = QRect(columnViewportPosition(column) + (grid && rightToLeft ? 1 : 0),
                                    rowY, columnWidth(column) - gridSize, rowHeight);
                if (alternate)
                    option.features.setFlag(QStyleOptionViewItem::Alternate, alternateBase);
                drawCell(option, index);
            }
            alternateBase = !alternateBase && alternate;
        }
        if (!grid)
            continue;
        const QPen old = painter.pen();
        painter.setPen(gridPen);
        for (int row = top; row <= bottom; ++row) {
            const int lineY = rowViewportPosition(row) + rowHeight(row) - gridSize;
            painter.drawLine(dirty.left(), lineY, dirty.right(), lineY);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = horizontalHeader->logicalIndex(visual);
            if (horizontalHeader->isSectionHidden(column))
                continue;
            int lineX = columnViewportPosition(column);
            if (!rightToLeft)
                lineX += columnWidth(column) - gridSize;
            painter.drawLine(lineX, dirty.top(), lineX, dirty.bottom());
        }
        const bool drawWhenHidden =
            style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
        if (drawWhenHidden && horizontalHeader->isHidden()) {
            const int rowY = rowViewportPosition(top);
            if (rowY == dirty.top())
                painter.drawLine(dirty.left(), rowY, dirty.right(), rowY);
        }
        if (drawWhenHidden && verticalHeader->isHidden()) {
            const int column = horizontalHeader->logicalIndex(left);
            if (!horizontalHeader->isSectionHidden(column)) {
                int columnX = columnViewportPosition(column);
                if (!isLeftToRight())
                    columnX += columnWidth(left) - 1;
                if (isLeftToRight() ? columnX == dirty.left() : columnX == dirty.right())
                    painter.drawLine(columnX, dirty.top(), columnX, dirty.bottom());
            }
        }
        painter.setPen(old);
    }
}
