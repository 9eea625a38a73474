#pragma once

// Whether a document read from its file holds together. A sync tool or a network file system
// may rewrite a document in place and stall halfway: what is read then is the start of the
// file, and saving it back, keeping it as a copy or making it the black-box copy would lose
// every note past that point.

#include <QtGlobal>

class TBigIniFile;

// A whole document: the file (as loaded) is not empty and ends with the empty line that
// closes its last section; the Content list holds as many ids as its count says, and every id
// it lists has its section. known: the version read before, when there is one: an id it
// listed without a section too is old damage, not a file cut short.
bool IsWholeDocument(TBigIniFile& doc, TBigIniFile* known = nullptr);

// The notes of the Content list that have their section.
qsizetype CompleteNoteCount(TBigIniFile& doc);
