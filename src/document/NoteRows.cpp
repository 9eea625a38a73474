#include "document/NoteRows.h"

#include "document/NoteRecord.h"

#include "storage/IniStore.h"
#include "storage/Parts.h"
#include "storage/uHelpers.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

struct CellKey {
    TNoteCell Cell;
    QByteArrayView Key;
    QByteArrayView Default;
};

// The keys of the cells after the id, in cell order, and what a missing key reads as.
constexpr std::array<CellKey, NoteCellCount - 1> CellKeys = {{
    {cellSubject, "Subject", ""},
    {cellCategory, "Category", ""},
    {cellSubCategory, "SubCategory", ""},
    {cellTags, "Tags", ""},
    {cellComment, "Comment", ""},
    {cellRemarks, "Remarks", ""},
    {cellKeywords, "Keywords", ""},
    {cellFore, "Fore", "clWhite"},
    {cellBack, "Back", "clGray"},
    {cellFontName, "FontName", "Times New Roman"},
}};

} // namespace

namespace {

constexpr QByteArrayView RowKeys[TNoteRow::Pieces - 1] = {
    "Title",   "Subject",  "Category", "SubCategory", "Tags",    "Comment",
    "Remarks", "Keywords", "Fore",     "Back",        "FontName"};

// The bytes of each value as the file holds them: they read as ReadString would read them.
const TBigIniFile::TKeySet& rowKeys() {
    static const TBigIniFile::TKeySet keys(RowKeys, TNoteRow::Pieces - 1);
    return keys;
}

TNoteRow readRow(const TBigIniFile& doc, QByteArrayView id, TNoteRow::TBuilder& builder) {
    std::array<QByteArrayView, TNoteRow::Pieces - 1> values;
    bool found[TNoteRow::Pieces - 1];
    qsizetype raw = -1;
    doc.ReadBytes(id, rowKeys(), values.data(), found, &raw);
    TNoteRow::TPieces pieces;
    pieces[0] = found[0] ? values[0] : QByteArrayView();
    pieces[1 + cellId] = id;
    for (const CellKey& cell : CellKeys) {
        const size_t k = size_t(cell.Cell); // the key of cell c is RowKeys[c]
        pieces[size_t(1 + cell.Cell)] = found[k] ? values[k] : cell.Default;
    }
    TNoteRow row = builder.Make(pieces);
    if (raw >= 0 && raw <= std::numeric_limits<qint32>::max())
        row.SetSection(doc.SectionLayout(), raw);
    return row;
}

} // namespace

std::vector<TNoteRow> ReadNoteRows(TBigIniFile& doc) {
    const std::vector<QByteArrayView> ids = doc.ReadListBytes(QStringLiteral("Content"));
    std::vector<TNoteRow> rows(ids.size());
    // The notes stand anywhere in the file: each is asked of memory some rows ahead.
    const auto readRows = [&](size_t from, size_t to) {
        TNoteRow::TBuilder builder(2 << 20);
        std::vector<quint32> hashes;
        hashes.reserve(to - from);
        for (size_t i = from; i < to; ++i)
            hashes.push_back(TBigIniFile::SectionHash(ids[i]));
        constexpr size_t steps[] = {12, 8, 4};
        for (size_t i = from; i < to; ++i) {
            for (int step = 0; step < 3; ++step)
                if (i + steps[step] < to)
                    doc.PrefetchSection(hashes[i - from + steps[step]], step);
            rows[i] = readRow(doc, ids[i], builder);
        }
    };
    // A long list is read in parts at once, one a core: the reads change nothing in the file.
    RunInParts(ids.size(), PartsFor(ids.size(), 16384),
               [&](int, size_t from, size_t to) { readRows(from, to); });
    return rows;
}

TNoteRow ReadNoteRow(TBigIniFile& doc, const QString& id) {
    TNoteRow::TBuilder builder;
    return readRow(doc, TUtf8(id), builder);
}

TNoteRow::TNoteRow(const QString& caption, const std::array<QString, NoteCellCount>& cells) {
    std::array<QByteArray, Pieces> bytes;
    bytes[0] = caption.toUtf8();
    for (int i = 0; i < NoteCellCount; ++i)
        bytes[size_t(1 + i)] = cells[size_t(i)].toUtf8();
    TPieces pieces;
    for (int i = 0; i < Pieces; ++i)
        pieces[size_t(i)] = bytes[size_t(i)];
    *this = TBuilder().Make(pieces);
}

