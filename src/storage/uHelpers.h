#pragma once

// Small routines shared across Jotwell: platform facts, path and text utilities and the
// recent-files list. They keep no state between calls.

#include <QString>
#include <QStringList>

// The user's temporary folder, ending in "/"; empty when there is none.
QString GetTempFolder();
// The login name of the user running Jotwell; empty when it cannot be found.
QString GetLoginName();
// This computer's host name; empty when it cannot be found.
QString GetMachineName();
// A per-user folder ending in "/": "AppData" (application data) or "Personal" (documents).
// Empty for any other name or when the folder cannot be determined.
QString GetShellFolder(const QString& name);
// Moves a file to the desktop's trash (the user's trash under the data folder, which is made
// first when missing: without it Qt would put the file into a folder under the working
// directory). False when it could not.
bool MoveToTrash(const QString& path);
// path followed by "/" unless it already ends in one; the empty text stays empty.
QString AddTrailingBackslash(const QString& path);
// Percent-encodes every byte of the UTF-8 text except ASCII letters and digits.
QString URLEncode(const QString& text, bool spacesAsPlus);
// Replaces every occurrence of find, ignoring case, scanning left to right.
QString ReplaceTextAll(const QString& text, const QString& find, const QString& replacement);
// Cuts text at every separator; see the definition for the exact rules.
void SplitText(QStringList& list, const QString& text, QChar separator);
// 1234567 gives "1,234,567".
QString FormatThousands(qint64 n);
// Moves or inserts path at the front of the numbered list in section of the settings file,
// drops entries whose file is gone and keeps at most maximum entries.
void AddToRecentList(const QString& settingsPath, const QString& section, const QString& path,
                     int maximum);

// Copies a file over target without ever removing target first: the copy goes to a new file
// in target's folder, keeps the source's access and modification times, and is renamed over
// target once complete. False with the system's reason when it fails; target is then as it
// was.
bool CopyFileReplacing(const QString& source, const QString& target, QString* reason);
// Gives target the access and modification times of source (a failure leaves them).
void CopyFileTimes(const QString& source, const QString& target);

// The text with blanks and control characters trimmed from both ends.
QString TrimControls(const QString& text);
// Sorts alphabetically without regard to case; equal entries keep their order.
void SortIgnoringCase(QStringList& list);
// The lines of a text cut at CR LF, LF or CR; a line break at the very end starts no line.
QStringList SplitLines(const QString& text);

// Lists, panes and one-line fields show at most this many characters of a field: drawing a
// field of megabytes would freeze the window, and nobody reads that far along one line.
constexpr qsizetype MaxShownChars = 4096;
// The text as shown: whole when short, else its start and "…". The value itself is kept.
QString ShownText(const QString& text);
// The text on one line: CR, LF and the other C0 control characters (NUL, tab, ...) become
// blanks, so they never reach a one-line field.
QString OneLine(const QString& text);

// Throws EInOutError when output is the document itself (the same file, links resolved): an
// export never writes over the notes it is made of.
void RefuseDocumentAsOutput(const QString& output, const QString& document);
