#pragma once

// The viewer's rows: one per entry of the document's Content list, in list order, holding
// the fields the list shows and draws with. And the tag pane's counts built from them.

#include "storage/uBigIni.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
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

struct TNoteRow {
    QString Caption;
    std::array<QString, NoteCellCount> Cells;
};

// Rows for every Content entry; a missing section gives an empty title and default cells.
std::vector<TNoteRow> ReadNoteRows(TBigIniFile& document);
// The row of one note, as ReadNoteRows reads it.
TNoteRow ReadNoteRow(TBigIniFile& document, const QString& id);

struct TTagCount {
    QString Tag;
    qint64 Count = 0;
};

// Every tag piece of the rows' Tags cells, trimmed and in upper case, counted by occurrence,
// in order of first occurrence.
QList<TTagCount> CountTags(const std::vector<TNoteRow>& rows);
