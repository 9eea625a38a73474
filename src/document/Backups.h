#pragma once

// The copies Jotwell keeps of a document: the hourly backups ("Config Backup - HH.cfg" in
// the backup folder, one per hour of the day) and the black-box copy under the document's own
// file name. Every copy is written beside its target and checked before it replaces the
// previous one, so a copy that went wrong never costs the copy there was.

#include <QDateTime>
#include <QList>
#include <QString>

// "Config Backup - " and the hour as two digits, ".cfg".
QString BackupFileName(int hour);

// A name beside the document for a version of it kept as a copy: the document's base name,
// the date and time in brackets ("Notes (2026-12-15 14.35.02).Jotwell"), and a number when
// a file of that name is there already.
QString KeptCopyName(const QString& documentPath, const QDateTime& when);

// Copies source to target: the bytes go to a new file in the target's folder, which must read
// back as the same bytes and load as an INI file (see check) before it takes the target's name.
// keepTimes: the copy keeps the source's access and modification times. On failure the target is as
// it was and reason says why. check: what the copy must be besides the same bytes.
enum class TCopyCheck {
    Bytes,         // any file the engine reads (a copy the user chose to restore)
    WholeDocument, // a whole document (WholeDocument.h): never a file another program is
                   // still writing (the hourly backups)
    NoFewerNotes,  // whole, and a target holding more complete notes than the new copy is
                   // kept beside it under a name of its own first (the black box)
};
bool CheckedCopy(const QString& source, const QString& target, bool keepTimes, QString* reason,
                 TCopyCheck check = TCopyCheck::Bytes);

// Which document each hour's backup was made of, kept beside the backups.
void RecordBackupSource(const QString& backupDir, int hour, const QString& documentPath);

struct TBackupCopy {
    QString Path;
    QString Kind;    // "Backup 15:00" or "Black box"
    QString Source;  // the document's path, when known
    QDateTime Saved; // the copy's modification time: the document's when it was copied
    qint64 Notes = 0;
    bool BlackBox = false;
};

// The copies that may hold documentPath: its black-box copy, and the backups made of a
// document of that file name (or of a document nobody recorded). Newest first.
QList<TBackupCopy> ListBackupCopies(const QString& backupDir, const QString& blackBoxDir,
                                    const QString& documentPath);
