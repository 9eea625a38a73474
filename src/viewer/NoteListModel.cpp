#include "viewer/NoteListModel.h"

#include "platform/ColorConvert.h"
#include "storage/Parts.h"
#include "storage/uHelpers.h"

#include <QCollator>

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

// Each row's rank in a column's order, from one collation key per row. The text is folded
// first: the C locale's collation would otherwise keep capitals apart. A long list is keyed
// and sorted in parts at once, one a core (each with a collator of its own), and the parts
// are merged, which gives the ranks.
std::vector<quint32> TNoteListModel::MakeSortRanks(int column) const {
    const size_t n = m_rows.size();
    const int parts = PartsFor(n, 8192);
    std::array<std::vector<QCollatorSortKey>, MaxParts> keys;
    std::array<std::vector<quint32>, MaxParts> sorted; // each part's rows in key order
    std::array<size_t, MaxParts + 1> start{};
    RunInParts(n, parts, [&](int part, size_t from, size_t to) {
        start[size_t(part)] = from;
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(false);
        std::vector<QCollatorSortKey>& made = keys[size_t(part)];
        made.reserve(to - from);
        for (size_t i = from; i < to; ++i)
            made.push_back(
                collator.sortKey(Text(int(i), column).left(MaxShownChars).toCaseFolded()));
        std::vector<quint32>& rows = sorted[size_t(part)];
        rows.resize(to - from);
        std::iota(rows.begin(), rows.end(), quint32(from));
        std::sort(rows.begin(), rows.end(),
                  [&](quint32 a, quint32 b) { return made[a - from].compare(made[b - from]) < 0; });
    });
    std::vector<quint32> ranks(n, 0);
    std::array<size_t, MaxParts> next{};
    const QCollatorSortKey* last = nullptr;
    quint32 rank = 0;
    for (size_t done = 0; done < n; ++done) {
        // The part whose next row has the least key.
        int best = -1;
        const QCollatorSortKey* bestKey = nullptr;
        for (int part = 0; part < parts; ++part) {
            const std::vector<quint32>& rows = sorted[size_t(part)];
            if (next[size_t(part)] >= rows.size())
                continue;
            const QCollatorSortKey& key =
                keys[size_t(part)][rows[next[size_t(part)]] - start[size_t(part)]];
            if (!bestKey || key.compare(*bestKey) < 0) {
                best = part;
                bestKey = &key;
            }
        }
        if (last && last->compare(*bestKey) < 0)
            ++rank;
        ranks[sorted[size_t(best)][next[size_t(best)]++]] = rank;
        last = bestKey;
    }
    // A key is a few blocks of the heap: each part lets go of its own at once.
    RunInParts(n, parts, [&](int part, size_t, size_t) {
        std::vector<QCollatorSortKey>().swap(keys[size_t(part)]);
    });
    return ranks;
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
    std::vector<size_t> place(size_t(top) + 2, 0);
    for (const quint32 rank : ranks)
        ++place[order == Qt::AscendingOrder ? rank + 1 : top - rank + 1];
    std::partial_sum(place.begin(), place.end(), place.begin());
    std::vector<size_t> order_(n);
    for (size_t i = 0; i < n; ++i)
        order_[place[order == Qt::AscendingOrder ? ranks[i] : top - ranks[i]]++] = i;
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
