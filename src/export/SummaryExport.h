#pragma once

#include "export/ExportLines.h"

// The HTML summary: the head with the document's properties, one table row per note (its
// title, a link when it has an address, subject, category, sub-category, remarks, comment),
// and the foot.
void WriteSummary(TBigIniFile& doc, const QStringList& ids, const TExportInfo& info,
                  TExportSink& out);
