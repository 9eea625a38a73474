#include "document/NoteRows.h"

#include "document/NoteRecord.h"

#include "storage/uHelpers.h"

#include <QHash>

namespace {

struct CellKey {
    TNoteCell Cell;
    QString Key;
    QString Default;
};

const QString kTitle = QStringLiteral("Title");

const std::array<CellKey, NoteCellCount - 1>& cellKeys() {
    static const std::array<CellKey, NoteCellCount - 1> keys = {{
        {cellSubject, QStringLiteral("Subject"), QString()},
        {cellCategory, QStringLiteral("Category"), QString()},
        {cellSubCategory, QStringLiteral("SubCategory"), QString()},
        {cellTags, QStringLiteral("Tags"), QString()},
        {cellComment, QStringLiteral("Comment"), QString()},
        {cellRemarks, QStringLiteral("Remarks"), QString()},
        {cellKeywords, QStringLiteral("Keywords"), QString()},
        {cellFore, QStringLiteral("Fore"), QStringLiteral("clWhite")},
        {cellBack, QStringLiteral("Back"), QStringLiteral("clGray")},
        {cellFontName, QStringLiteral("FontName"), QStringLiteral("Times New Roman")},
    }};
    return keys;
}

} // namespace

std::vector<TNoteRow> ReadNoteRows(TBigIniFile& doc) {
    QStringList content;
    doc.ReadList(QStringLiteral("Content"), content, QString());
    std::vector<TNoteRow> rows;
    rows.reserve(size_t(content.size()));
    for (const QString& id : content)
        rows.push_back(ReadNoteRow(doc, id));
    return rows;
}

TNoteRow ReadNoteRow(TBigIniFile& doc, const QString& id) {
    TNoteRow row;
    row.Caption = doc.ReadString(id, kTitle, QString());
    row.Cells[cellId] = id;
    for (const CellKey& cell : cellKeys())
        row.Cells[cell.Cell] = doc.ReadString(id, cell.Key, cell.Default);
    return row;
}

QList<TTagCount> CountTags(const std::vector<TNoteRow>& rows) {
    QList<TTagCount> tags;
    QHash<QString, qsizetype> index; // the first row of each name
    QStringList pieces;
    for (const TNoteRow& row : rows) {
        const QString& text = row.Cells[cellTags];
        if (text.isEmpty())
            continue;
        SplitText(pieces, text, QLatin1Char(','));
        for (const QString& piece : pieces) {
            const QString name = UpperAscii(TrimControls(piece));
            const auto it = index.constFind(name);
            if (it != index.constEnd()) {
                ++tags[*it].Count;
            } else {
                index.insert(name, tags.size());
                tags.append({name, 1});
            }
        }
    }
    return tags;
}
