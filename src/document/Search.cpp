#include "document/Search.h"

#include "document/NoteRecord.h"

namespace {

const QString kNote = QStringLiteral("Note");

template <typename Char> constexpr Char raised(Char c) {
    return (c >= 'a' && c <= 'z') ? Char(c - ('a' - 'A')) : c;
}

// Whether text holds wanted (already raised) when text's a to z are raised too, without
// making a raised copy of text. Works on UTF-16 and on UTF-8 alike: a byte of a multi-byte
// UTF-8 character is never an ASCII letter.
template <typename Char>
bool containsRaised(const Char* text, qsizetype n, const Char* wanted, qsizetype m) {
    if (m == 0 || m > n)
        return false;
    const Char first = wanted[0];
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

// The body search: without a line break in the term it can only match inside one line, so
// the stored lines are searched as they are, byte by byte, with no text built.
QList<int> bodiesWhere(const std::vector<TNoteRow>& rows, TBigIniFile& doc, const QString& term,
                       bool ignoreCase) {
    QList<int> selected;
    const QByteArray wanted = (ignoreCase ? UpperAscii(term) : term).toUtf8();
    const QByteArrayView want(wanted);
    for (size_t i = 0; i < rows.size(); ++i) {
        for (const QByteArrayView line : doc.MultiLineValues(rows[i].Cell(cellId), kNote)) {
            const bool hit =
                ignoreCase ? containsRaised(line.data(), line.size(), want.data(), want.size())
                           : line.contains(want);
            if (hit) {
                selected << int(i);
                break;
            }
        }
    }
    return selected;
}

} // namespace

QList<int> FieldSearch(const std::vector<TNoteRow>& rows, TBigIniFile& doc, int type,
                       const QString& term, bool caseSensitive) {
    if (type == fsNoteContents && !term.isEmpty() && !term.contains(QLatin1Char('\r')) &&
        !term.contains(QLatin1Char('\n')))
        return bodiesWhere(rows, doc, term, !caseSensitive);
    const QChar blank = QLatin1Char(' ');
    return rowsWhere(rows, term, !caseSensitive, [&](const TNoteRow& row) -> QString {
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
    });
}

QList<int> MetaSearch(const std::vector<TNoteRow>& rows, TBigIniFile& doc, const QString& term,
                      int mode, const QString& variable) {
    QList<int> selected;
    if (term.isEmpty())
        return selected;
    const QStringList prefixes{QStringLiteral("VarName"), QStringLiteral("VarContents")};
    const QString metaCount = QStringLiteral("MetaCount");
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString& id = rows[i].Cell(cellId);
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
        if (hit)
            selected << int(i);
    }
    return selected;
}

QList<int> KeywordSearch(const std::vector<TNoteRow>& rows, TBigIniFile& doc,
                         const QString& keyword, bool ignoreCase) {
    const QString key = QStringLiteral("Keywords");
    return rowsWhere(rows, keyword, ignoreCase, [&](const TNoteRow& row) {
        return doc.ReadString(row.Cell(cellId), key, QString());
    });
}

QList<int> TitleSearch(const std::vector<TNoteRow>& rows, const QString& term) {
    return rowsWhere(rows, term, true, [](const TNoteRow& row) { return row.Caption(); });
}
