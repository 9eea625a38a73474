#include "viewer/NoteListModel.h"

#include "platform/ColorConvert.h"
#include "storage/uHelpers.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace {

// Column c shows the caption (c = 0) or cell c - 1: ID, Subject ... Keywords.
int cellOfColumn(int column) {
    return column - 1;
}

constexpr qsizetype MaxFontNameChars = 256;

// Called for every cell of every paint: an unreadable colour falls back without an exception.
TColor colourOr(const QString& text, TColor fallback) {
    TColor colour = 0;
    return TryStringToColor(text, colour) ? colour : fallback;
}

} // namespace

TNoteListModel::TNoteListModel(QObject* parent) : QAbstractTableModel(parent) {}

const QStringList& TNoteListModel::ColumnTitles() {
    static const QStringList titles = {
        QStringLiteral("Title"),    QStringLiteral("ID"),           QStringLiteral("Subject"),
        QStringLiteral("Category"), QStringLiteral("Sub-Category"), QStringLiteral("Tags"),
        QStringLiteral("Comments"), QStringLiteral("Remarks"),      QStringLiteral("Keywords")};
    return titles;
}

const QList<int>& TNoteListModel::DesignWidths() {
    static const QList<int> widths = {150, 150, 150, 200, 200, 174, 150, 250, 250};
    return widths;
}

int TNoteListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TNoteListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString TNoteListModel::Text(int row, int column) const {
    const TNoteRow& r = m_rows[size_t(row)];
    return column == 0 ? r.Caption() : r.Cell(TNoteCell(cellOfColumn(column)));
}

QVariant TNoteListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const TNoteRow& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return ShownText(Text(index.row(), index.column()));
    // A note shows in its own colours and face; a colour that does not read takes the
    // list's white on grey, and text the colour of its background is drawn in one that
    // stands out (the stored colours stay as they are).
    case Qt::ForegroundRole:
        return ReadableOn(ToQColor(colourOr(row.Cell(cellFore), 0xFFFFFF)),
                          ToQColor(colourOr(row.Cell(cellBack), 0x808080)));
    case Qt::BackgroundRole:
        return ToQColor(colourOr(row.Cell(cellBack), 0x808080));
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(m_noteIcon) : QVariant();
    case Qt::FontRole: {
        // A name longer than any font family is no font: it is not looked up at all.
        const QString name = row.Cell(cellFontName);
        return name.size() <= MaxFontNameChars ? QFont(name) : QFont();
    }
    default:
        return {};
    }
}

QVariant TNoteListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return ColumnTitles()[section];
    return {};
}

void TNoteListModel::ForgetSortRanks() {
    m_sortRanks.clear();
}

void TNoteListModel::SetRows(std::vector<TNoteRow> rows) {
    ForgetSortRanks();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TNoteListModel::UpdateRow(int index, TNoteRow row) {
    if (index < 0 || size_t(index) >= m_rows.size())
        return;
    m_rows[size_t(index)] = std::move(row);
    ForgetSortRanks();
    emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
}

// A reset is one change however many rows go; the view keeps no selection of removed rows.
void TNoteListModel::RemoveRows(const QList<int>& indexes) {
    if (indexes.isEmpty())
        return;
    std::vector<bool> gone(m_rows.size());
    for (int i : indexes)
        if (i >= 0 && size_t(i) < gone.size())
            gone[size_t(i)] = true;
    ForgetSortRanks();
    beginResetModel();
    size_t kept = 0;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!gone[i])
            m_rows[kept++] = std::move(m_rows[i]);
    m_rows.resize(kept);
    endResetModel();
}

void TNoteListModel::MoveRow(int from, int to) {
    if (from == to || from < 0 || to < 0 || size_t(from) >= m_rows.size() ||
        size_t(to) >= m_rows.size())
        return;
    ForgetSortRanks();
    // Qt's destination is the row the moved one goes before, counted before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    if (to > from)
        std::rotate(m_rows.begin() + from, m_rows.begin() + from + 1, m_rows.begin() + to + 1);
    else
        std::rotate(m_rows.begin() + to, m_rows.begin() + from, m_rows.begin() + from + 1);
    endMoveRows();
}

void TNoteListModel::SortRows(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount)
        return;
    // Each row's rank in the column's order (equal texts share one), made once from one
    // sort key per row; every sort of the column then compares ranks. The text is folded
    // first: the C locale's collation would otherwise keep capitals apart.
    if (m_sortRanks.empty())
        m_sortRanks.resize(ColumnCount);
    std::vector<quint32>& ranks = m_sortRanks[size_t(column)];
    if (ranks.size() != m_rows.size()) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(false);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            keys.push_back(
                collator.sortKey(Text(int(i), column).left(MaxShownChars).toCaseFolded()));
        std::vector<size_t> byKey(m_rows.size());
        std::iota(byKey.begin(), byKey.end(), size_t(0));
        std::sort(byKey.begin(), byKey.end(),
                  [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
        ranks.assign(m_rows.size(), 0);
        for (size_t i = 1; i < byKey.size(); ++i)
            ranks[byKey[i]] =
                ranks[byKey[i - 1]] + (keys[byKey[i - 1]].compare(keys[byKey[i]]) < 0 ? 1 : 0);
    }
    std::vector<size_t> order_(m_rows.size());
    std::iota(order_.begin(), order_.end(), size_t(0));
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        return order == Qt::AscendingOrder ? ranks[a] < ranks[b] : ranks[a] > ranks[b];
    });
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<size_t> newPosition(m_rows.size());
    std::vector<TNoteRow> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i = 0; i < order_.size(); ++i) {
        newPosition[order_[i]] = i;
        sorted.push_back(std::move(m_rows[order_[i]]));
    }
    m_rows = std::move(sorted);
    // The ranks made so far follow their rows.
    for (std::vector<quint32>& made : m_sortRanks) {
        if (made.size() != m_rows.size())
            continue;
        std::vector<quint32> moved(made.size());
        for (size_t i = 0; i < order_.size(); ++i)
            moved[i] = made[order_[i]];
        made = std::move(moved);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after << this->index(int(newPosition[size_t(index.row())]), index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TNoteListModel::AppendRow(TNoteRow row) {
    ForgetSortRanks();
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void TNoteSelectionModel::select(const QItemSelection& selection, SelectionFlags command) {
    if ((command & Clear) && !selection.isEmpty() && hasSelection()) {
        QItemSelectionModel::select(QItemSelection(), Clear);
        command &= ~SelectionFlags(Clear);
    }
    QItemSelectionModel::select(selection, command);
}
