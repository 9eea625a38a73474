/*
 * Builds the release notes of an update-definition file from notes of a document, writes that
 * file, and keeps the export settings in the document. The release notes are one flat list of
 * lines, a head followed by a block for each note id. ImportedHeader goes the other way and takes
 * the header text back out of such a list. The settings are read in one call but written by three
 * functions, one for each section.
 */
#include "document/UpdateDefinition.h"

#include "BuildInfo.h"
#include "storage/uBigIni.h"
#include "storage/uHelpers.h"

namespace {

const QString kUDF = QStringLiteral("UDF");
const QString kUDFHeader = QStringLiteral("UDF_Header");
const QString kUDFContents = QStringLiteral("UDF_Contents");
const QString kHeader = QStringLiteral("Header");
const QString kReleaseNotes = QStringLiteral("ReleaseNotes");

} // namespace

QString DefaultUDFAddress() {
    // The two literals are joined at compile time, so JOTWELL_WEB_HOST must be a macro that
    // expands to a string literal.
    return QStringLiteral("http://" JOTWELL_WEB_HOST);
}

QString ExpandHeaderTabs(const QString& text) {
    QString expanded = text;
    return expanded.replace(QLatin1Char('\t'), QStringLiteral("    "));
}

QString UnderlineFor(const QString& text) {
    // Counting bytes makes the row longer than the text where letters are not ASCII: "Äb" takes
    // three bytes and gets "===".
    return QString(text.toUtf8().size(), QLatin1Char('='));
}

QStringList ReleaseNotesHead(const QStringList& header) {
    QStringList items = header;
    // The longest line is measured in UTF-8 bytes, as in UnderlineFor. A tab would count as a
    // single byte however wide it is shown, which is why tabs have to be expanded before.
    qsizetype longest = 0;
    for (const QString& line : header)
        longest = std::max(longest, line.toUtf8().size());
    items << QString(longest, QLatin1Char('=')) << QString() << QString();
    return items;
}

QStringList ReleaseNoteBlock(TBigIniFile& doc, const QString& id) {
    const QString title = doc.ReadString(id, QStringLiteral("Title"), QString());
    QStringList items{title, UnderlineFor(title), QString()};
    // The body as a whole loses the blank space around it: blank lines at both ends, the
    // first line's leading and the last line's trailing blanks. Inner lines stay as stored.
    QStringList body;
    ReadMultiLine(&doc, id, QStringLiteral("Note"), &body);
    // The lines kept are those from first up to, but not including, last. For the body "", "  a",
    // "b ", "" the loops stop at 1 and 3, and the lines added are "a" and "b". When no line has
    // content, first meets last and nothing is added.
    qsizetype first = 0;
    qsizetype last = body.size();
    while (first < last && TrimControls(body[first]).isEmpty())
        ++first;
    while (last > first && TrimControls(body[last - 1]).isEmpty())
        --last;
    for (qsizetype i = first; i < last; ++i) {
        QString line = body[i];
        // A body with one line left is both first and last, so it is trimmed at both ends. The
        // indentation of the lines after the first is kept.
        if (i == first)
            while (!line.isEmpty() && line.front().unicode() <= 0x20)
                line.remove(0, 1);
        if (i == last - 1)
            while (!line.isEmpty() && line.back().unicode() <= 0x20)
                line.chop(1);
        items << line;
    }
    items << QString();
    return items;
}

QStringList ReleaseNotes(TBigIniFile& doc, const QStringList& header, const QStringList& ids) {
    QStringList items = ReleaseNotesHead(header);
    for (const QString& id : ids)
        items << ReleaseNoteBlock(doc, id);
    return items;
}

void SaveUDF(const QString& path, const TUDFHeader& header, const QStringList& releaseNotes) {
    // A fresh content, in the order of first writing; the file at path is not read.
    TBigIniFile udf{QString()};
    udf.WriteString(kHeader, QStringLiteral("Version"), header.Version);
    udf.WriteString(kHeader, QStringLiteral("EXEFilename"), header.EXEFilename);
    udf.WriteString(kHeader, QStringLiteral("URL"), header.URL);
    udf.WriteString(kHeader, QStringLiteral("AppURL"), header.AppURL);
    udf.WriteString(kHeader, QStringLiteral("ReleaseDate"), header.ReleaseDate);
    udf.WriteList(kReleaseNotes, releaseNotes);
    udf.WriteList(QStringLiteral("MOTD"), {});
    udf.SaveCopy(path);
}

QString ImportedHeader(const QStringList& releaseNotes) {
    QString text;
    for (const QString& item : releaseNotes) {
        // The items "App", "Notes", "=====" give "App" and "Notes" on two lines. A header line
        // that itself holds a "=" also ends the loop.
        if (item.contains(QLatin1Char('=')))
            break;
        text += item + QLatin1Char('\n');
    }
    return TrimControls(text);
}

TUDFSettings ReadUDFSettings(TBigIniFile& doc) {
    TUDFSettings s;
    s.UDFFilename = doc.ReadString(kUDF, QStringLiteral("UDFFilename"), QString());
    s.EXEFilename = doc.ReadString(kUDF, QStringLiteral("EXEFilename"), QString());
    s.DownloadURL = doc.ReadString(kUDF, QStringLiteral("DownloadURL"), DefaultUDFAddress());
    s.InfoURL = doc.ReadString(kUDF, QStringLiteral("InfoURL"), DefaultUDFAddress());
    s.Version = doc.ReadString(kUDF, QStringLiteral("Version"), QString());
    doc.ReadList(kUDFHeader, s.Header, QString());
    doc.ReadList(kUDFContents, s.Contents, QString());
    return s;
}

// Header and Contents of s are not written here; storing all the settings also takes
// WriteUDFHeader and WriteUDFContents.
void WriteUDFFields(TBigIniFile& doc, const TUDFSettings& s) {
    doc.WriteString(kUDF, QStringLiteral("UDFFilename"), s.UDFFilename);
    doc.WriteString(kUDF, QStringLiteral("EXEFilename"), s.EXEFilename);
    doc.WriteString(kUDF, QStringLiteral("DownloadURL"), s.DownloadURL);
    doc.WriteString(kUDF, QStringLiteral("InfoURL"), s.InfoURL);
    doc.WriteString(kUDF, QStringLiteral("Version"), s.Version);
}

void WriteUDFHeader(TBigIniFile& doc, const QStringList& header) {
    doc.WriteList(kUDFHeader, header);
}

void WriteUDFContents(TBigIniFile& doc, const QStringList& ids) {
    doc.WriteList(kUDFContents, ids);
}
