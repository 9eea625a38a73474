#include "document/Search.h"

#include "document/NoteRecord.h"
#include "storage/ByteSearch.h"
#include "storage/NameSet.h"
#include "storage/Parts.h"

#include <algorithm>
#include <array>

namespace {

const QString kNote = QStringLiteral("Note");

template <typename Char> constexpr Char raised(Char c) {
    return (c >= 'a' && c <= 'z') ? Char(c - ('a' - 'A')) : c;
}

// Whether text holds wanted (already raised) when text's a to z are raised too, without
// making a raised copy of text.
bool containsRaised(const ushort* text, qsizetype n, const ushort* wanted, qsizetype m) {
    if (m == 0 || m > n)
        return false;
    const ushort first = wanted[0];
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (raised(text[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < m && raised(text[i + k]) == wanted[k])
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

bool holds(const QString& text, const QString& wanted, bool ignoreCase) {
    if (!ignoreCase)
        return text.contains(wanted);
    return containsRaised(text.utf16(), text.size(), wanted.utf16(), wanted.size());
}

// The searches run on the stored bytes: a term that is valid text and holds no replacement
// character matches the bytes exactly where it matches their text. Other terms go the
// way of the text.
bool searchesBytes(const QString& term) {
    return !term.isEmpty() && QStringView(term).isValidUtf16() &&
           !term.contains(QChar(QChar::ReplacementCharacter));
}

QByteArray wantedBytes(const QString& term, bool ignoreCase) {
    return (ignoreCase ? UpperAscii(term) : term).toUtf8();
}

// The sections a search of the document's bytes found, told by the rows without a lookup in
// the document: by where each row's section stands, kept with the row when it was read, and
// by name for rows read before the sections moved (and ids that are not UTF-8).
class THitSections {
public:
    explicit THitSections(const TBigIniFile& doc) : m_hit(size_t(doc.RawSectionCount()), 0) {}
    // Called by the parts of a search at once, each for sections of its own.
    void Add(const TBigIniFile::TSectionLines& lines) { m_hit[size_t(lines.Raw())] = 1; }

    // The rows whose note is one of the sections found, in order; the rows are asked in
    // parts at once, as the sections were searched.
    QList<int> Rows(const std::vector<TNoteRow>& rows, TBigIniFile& doc) const {
        const quint64 layout = doc.SectionLayout();
        const int parts = PartsFor(rows.size(), 16384);
        std::array<QList<int>, MaxParts> found;
        std::array<QList<int>, MaxParts> byName;
        RunInParts(rows.size(), parts, [&](int part, size_t from, size_t to) {
            found[size_t(part)].reserve(qsizetype(to - from)); // most rows may be hits
            for (size_t i = from; i < to; ++i) {
                const qsizetype raw = rows[i].SectionIn(layout);
                if (raw < 0 || size_t(raw) >= m_hit.size() || !doc.IsLiveSection(raw) ||
                    !rows[i].CellBytes(cellId).isValidUtf8())
                    byName[size_t(part)] << int(i);
                else if (m_hit[size_t(raw)])
                    found[size_t(part)] << int(i);
            }
        });
        QList<int> selected;
        QList<int> unsure;
        qsizetype hits = 0;
        for (int part = 0; part < parts; ++part)
            hits += found[size_t(part)].size();
        selected.reserve(hits);
        for (int part = 0; part < parts; ++part) {
            selected << found[size_t(part)];
            unsure << byName[size_t(part)];
        }
        if (unsure.isEmpty())
            return selected;
        TNameSet names;
        for (size_t raw = 0; raw < m_hit.size(); ++raw)
            if (m_hit[raw])
                names.Add(doc.RawSectionName(qsizetype(raw)));
        names.Build();
        for (const int i : unsure)
            if (names.Contains(SectionOfRow(rows[size_t(i)].CellBytes(cellId), doc)))
                selected << i;
        std::sort(selected.begin(), selected.end());
        return selected;
    }

private:
    // The name of the section a row's id reads: the id's bytes, unless they are not valid
    // UTF-8, when the id's text (with replacement characters) is looked up as the document
    // looks it up.
    static QByteArrayView SectionOfRow(QByteArrayView id, TBigIniFile& doc) {
        if (id.isValidUtf8())
            return id;
        const qsizetype index = doc.SectionIndex(TUtf8(IniText(id)));
        return index < 0 ? QByteArrayView() : doc.SectionName(index);
    }

    std::vector<char> m_hit; // by raw section: each part of a search writes bytes of its own
};

// The rows whose text, built by textOf, holds the term; the term is raised once.
template <typename TextOf>
QList<int> rowsWhere(const std::vector<TNoteRow>& rows, const QString& term, bool ignoreCase,
                     TextOf&& textOf) {
    QList<int> selected;
    if (term.isEmpty())
        return selected;
    const QString wanted = ignoreCase ? UpperAscii(term) : term;
    for (size_t i = 0; i < rows.size(); ++i)
        if (holds(textOf(rows[i]), wanted, ignoreCase))
            selected << int(i);
    return selected;
}

// The same on the rows' bytes, joined by bytesOf into `joined` when a field is made of two;
// bytes that are not valid UTF-8 are searched as the text they read as.
template <typename BytesOf, typename TextOf>
QList<int> rowBytesWhere(const std::vector<TNoteRow>& rows, const QString& term, bool ignoreCase,
                         BytesOf&& bytesOf, TextOf&& textOf) {
    if (!searchesBytes(term))
        return rowsWhere(rows, term, ignoreCase, textOf);
    const TByteSearch search(wantedBytes(term, ignoreCase), ignoreCase);
    const QString wanted = ignoreCase ? UpperAscii(term) : term;
    return RowsWhereInParts(rows, [&] {
        return [&, joined = QByteArray()](const TNoteRow& row) mutable {
            const QByteArrayView bytes = bytesOf(row, joined);
            return bytes.isValidUtf8() ? search.In(bytes) : holds(textOf(row), wanted, ignoreCase);
        };
    });
}

// The body search: without a line break in the term it can only match inside one line, so
// the document's bytes are searched as they are, once from end to end, with no text built.
QList<int> bodiesWhere(const std::vector<TNoteRow>& rows, TBigIniFile& doc, const QString& term,
                       bool ignoreCase) {
    THitSections hits(doc);
    doc.FindInValues(wantedBytes(term, ignoreCase), ignoreCase,
                     [&](const TBigIniFile::TSectionLines& lines, qsizetype line) {
                         if (!lines.CountedItem(line, "NoteLine", "NoteCount"))
                             return false;
                         hits.Add(lines);
                         return true;
                     });
    return hits.Rows(rows, doc);
}

} // namespace

QList<int> FieldSearch(const std::vector<TNoteRow>& rows, TBigIniFile& doc, int type,
                       const QString& term, bool caseSensitive) {
    if (type == fsNoteContents && searchesBytes(term) && !term.contains(QLatin1Char('\r')) &&
        !term.contains(QLatin1Char('\n')))
        return bodiesWhere(rows, doc, term, !caseSensitive);
    const QChar blank = QLatin1Char(' ');
    const auto textOf = [&](const TNoteRow& row) -> QString {
        switch (type) {
        case fsTitleSubject:
            return row.Caption() + blank + row.Cell(cellSubject);
        case fsCategory:
            return row.Cell(cellCategory);
        case fsCategorySubCategory:
            return row.Cell(cellCategory) + blank + row.Cell(cellSubCategory);
        case fsTags:
            return row.Cell(cellTags);
        case fsNoteContents:
            return NoteBodyText(doc, row.Cell(cellId));
        default:
            return row.Caption();
        }
    };
    if (type == fsNoteContents)
        return rowsWhere(rows, term, !caseSensitive, textOf);
    const auto join = [](QByteArray& joined, QByteArrayView a, QByteArrayView b) {
        joined.clear();
        joined.append(a.data(), a.size()).append(' ').append(b.data(), b.size());
        return QByteArrayView(joined);
    };
    const auto bytesOf = [&](const TNoteRow& row, QByteArray& joined) -> QByteArrayView {
        switch (type) {
        case fsTitleSubject:
            return join(joined, row.CaptionBytes(), row.CellBytes(cellSubject));
        case fsCategory:
            return row.CellBytes(cellCategory);
        case fsCategorySubCategory:
            return join(joined, row.CellBytes(cellCategory), row.CellBytes(cellSubCategory));
        case fsTags:
            return row.CellBytes(cellTags);
        default:
            return row.CaptionBytes();
        }
    };
    return rowBytesWhere(rows, term, !caseSensitive, bytesOf, textOf);
}

QList<int> MetaSearch(const std::vector<TNoteRow>& rows, TBigIniFile& doc, const QString& term,
                      int mode, const QString& variable) {
    if (term.isEmpty())
        return {};
    const QStringList prefixes{QStringLiteral("VarName"), QStringLiteral("VarContents")};
    const QString metaCount = QStringLiteral("MetaCount");
    // A note, the way its variables read one by one.
    const auto noteHolds = [&](const QString& id) {
        const qint64 count = doc.ItemCount(id, metaCount, prefixes, 0);
        bool hit = false;
        for (qint64 j = 0; j < count; ++j) {
            const QString index = QString::number(j);
            if (mode == msSuppliedVariable) {
                const QString name = doc.ReadString(id, QStringLiteral("VarName") + index,
                                                    QStringLiteral("Variable") + index);
                if (name != variable)
                    continue; // other variables leave the note alone
            } else if (hit) {
                break;
            }
            hit =
                doc.ReadString(id, QStringLiteral("VarContents") + index, QString()).contains(term);
        }
        return hit;
    };
    QList<int> selected;
    if (!searchesBytes(term)) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (noteHolds(rows[i].Cell(cellId)))
                selected << int(i);
        return selected;
    }
    // The notes with a variable that holds the term: with any variable these are the notes
    // selected; with a named one each is read to see whether its variables of that name do.
    THitSections hits(doc);
    doc.FindInValues("VarContents", term.toUtf8(), false,
                     [&](const TBigIniFile::TSectionLines& lines, qsizetype line) {
                         if (!lines.CountedItem(line, "VarContents", "MetaCount"))
                             return false;
                         hits.Add(lines);
                         return true;
                     });
    selected = hits.Rows(rows, doc);
    if (mode == msSuppliedVariable)
        selected.removeIf([&](int row) { return !noteHolds(rows[size_t(row)].Cell(cellId)); });
    return selected;
}

QList<int> KeywordSearch(const std::vector<TNoteRow>& rows, TBigIniFile& doc,
                         const QString& keyword, bool ignoreCase) {
    const QString key = QStringLiteral("Keywords");
    if (!searchesBytes(keyword))
        return rowsWhere(rows, keyword, ignoreCase, [&](const TNoteRow& row) {
            return doc.ReadString(row.Cell(cellId), key, QString());
        });
    THitSections hits(doc);
    doc.FindInValues("Keywords", wantedBytes(keyword, ignoreCase), ignoreCase,
                     [&](const TBigIniFile::TSectionLines& lines, qsizetype line) {
                         QByteArrayView name;
                         if (!lines.Key(line, name) || !IniNameEquals(name, "Keywords") ||
                             lines.Find(name) != line)
                             return false;
                         hits.Add(lines);
                         return true;
                     });
    return hits.Rows(rows, doc);
}

QList<int> TitleSearch(const std::vector<TNoteRow>& rows, const QString& term) {
    return rowBytesWhere(
        rows, term, true, [](const TNoteRow& row, QByteArray&) { return row.CaptionBytes(); },
        [](const TNoteRow& row) { return row.Caption(); });
}
