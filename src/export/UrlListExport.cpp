/*
 * Writes the stored address of each note that has one, as plain lines without a head or foot.
 */
#include "export/UrlListExport.h"

bool HasExportAddress(QByteArrayView url, bool present) {
    if (!present)
        return false;
    if (url.size() == 7 && QByteArrayView("http://").compare(url, Qt::CaseInsensitive) == 0)
        return false;
    // The cast keeps bytes from 0x80 up, negative where char is signed, counting as visible
    // characters.
    for (char c : url)
        if (uchar(c) >= 33)
            return true;
    return false; // blanks and control characters only
}

void WriteUrlList(TBigIniFile& doc, const QStringList& ids, TExportSink& out) {
    for (const QString& id : ids) {
        QByteArrayView url;
        const bool present = doc.ReadBytes(id.toUtf8(), "URL", url);
        if (HasExportAddress(url, present))
            out.Line({url});
    }
}
