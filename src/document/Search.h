#pragma once

// Searching selects: each search returns the rows of the note list it selects, in order.
// One match rule for all: the term occurs in the searched text as a substring, an empty term
// never matches, and where case is ignored both texts are raised (a to z only).

#include "document/NoteRows.h"
#include "storage/uBigIni.h"

#include <QList>
#include <QString>

#include <vector>

// The field-search types, in the order the dialog lists them.
enum TFieldSearchType {
    fsTitle = 0,
    fsTitleSubject,
    fsCategory,
    fsCategorySubCategory,
    fsTags,
    fsNoteContents,
};

// The field search on the rows' cells, or on the bodies read from the document (each line
// followed by CR LF) for fsNoteContents; an unknown type searches the titles.
QList<int> FieldSearch(const std::vector<TNoteRow>& rows, TBigIniFile& document, int type,
                       const QString& term, bool caseSensitive);

enum TMetaSearchMode { msAnyVariable = 0, msSuppliedVariable = 1 };

// The meta-data search, case-sensitive, on the variables read from the document. Any
// variable: a note is selected when the contents of any of its variables hold the term.
// Supplied variable: the variables named exactly so decide, the last of them last.
QList<int> MetaSearch(const std::vector<TNoteRow>& rows, TBigIniFile& document, const QString& term,
                      int mode, const QString& variable);

// The keyword search on the keywords read from the document.
QList<int> KeywordSearch(const std::vector<TNoteRow>& rows, TBigIniFile& document,
                         const QString& keyword, bool ignoreCase);

// Select by title: the titles, case ignored.
QList<int> TitleSearch(const std::vector<TNoteRow>& rows, const QString& term);
