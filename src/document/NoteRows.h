#pragma once

// The viewer's rows: one per entry of the document's Content list, in list order, holding
// the fields the list shows and draws with. And the tag pane's counts built from them.

#include "storage/Parts.h"
#include "storage/uBigIni.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

// Cells of a row, after the caption (the title).
enum TNoteCell {
    cellId = 0,
    cellSubject,
    cellCategory,
    cellSubCategory,
    cellTags,
    cellComment,
    cellRemarks,
    cellKeywords,
    cellFore,
    cellBack,
    cellFontName,
    NoteCellCount
};

// One row: the caption and the cells as UTF-8 bytes, one after another, turned into text
// when asked for. The rows read together share blocks of memory, so a list of 100,000 rows
// holds a few dozen blocks rather than 1.2 million strings, and a view decodes only the rows
// it shows.
class TNoteRow {
public:
    static constexpr int Pieces = 1 + NoteCellCount;
    using TPieces = std::array<QByteArrayView, Pieces>;

    TNoteRow() = default;
    TNoteRow(const QString& caption, const std::array<QString, NoteCellCount>& cells);

    // Const, so that an assignment to a cell does not compile as a change of a copy.
    const QString Caption() const { return IniText(Piece(0)); }
    const QString Cell(TNoteCell cell) const { return IniText(Piece(1 + cell)); }
    QByteArrayView CaptionBytes() const { return Piece(0); }
    QByteArrayView CellBytes(TNoteCell cell) const { return Piece(1 + cell); }
    void SetCaption(const QString& caption);
    // Asks for the row's first bytes ahead of their use: a sorted list reaches its rows' bytes
    // all over memory.
    void Prefetch() const {
        __builtin_prefetch(m_data);
        __builtin_prefetch(m_data + 64);
    }

    // Where the note's section stood in the document when the row was read, while the
    // document's sections stand where they stood then (layout); -1 when unknown or missing.
    qsizetype SectionIn(quint64 layout) const { return m_layout == layout ? m_section : -1; }
    void SetSection(quint64 layout, qsizetype raw) {
        m_layout = layout;
        m_section = qint32(raw);
    }

    // Rows whose bytes go into shared blocks, one after another.
    class TBuilder {
    public:
        // Blocks of at least this size (a row larger than that gets one of its own).
        explicit TBuilder(qsizetype blockSize = 0) : m_blockSize(blockSize) {}
        TNoteRow Make(const TPieces& pieces);

    private:
        qsizetype m_blockSize;
        std::shared_ptr<char[]> m_block;
        qsizetype m_used = 0;
        qsizetype m_size = 0;
    };

private:
    QByteArrayView Piece(int i) const {
        const quint32 start = i == 0 ? 0 : m_ends[size_t(i - 1)];
        return QByteArrayView(m_data + start, qsizetype(m_ends[size_t(i)] - start));
    }
    // The pieces copied to `at`, which the block holds.
    void Place(std::shared_ptr<char[]> block, char* at, const TPieces& pieces);

    std::shared_ptr<char[]> m_block;
    const char* m_data = "";
    std::array<quint32, Pieces> m_ends{};
    qint32 m_section = -1;
    quint64 m_layout = 0;
};

// The rows for which a test holds, in order, looked through in parts, one a core, each row
// asked for ahead of its turn. makeTest() gives each part a test of its own, test(row) ->
// bool, which may keep what it learns of the rows it saw.
template <typename MakeTest>
QList<int> RowsWhereInParts(const std::vector<TNoteRow>& rows, MakeTest&& makeTest) {
    const int parts = PartsFor(rows.size(), 16384);
    std::array<QList<int>, MaxParts> found;
    RunInParts(rows.size(), parts, [&](int part, size_t from, size_t to) {
        auto test = makeTest();
        QList<int>& hits = found[size_t(part)];
        constexpr size_t ahead = 8;
        for (size_t i = from; i < to; ++i) {
            if (i + ahead < to)
                rows[i + ahead].Prefetch();
            if (test(rows[i]))
                hits << int(i);
        }
    });
    QList<int> selected = std::move(found[0]);
    for (int part = 1; part < parts; ++part)
        selected << found[size_t(part)];
    return selected;
}

// Rows for every Content entry; a missing section gives an empty title and default cells.
std::vector<TNoteRow> ReadNoteRows(TBigIniFile& document);
// The row of one note, as ReadNoteRows reads it.
TNoteRow ReadNoteRow(TBigIniFile& document, const QString& id);

struct TTagCount {
    QString Tag;
    qint64 Count = 0;
};

// The distinct texts of the rows' Tags cells (empty ones left out) in order of first
// occurrence, each with the number of rows that have it.
using TTagTexts = QList<std::pair<QString, qint64>>;
TTagTexts DistinctTagTexts(const std::vector<TNoteRow>& rows);

// Every tag piece of the rows' Tags cells, trimmed and in upper case, counted by occurrence,
// in order of first occurrence.
QList<TTagCount> CountTags(const std::vector<TNoteRow>& rows);
// The same from the distinct texts.
QList<TTagCount> CountTagTexts(const TTagTexts& texts);
