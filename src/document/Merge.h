#pragma once

// Two versions of one document brought back together, note by note: what a sync tool's
// conflict copy, or the copy Jotwell kept when the file changed under it, holds is merged
// into the open document with nothing a user typed lost.

#include <QDateTime>
#include <QString>
#include <QStringList>

class TBigIniFile;

struct TMergeReport {
    int Same = 0;      // in both, the same
    int Added = 0;     // only in the other version
    int Conflicts = 0; // in both and different: both kept, one as a "(conflict) " note
};

// Merges the notes of other into document, in memory (the caller writes it once):
// - a note in only one version is kept; one in both with the same bytes is kept once;
// - one in both that differs: the version with the later Modified stamp keeps the id (the
//   document's on a tie or without readable stamps), the other is kept as a new note whose
//   title starts with "(conflict) ";
// - Content lists the document's notes in its order, then the other's new ones in theirs;
//   every other section (options, properties, the note-form list) stays the document's,
//   and the other's note-form places come along for notes new here.
// Ids match whatever their letter case, as section names do.
TMergeReport MergeDocument(TBigIniFile& document, TBigIniFile& other);

// The conflict copies of the document beside it, oldest first, as sync tools and Jotwell
// name them:
//   Syncthing   NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.EXT
//   Nextcloud   NAME (conflicted copy YYYY-MM-DD HHMMSS).EXT
//   Dropbox     NAME (HOST's conflicted copy YYYY-MM-DD).EXT
//   Jotwell     NAME (YYYY-MM-DD HH.MM.SS).EXT  ("Keep both")
QStringList ConflictCopies(const QString& documentPath);

// The section that keeps a note form's place.
QString NoteFormSection(const QString& noteId);
