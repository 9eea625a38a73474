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
// Only what the other's Content lists in the form of a note id is a note: a damaged or
// foreign list that names "Options" or "Content" brings nothing over them.
// Ids match whatever their letter case, as section names do.
TMergeReport MergeDocument(TBigIniFile& document, TBigIniFile& other);

// Whether the text has the form of a note id: "{", 8, 4, 4, 4 and 12 hexadecimal digits
// separated by "-", "}" (digits in either case).
bool IsNoteId(QStringView id);

// The notes the file holds, as MergeDocument takes them: the distinct ids its Content lists
// in the form of a note id with a section behind them. None for a settings file or any other
// INI file that only looks like a version of the document.
qsizetype CountNotes(TBigIniFile& ini);

// Whether the two paths name one file: the same device and inode once symbolic links are
// followed, so a path through a linked folder or a hard link is the file itself. False when
// either cannot be looked at.
bool IsSameFile(const QString& a, const QString& b);

// The conflict copies of the document beside it, oldest first, as sync tools and Jotwell
// name them:
//   Syncthing   NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.EXT
//   Nextcloud   NAME (conflicted copy YYYY-MM-DD HHMMSS).EXT
//   Dropbox     NAME (HOST's conflicted copy YYYY-MM-DD).EXT, maybe followed by " (N)"
//   Jotwell     NAME (YYYY-MM-DD HH.MM.SS).EXT  ("Keep both"), maybe with " N" in the brackets
// A copy carries NAME and EXT exactly, letter case too, and the parts between are the
// tools' own: a HOST holds no brackets, so "NAME (work) (HOST's conflicted copy …)" is the
// copy of "NAME (work)", not of NAME. A file that is the document itself (a link to it) is
// none of its copies.
QStringList ConflictCopies(const QString& documentPath);

// The section that keeps a note form's place.
QString NoteFormSection(const QString& noteId);
