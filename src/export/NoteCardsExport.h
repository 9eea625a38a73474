#pragma once

#include "export/ExportLines.h"

// The HTML note cards: the head with the document's properties, one card per note (its
// fields, its body line by line, its meta data), and the foot.
void WriteNoteCards(TBigIniFile& doc, const QStringList& ids, const TExportInfo& info,
                    TExportSink& out);
