#include "document/Search.h"

#include "document/NoteRecord.h"

namespace {

const QString kNote = QStringLiteral("Note");

// The rows whose text, built by textOf, holds the term; the term is raised once.
template <typename TextOf>
QList<int> rowsWhere(const std::vector<TNoteRow>& rows, const QString& term, bool ignoreCase,
                     TextOf&& textOf) {
    QList<int> selected;
    if (term.isEmpty())
        return selected;
    const QString wanted = ignoreCase ? UpperAscii(term) : term;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString text = textOf(rows[i]);
        if ((ignoreCase ? UpperAscii(text) : text).contains(wanted))
            selected << int(i);
    }
    return selected;
}

QString body(TBigIniFile& doc, const QString& id) {
    QStringList lines;
    ReadMultiLine(&doc, id, kNote, &lines);
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

bool SearchMatches(const QString& term, const QString& text, bool ignoreCase) {
    if (term.isEmpty())
        return false;
    return ignoreCase ? UpperAscii(text).contains(UpperAscii(term)) : text.contains(term);
}

QList<int> FieldSearch(const std::vector<TNoteRow>& rows, TBigIniFile& doc, int type,
                       const QString& term, bool caseSensitive) {
    const QChar blank = QLatin1Char(' ');
    return rowsWhere(rows, term, !caseSensitive, [&](const TNoteRow& row) -> QString {
        switch (type) {
        case fsTitleSubject:
            return row.Caption + blank + row.Cells[cellSubject];
        case fsCategory:
            return row.Cells[cellCategory];
        case fsCategorySubCategory:
            return row.Cells[cellCategory] + blank + row.Cells[cellSubCategory];
        case fsTags:
            return row.Cells[cellTags];
        case fsNoteContents:
            return body(doc, row.Cells[cellId]);
        default:
            return row.Caption;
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
        const QString& id = rows[i].Cells[cellId];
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
            hit = doc.ReadString(id, QStringLiteral("VarContents") + index, QString())
                      .contains(term);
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
        return doc.ReadString(row.Cells[cellId], key, QString());
    });
}

QList<int> TitleSearch(const std::vector<TNoteRow>& rows, const QString& term) {
    return rowsWhere(rows, term, true, [](const TNoteRow& row) { return row.Caption; });
}
