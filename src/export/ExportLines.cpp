#include "export/ExportLines.h"

#include "BuildInfo.h"
#include "document/RegionalFormats.h"
#include "export/NoteCardsExport.h"
#include "export/SummaryExport.h"
#include "export/UrlListExport.h"
#include "storage/uHelpers.h"

#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

TExportSink::TExportSink(QIODevice& device) : m_device(device) {
    // The limit is tested only after a whole line is in, so the buffer can pass BlockSize by the
    // length of that line; the extra 4096 bytes leave room for it.
    m_buffer.reserve(BlockSize + 4096);
}

void TExportSink::Line(std::initializer_list<QByteArrayView> parts) {
    for (QByteArrayView part : parts)
        m_buffer.append(part);
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= BlockSize)
        Flush();
}

// The destructor does not flush, so bytes still buffered after the last Line reach the device only
// through a call of this method. A short write counts as a failure, and the rest is not sent
// again.
void TExportSink::Flush() {
    if (m_buffer.isEmpty())
        return;
    if (m_device.write(m_buffer) != m_buffer.size())
        throw EInOutError(m_device.errorString());
    m_buffer.clear();
}

TExportInfo TExportInfo::Now(const QString& documentPath) {
    TExportInfo info;
    info.DocumentPath = documentPath;
    info.UserName = GetLoginName().toUtf8();
    info.ProducedOn = NowText().toUtf8();
    info.ProductPage = QByteArrayLiteral(JOTWELL_PRODUCT_PAGE);
    return info;
}

QByteArrayView ExportValue(TBigIniFile& doc, QByteArrayView section, QByteArrayView key) {
    QByteArrayView value;
    return doc.ReadBytes(section, key, value) ? value : QByteArrayView();
}

QByteArray ExportTitle(TBigIniFile& doc, const TExportInfo& info) {
    QByteArrayView title;
    // Only a missing key brings in the file name; a Title that is present but empty stays empty.
    // completeBaseName cuts at the last dot alone, so "plan.v2.txt" gives "plan.v2".
    if (doc.ReadBytes("Properties", "Title", title))
        return title.toByteArray();
    return QFileInfo(info.DocumentPath).completeBaseName().toUtf8();
}

void WriteExportHead(TBigIniFile& doc, const TExportInfo& info, TExportSink& out) {
    const QByteArray title = ExportTitle(doc, info);
    const auto property = [&](QByteArrayView key) {
        return ExportValue(doc, "Properties", key);
    };
    QByteArrayView author;
    if (!doc.ReadBytes("Properties", "Author", author))
        author = info.UserName;
    const QByteArrayView url = property("AssociatedURL");
    const QByteArrayView email = property("Email");
    const QByteArrayView website = property("Website");
    out.Line({"<HTML>"});
    // The values go out as the document holds them, in UTF-8: the page says so, or a
    // browser reads them in a character set of its own choosing.
    out.Line({R"(<HEAD><meta charset="utf-8"><TITLE>)", title, "</TITLE></HEAD>"});
    out.Line({"<BODY>"});
    out.Line({R"(<H1 align="center">)", title, "</H1>"});
    out.Line({R"(<H2 align="left">Properties:</H2>)"});
    out.Line({"<P>"});
    out.Line({"<b>Title</b>: ", title, "<br>"});
    out.Line({"<b>Author</b>: ", author, "<br>"});
    out.Line({"<b>Subject</b>: ", property("Subject"), "<br>"});
    out.Line({"<b>Category</b>: ", property("Category"), "<br>"});
    out.Line({"<b>Sub-Category</b>: ", property("SubCategory"), "<br>"});
    out.Line({"<b>Associated URL</b>: <a href=\"", url, R"(" target="_blank">)", url, "</a><br>"});
    out.Line({"<b>Tags</b>: ", property("Tags"), "<br>"});
    out.Line({"<b>Company</b>: ", property("Company"), "<br>"});
    out.Line({"<b>Created For</b>: ", property("CreatedFor"), "<br>"});
    out.Line(
        {R"(<b>E-Mail</b>: <a href="mailto:)", email, R"(" target="_blank">)", email, "</a><br>"});
    out.Line({"<b>Website</b>: <a href=\"", website, R"(" target="_blank">)", website, "</a><br>"});
    out.Line({"<b>Notes</b>:<br><PRE>"});
    // As the file holds them, like every other value: bytes that are not UTF-8 stay.
    for (const QByteArrayView item : doc.ReadListBytes(QStringLiteral("Properties_Notes")))
        out.Line({"\t\t", item, "<br>"});
    out.Line({"</PRE></P>"});
}

void WriteExportFoot(const TExportInfo& info, TExportSink& out) {
    out.Line({R"(<HR width=30% align="center">)"});
    out.Line({R"(<p align="center"><font size=-2>Produced By: <a href=")", info.ProductPage,
              R"(" target="_blank">Jotwell</a><br>On: )", info.ProducedOn, "</font></p>"});
    out.Line({"</BODY>"});
    out.Line({"</HTML>"});
}

void WriteExport(TExportKind kind, TBigIniFile& doc, const QStringList& ids,
                 const TExportInfo& info, TExportSink& out) {
    switch (kind) {
    case TExportKind::NoteCards:
        WriteNoteCards(doc, ids, info, out);
        break;
    case TExportKind::Summary:
        WriteSummary(doc, ids, info, out);
        break;
    case TExportKind::UrlList:
        WriteUrlList(doc, ids, out);
        break;
    }
    // Sends the last, partly filled block; an export shorter than BlockSize (1,048,576 bytes)
    // would otherwise write nothing.
    out.Flush();
}

void SaveExport(TExportKind kind, TBigIniFile& doc, const QStringList& ids, const TExportInfo& info,
                const QString& path) {
    RefuseDocumentAsOutput(path, info.DocumentPath);
    // A FIFO, a terminal or another device named as the output is written into as it is;
    // only a regular file (or none) is replaced atomically by the new one.
    struct stat st {};
    // stat follows symbolic links, so a link to a device is handled as the device. When stat
    // fails, as for a path that does not exist yet, the QSaveFile branch below takes over.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            throw EInOutError(
                QStringLiteral("Cannot write \"%1\": %2").arg(path, QStringLiteral("Is a folder")));
        QFile device(path);
        // Unbuffered passes each block straight to the system, so a failed write is seen in Flush
        // and not first when the file closes.
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw EInOutError(
                QStringLiteral("Cannot write \"%1\": %2").arg(path, device.errorString()));
        TExportSink out(device);
        try {
            WriteExport(kind, doc, ids, info, out);
        } catch (const EInOutError& e) {
            throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(path, e.Message()));
        }
        return;
    }
    QSaveFile file(path);
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(path, reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    TExportSink out(file);
    // Only EInOutError is reworded with the path. Any other exception leaves without commit, and
    // the QSaveFile destructor then discards the temporary file.
    try {
        WriteExport(kind, doc, ids, info, out);
    } catch (const EInOutError& e) {
        fail(e.Message());
    }
    // The file at path is replaced only here; until then the new content sits in a temporary file.
    if (!file.commit())
        fail(file.errorString());
}