void TNoteRow::SetCaption(const QString& caption) {
    const QByteArray bytes = caption.toUtf8();
    TPieces pieces;
    pieces[0] = bytes;
    for (int i = 1; i < Pieces; ++i)
        pieces[size_t(i)] = Piece(i);
    TNoteRow row = TBuilder().Make(pieces); // the old block lives until the copy is made
    row.m_section = m_section;
    row.m_layout = m_layout;
    *this = std::move(row);
}

TNoteRow TNoteRow::TBuilder::Make(const TPieces& pieces) {
    qsizetype total = 0;
    for (const QByteArrayView piece : pieces)
        total += piece.size();
    if (m_used + total > m_size) {
        m_size = std::max<qsizetype>(total, m_blockSize);
        // A large block is pages of its own, in huge pages where it can: the rows of a long
        // list fill them in one go, and a fault for every 4 KB would cost as much as the
        // copying.
        auto block = std::make_shared<TByteBlock>(std::max<qsizetype>(m_size, 1));
        char* data = block->data();
        m_block = std::shared_ptr<char[]>(std::move(block), data);
        m_used = 0;
    }
    TNoteRow row;
    row.Place(m_block, m_block.get() + m_used, pieces);
    m_used += total;
    return row;
}

void TNoteRow::Place(std::shared_ptr<char[]> block, char* at, const TPieces& pieces) {
    char* out = at;
    for (int i = 0; i < Pieces; ++i) {
        const QByteArrayView piece = pieces[size_t(i)];
        if (!piece.isEmpty())
            std::memcpy(out, piece.data(), size_t(piece.size()));
        out += piece.size();
        m_ends[size_t(i)] = quint32(out - at);
    }
    m_block = std::move(block);
    m_data = at;
}

TTagTexts DistinctTagTexts(const std::vector<TNoteRow>& rows) {
    // Notes share a handful of tag texts: each distinct one is decoded once. The rows are
    // counted in parts, one a core (a sorted list reaches its rows' bytes all over memory);
    // each part keeps its texts in the order they first occur in it, so taking the parts in
    // order keeps the order of first occurrence in the whole list.
    using TPartTexts = std::vector<std::pair<QByteArrayView, qint64>>;
    const int parts = PartsFor(rows.size(), 16384);
    std::vector<TPartTexts> found(static_cast<size_t>(parts));
    RunInParts(rows.size(), parts, [&](int part, size_t from, size_t to) {
        QHash<QByteArrayView, qsizetype> index;
        TPartTexts& texts = found[size_t(part)];
        constexpr size_t ahead = 8; // the rows' bytes lie apart: each is asked for ahead
        for (size_t i = from; i < to; ++i) {
            if (i + ahead < to)
                __builtin_prefetch(rows[i + ahead].CellBytes(cellTags).data());
            const QByteArrayView bytes = rows[i].CellBytes(cellTags);
            if (bytes.isEmpty())
                continue;
            const auto it = index.constFind(bytes);
            if (it != index.constEnd()) {
                ++texts[size_t(*it)].second;
            } else {
                index.insert(bytes, qsizetype(texts.size()));
                texts.emplace_back(bytes, 1);
            }
        }
    });
    QHash<QByteArrayView, qsizetype> index;
    TPartTexts texts = std::move(found[0]);
    for (size_t i = 0; i < texts.size(); ++i)
        index.insert(texts[i].first, qsizetype(i));
    for (size_t part = 1; part < found.size(); ++part)
        for (const auto& [bytes, count] : found[part]) {
            const auto it = index.constFind(bytes);
            if (it != index.constEnd()) {
                texts[size_t(*it)].second += count;
            } else {
                index.insert(bytes, qsizetype(texts.size()));
                texts.emplace_back(bytes, count);
            }
        }
    TTagTexts decoded;
    decoded.reserve(qsizetype(texts.size()));
    for (const auto& [bytes, count] : texts)
        decoded.append({IniText(bytes), count});
    return decoded;
}

// A text's pieces count as often as the text occurs; taking the texts in order of first
// occurrence keeps the pieces in theirs.
QList<TTagCount> CountTags(const std::vector<TNoteRow>& rows) {
    return CountTagTexts(DistinctTagTexts(rows));
}

QList<TTagCount> CountTagTexts(const TTagTexts& texts) {
    QList<TTagCount> tags;
    QHash<QString, qsizetype> index; // the first row of each name
    for (const auto& [text, occurrences] : texts) {
        for (const QString& name : TagPieces(text)) {
            const auto it = index.constFind(name);
            if (it != index.constEnd()) {
                tags[*it].Count += occurrences;
            } else {
                index.insert(name, tags.size());
                tags.append({name, occurrences});
            }
        }
    }
    return tags;
}
