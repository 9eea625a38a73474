#pragma once

// The note list as a table model: nine columns over the rows read from the document. The
// view asks only for the rows it shows; colours and fonts are converted when a row is drawn,
// and a cell shows at most the start of a very long field (sorting looks that far too).

#include "document/NoteRows.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>
#include <QItemSelectionModel>

class TNoteListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TNoteListModel(QObject* parent = nullptr);

    static constexpr int ColumnCount = 9;
    static const QStringList& ColumnTitles();
    static const QList<int>& DesignWidths();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetRows(std::vector<TNoteRow> rows);
    // Puts row in place of the row at index (one change of that row's cells).
    void UpdateRow(int index, TNoteRow row);
    // Adds row at the end.
    void AppendRow(TNoteRow row);
    // Removes the rows at these indexes in one pass and one model change.
    void RemoveRows(const QList<int>& indexes);
    // Moves one row to another place; the rows between shift by one.
    void MoveRow(int from, int to);
    // The picture every row shows in its first column.
    void SetNoteIcon(const QIcon& icon) { m_noteIcon = icon; }
    const QIcon& NoteIcon() const { return m_noteIcon; }
    const std::vector<TNoteRow>& Rows() const { return m_rows; }
    const TNoteRow& Row(int row) const { return m_rows[size_t(row)]; }
    // The rows whose note is one of ids (compared ignoring the case of a to z), in row order.
    QList<int> RowsOfIds(const QStringList& ids) const;
    // The text of a column: the caption for column 0, else the cell it shows.
    QString Text(int row, int column) const;

    // Sorts the rows by a column's text ignoring case, in the locale's order; stable.
    void SortRows(int column, Qt::SortOrder order);
    // Counts every change of the rows (their number, order or contents): a row number taken
    // while it stays the same still names the same row.
    quint64 Changes() const { return m_changes; }
    // Counts the changes of what the rows hold (rows set, added, replaced or removed); a
    // reorder leaves it as it is.
    quint64 ContentChanges() const { return m_contentChanges; }

private:
    // A change of the rows other than a sort: the ranks made so far no longer hold.
    void ForgetSortRanks();
    std::vector<quint32> MakeSortRanks(int column) const;

    std::vector<TNoteRow> m_rows;
    quint64 m_changes = 0;
    quint64 m_contentChanges = 0;
    QIcon m_noteIcon;
    // Each column's ranks, made when it is first sorted by and kept in the rows' order while
    // the rows stay the same: a click on the same header again compares numbers.
    std::vector<std::vector<quint32>> m_sortRanks;
};

// The note list's selection. Qt tells a selection change by comparing the old ranges with the
// new ones pair by pair, which takes minutes when one scattered selection of tens of thousands
// of rows replaces another. A change that replaces the selection is told as two: the old one
// cleared, then the new one selected, each compared with nothing, so the work follows the
// ranges of the two selections.
class TNoteSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    using QItemSelectionModel::QItemSelectionModel;
    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, SelectionFlags command) override;

    // The selected rows, in row order, each once.
    QList<int> SelectedRows() const;
    // Selects exactly these rows (in row order), whole, as few ranges as they make; the first
    // becomes the current row.
    void SelectRows(const QList<int>& rows);
};
