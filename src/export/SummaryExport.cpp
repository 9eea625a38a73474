/*
 * Writes one HTML table for all notes between the shared head and foot, a row per id in the order
 * given. Each id names the section its cells are read from, and a missing key leaves an empty
 * cell, so every row keeps its six columns.
 */
#include "export/SummaryExport.h"

void WriteSummary(TBigIniFile& doc, const QStringList& ids, const TExportInfo& info,
                  TExportSink& out) {
    WriteExportHead(doc, info, out);
    out.Line({R"(<HR width=100% align="center">)"});
    out.Line({"<TABLE width=100% cellpadding=2 cellspacing=0 border=1>"});
    out.Line({"\t<TR>"});
    out.Line(
        {R"(		<TH style="background:navy;color:white" valign="top" width=20%><B>Title</B></TH>)"});
    out.Line(
        {R"(		<TH style="background:navy;color:white" valign="top" wdith=10%><B>Subject</B></TH>)"});
    out.Line(
        {R"(		<TH style="background:navy;color:white" valign="top" width=10%><B>Category</B></TH>)"});
    out.Line(
        {R"(		<TH style="background:navy;color:white" valign="top" width=10%><B>Sub-Category</B></TH>)"});
    out.Line(
        {R"(		<TH style="background:navy;color:white" valign="top" width=20%><B>Remark</B></TH>)"});
    out.Line(
        {R"(		<TH style="background:navy;color:white" valign="top" width=30%><B>Comment</B></TH>)"});
    out.Line({"\t</TR>"});
    for (const QString& id : ids) {
        const QByteArray section = id.toUtf8();
        const auto field = [&](QByteArrayView key) {
            return ExportValue(doc, section, key);
        };
        out.Line({"\t<TR>"});
        QByteArrayView url;
        if (doc.ReadBytes(section, "URL", url) && url != QByteArrayView("http://"))
            out.Line(
                {"\t\t<TD><A href=\"", url, R"(" target="_blank">)", field("Title"), "</a></TD>"});
        else
            out.Line({"\t\t<TD>", field("Title"), "</TD>"});
        // These cells match the header cells above by position alone; a column added, dropped or
        // moved must change in both places.
        out.Line({"\t\t<TD>", field("Subject"), "</TD>"});
        out.Line({"\t\t<TD>", field("Category"), "</TD>"});
        out.Line({"\t\t<TD>", field("SubCategory"), "</TD>"});
        out.Line({"\t\t<TD>", field("Remarks"), "</TD>"});
        out.Line({"\t\t<TD>", field("Comment"), "</TD>"});
        out.Line({"\t</TR>"});
    }
    out.Line({"</TABLE>"});
    WriteExportFoot(info, out);
}
