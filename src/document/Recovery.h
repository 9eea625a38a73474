#pragma once

// Notes that could not be stored in their document when a session ended (the disk full, the
// file gone read-only, the file not a Jotwell document) are kept in a document of their own
// in the data folder, until the next start offers them again.

#include "document/NoteRecord.h"
#include "storage/uBigIni.h"

#include <QString>

// .../Jotwell/Recovered.Jotwell
QString RecoveryFileName();

// Adds the note to the recovery document at path (a note of the same id there is replaced).
// Throws EInOutError when it cannot be written.
void KeepForRecovery(const NoteRecord& note, const QString& path);
// Adds the notes of doc whose stored lines differ from those in doc's own file (every note,
// when that cannot be read) to the recovery document at path; returns how many. Throws
// EInOutError when it cannot be written.
qsizetype KeepUnsavedNotes(TBigIniFile& doc, const QString& path);

// The ids of the notes a recovery document lists.
QStringList RecoveredNotes(TBigIniFile& recovery);
// Copies the recovered notes into doc (a note of the same id there is replaced), in memory;
// the caller writes doc and then removes the recovery file.
void ApplyRecoveredNotes(TBigIniFile& recovery, TBigIniFile& doc);
