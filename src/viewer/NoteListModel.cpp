#include "viewer/NoteListModel.h"

#include "document/NoteRecord.h"
#include "platform/ColorConvert.h"
#include "storage/NameSet.h"
#include "storage/PageAllocator.h"
#include "storage/uHelpers.h"
#include "viewer/SortKeys.h"

#include <QSet>

#include <algorithm>
#include <array>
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

// Puts items[from[i]] at i for every i, moving each item once along the permutation's
// cycles: a long list is not copied into fresh memory.
template <typename T> void permuteInPlace(std::vector<T>& items, const TPageVector<quint32>& from) {
    std::vector<bool> done(items.size());
    for (size_t start = 0; start < items.size(); ++start) {
        if (done[start] || from[start] == start)
            continue;
        T first = std::move(items[start]);
        size_t at = start;
        for (;;) {
            done[at] = true;
            const size_t next = from[at];
            if (next == start) {
                items[at] = std::move(first);
                break;
            }
            items[at] = std::move(items[next]);
            at = next;
        }
    }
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
    ++m_changes;
}

void TNoteListModel::SetRows(std::vector<TNoteRow> rows) {
    ForgetSortRanks();
    ++m_contentChanges;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TNoteListModel::UpdateRow(int index, TNoteRow row) {
    if (index < 0 || size_t(index) >= m_rows.size())
        return;
    m_rows[size_t(index)] = std::move(row);
    ForgetSortRanks();
    ++m_contentChanges;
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
    ++m_contentChanges;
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

std::vector<quint32> TNoteListModel::MakeSortRanks(int column) const {
    return SortRanks(m_rows.size(), [&](size_t i) {
        const TNoteRow& row = m_rows[i];
        return column == 0 ? row.CaptionBytes() : row.CellBytes(TNoteCell(cellOfColumn(column)));
    });
}

void TNoteListModel::SortRows(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount)
        return;
    // Each row's rank in the column's order (equal texts share one), made once; every sort
    // of the column then orders ranks.
    if (m_sortRanks.empty())
        m_sortRanks.resize(ColumnCount);
    std::vector<quint32>& ranks = m_sortRanks[size_t(column)];
    if (ranks.size() != m_rows.size())
        ranks = MakeSortRanks(column);
    // The rows by rank, counted out: equal ranks keep the rows' order, either way.
    const size_t n = m_rows.size();
    const quint32 top = n == 0 ? 0 : *std::max_element(ranks.begin(), ranks.end());
    const auto placeOf = [&](quint32 rank) {
        return order == Qt::AscendingOrder ? rank : top - rank;
    };
    TPageVector<quint32> place(size_t(top) + 2, 0);
    for (const quint32 rank : ranks)
        ++place[placeOf(rank) + 1];
    std::partial_sum(place.begin(), place.end(), place.begin());
    TPageVector<quint32> newPosition(n);
    TPageVector<quint32> from(n); // the row that goes to each place
    for (size_t i = 0; i < n; ++i) {
        newPosition[i] = place[placeOf(ranks[i])]++;
        from[newPosition[i]] = quint32(i);
    }
    ++m_changes;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    permuteInPlace(m_rows, from);
    // The ranks made so far follow their rows.
    for (std::vector<quint32>& made : m_sortRanks)
        if (made.size() == n)
            permuteInPlace(made, from);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after << this->index(int(newPosition[size_t(index.row())]), index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TNoteListModel::AppendRow(TNoteRow row) {
    ForgetSortRanks();
    ++m_contentChanges;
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

QList<int> TNoteListModel::RowsOfIds(const QStringList& ids) const {
    // Ids compare ignoring the case of a to z, as section names do: by their bytes, and as
    // text only where the bytes are not UTF-8 (they read with replacement characters).
    TNameSet wanted;
    for (const QString& id : ids)
        wanted.Add(TUtf8(id));
    wanted.Build();
    QSet<QString> texts; // made when a row needs it
    QList<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        const QByteArrayView id = Row(row).CellBytes(cellId);
        if (id.isValidUtf8()) {
            if (wanted.Contains(id))
                rows << row;
            continue;
        }
        if (texts.isEmpty())
            for (const QString& each : ids)
                texts.insert(UpperAscii(each));
        if (texts.contains(UpperAscii(Row(row).Cell(cellId))))
            rows << row;
    }
    return rows;
}

QList<int> TNoteSelectionModel::SelectedRows() const {
    QList<int> rows;
    for (const QItemSelectionRange& range : selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TNoteSelectionModel::SelectRows(const QList<int>& rows) {
    QItemSelection chosen;
    const int last = TNoteListModel::ColumnCount - 1;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        chosen.append(
            QItemSelectionRange(model()->index(rows[i], 0), model()->index(rows[j], last)));
        i = j + 1;
    }
    select(chosen, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty())
        setCurrentIndex(model()->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
}
