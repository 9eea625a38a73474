#pragma once

// Writing update-definition files (".corvaneUDF", read by document/UpdateCheck.h). The
// release notes are built from notes of the open document; the settings of the export
// (target, executable, addresses, header text, the ordered list of notes) are kept in the
// document itself.

#include "document/UpdateCheck.h"

#include <QString>
#include <QStringList>

class TBigIniFile;

// The export settings a document keeps about itself (sections UDF, UDF_Header and
// UDF_Contents).
struct TUDFSettings {
    QString UDFFilename;
    QString EXEFilename;
    QString DownloadURL;
    QString InfoURL;
    QString Version; // written only: the dialog reads the version from the executable
    QStringList Header;
    QStringList Contents; // note ids, in export order
};

// The address offered when a document has none stored yet: the maker's web host.
QString DefaultUDFAddress();

// Every tab of text replaced by four blanks.
QString ExpandHeaderTabs(const QString& text);
// A line of "=" as long as text is in bytes of its stored (UTF-8) form.
QString UnderlineFor(const QString& text);

// The release notes' head: the header lines, their "=" line (as long as the longest line;
// empty without lines) and two empty items. Tabs must already be expanded.
QStringList ReleaseNotesHead(const QStringList& header);
// One note's block: its title, the title's "=" line, an empty item, the lines of its body
// with the blank space around the body as a whole removed, and an empty item.
QStringList ReleaseNoteBlock(TBigIniFile& doc, const QString& id);
// The whole release notes: the head, then the block of each note, in this order.
QStringList ReleaseNotes(TBigIniFile& doc, const QStringList& header, const QStringList& ids);

// Writes the file at path, sections Header, ReleaseNotes and MOTD in this order. A file that
// was there is replaced only once the new one is complete. Throws EInOutError when the file
// cannot be written.
void SaveUDF(const QString& path, const TUDFHeader& header, const QStringList& releaseNotes);
// The header an import restores from release notes: the items up to the first one that holds
// a "=", one line each, with the blank space around the whole removed.
QString ImportedHeader(const QStringList& releaseNotes);

TUDFSettings ReadUDFSettings(TBigIniFile& doc);
// Writes the five keys of section UDF.
void WriteUDFFields(TBigIniFile& doc, const TUDFSettings& settings);
void WriteUDFHeader(TBigIniFile& doc, const QStringList& header);
void WriteUDFContents(TBigIniFile& doc, const QStringList& ids);
