#pragma once

#include "export/ExportLines.h"

// The URL list: each note's address on a line of its own, as stored. A note without an
// address (no URL key, the "http://" placeholder in any case, nothing but blanks) gives no
// line; two notes with one address give two lines.
void WriteUrlList(TBigIniFile& doc, const QStringList& ids, TExportSink& out);

// Whether a stored URL value stands for an address.
bool HasExportAddress(QByteArrayView url, bool present);
