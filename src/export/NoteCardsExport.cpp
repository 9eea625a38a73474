/*
 * Writes one HTML table per note between the shared head and foot. For each id, which is also the
 * name of the note's section, the title and body come first, then one row per field, then a nested
 * table of name and content pairs when the note has any. Values pass as bytes from the document to
 * the sink; only tabs in body lines are changed on the way.
 */
#include "export/NoteCardsExport.h"

namespace {

// The cells of a card's field rows: a navy label cell, then the value cell.
constexpr QByteArrayView LabelCell =
    R"(<TR><TD valign="top" align="right" style="background:navy;color:white"><b>)";
// Closes the <b> and the cell that LabelCell opens, so the pieces of a row must stand in the order
// LabelCell, name, ValueCell, value, RowEnd.
constexpr QByteArrayView ValueCell = R"(</b>:</TD><TD align="left">)";
constexpr QByteArrayView RowEnd = "</TD></TR>";

// The file name part of a path: the text after its last "\", "/" or ":".
QByteArrayView fileNamePart(QByteArrayView path) {
    // Searches from the end: "C:\docs\plan.txt" gives "plan.txt", and a path that ends in a
    // separator gives an empty name. An empty path skips the loop and comes back as it is.
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            return path.sliced(i + 1);
    return path;
}

// HTML folds tabs into a single blank, so each one becomes four non-breaking spaces: "a", tab, "b"
// grows from 3 to 26 bytes. Lines without a tab go out directly. The caller lends scratch for all
// its lines; it may be overwritten each time because the sink has already copied the bytes into
// its own buffer.
void writeBodyLine(QByteArrayView line, QByteArray& scratch, TExportSink& out) {
    if (!line.contains('\t')) {
        out.Line({line, "<BR>"});
        return;
    }
    scratch.clear();
    for (char c : line) {
        if (c == '\t')
            scratch.append("&nbsp;&nbsp;&nbsp;&nbsp;");
        else
            scratch.append(c);
    }
    out.Line({scratch, "<BR>"});
}

void writeMetaData(TBigIniFile& doc, const QByteArray& section, qint64 count, TExportSink& out) {
    out.Line(
        {R"(<TR><TD valign="top" align="right" style="background:navy;color:white"><b>Meta Data</b>:</TD>)"});
    out.Line({"<CENTER>"});
    out.Line({R"(<TABLE align="center" width=80% cellspacing=2 cellpadding=2 border=0>)"});
    out.Line({"<TR>"});
    out.Line(
        {R"(<TH valign="top" width=30% align="left" style="background:navy;color:white"><b>Variable</b></TH>)"});
    out.Line(
        {R"(<TH valign="top" width=70% align="left" style="background:navy;color:white"><b>Contents</b></TH>)"});
    out.Line({"</TR>"});
    // Keys are numbered from 0: a count of 2 reads VarName0 and VarContents0, then VarName1 and
    // VarContents1. A missing key leaves its cell empty, but the row is still written.
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        out.Line({"<TR>"});
        out.Line({R"(<TD valign="top" align="left"><b>)",
                  ExportValue(doc, section, QByteArray("VarName" + n)), "</b></TD>"});
        out.Line({R"(<TD valign="top" align="left"><i>)",
                  ExportValue(doc, section, QByteArray("VarContents" + n)), "</i></TD>"});
        out.Line({"</TR>"});
    }
    out.Line({"</TABLE>"});
    out.Line({"</CENTER>"});
    out.Line({"</TR></TR>"});
}

} // namespace

void WriteNoteCards(TBigIniFile& doc, const QStringList& ids, const TExportInfo& info,
                    TExportSink& out) {
    WriteExportHead(doc, info, out);
    const QString noteKey = QStringLiteral("Note");
    const QString metaCount = QStringLiteral("MetaCount");
    const QStringList metaKeys{QStringLiteral("VarName"), QStringLiteral("VarContents")};
    QByteArray scratch;
    for (const QString& id : ids) {
        const QByteArray section = id.toUtf8();
        const auto field = [&](QByteArrayView key) {
            return ExportValue(doc, section, key);
        };
        out.Line({R"(<HR width=90% align="center">)"});
        out.Line({"<CENTER>"});
        out.Line({R"(<TABLE width=80% align="center" cellpadding=1 cellspacing=1 border=0>)"});
        out.Line({"<TR>"});
        out.Line(
            {R"(<TD valign="top" style="background:navy;color:white" valign="top" width=20% align="right"><b>Title</b>:</TD>)"});
        out.Line(
            {R"(<TD valign="top" width=80% align="left"><i><b>)", field("Title"), "</b></i></TD>"});
        out.Line({"</TR>"});
        out.Line({"<TR>"});
        out.Line(
            {R"(<TD style="background:navy;color:white" valign="top" align="right"><b>Note Contents<b>:</TD>)"});
        out.Line({R"(<TD valign="top" align="left" align="left" halign="left">)"});
        out.Line({R"(<P align="left">)"});
        for (QByteArrayView line : doc.MultiLineValues(id, noteKey))
            writeBodyLine(line, scratch, out);
        out.Line({"</P>"});
        out.Line({"</TD>"});
        out.Line({"</TR>"});
        out.Line({LabelCell, "Comments", ValueCell, field("Comment"), RowEnd});
        out.Line({LabelCell, "Subject", ValueCell, field("Subject"), RowEnd});
        out.Line({LabelCell, "Category", ValueCell, field("Category"), RowEnd});
        out.Line({LabelCell, "Sub-Category", ValueCell, field("SubCategory"), RowEnd});
        const QByteArrayView url = field("URL");
        out.Line({LabelCell, "Associated URL", ValueCell, "<a href=\"", url,
                  R"(" target="_blank">)", url, "</a>", RowEnd});
        // The link carries the whole stored path, while the reader sees only its last part.
        const QByteArrayView file = field("AssociatedFile");
        out.Line({LabelCell, "Associated File", ValueCell, R"(<a href="FILE://)", file,
                  R"(" target="_blank">)", fileNamePart(file), "</a>", RowEnd});
        out.Line({LabelCell, "Tags", ValueCell, field("Tags"), RowEnd});
        // A count beyond the note's meta keys (a damaged file) names no more rows than there
        // are keys for.
        qint32 count = 0;
        // MetaCount only decides whether the table appears: it must parse and be above zero. The
        // number of rows comes from ItemCount, so the parsed value itself is not passed on.
        if (TryParseIniInteger(field("MetaCount"), count) && count > 0)
            writeMetaData(doc, section, doc.ItemCount(id, metaCount, metaKeys, 0), out);
        out.Line({"</TABLE>"});
    }
    WriteExportFoot(info, out);
}
