#pragma once

// What the exports share: the stream their lines go through, the facts of the run (title
// fallback, user, moment, product page), the document's head and the page's foot, and
// saving a whole export to a file.
//
// Every value taken from the document is written as the file holds it: nothing is escaped,
// encoded or converted, so a "<" or "&" in a note reaches the page as it stands.

#include "storage/uBigIni.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QIODevice;

// The lines of an export on their way to a device: each line is the concatenation of its
// parts, followed by CR LF; the bytes go out in large blocks.
class TExportSink {
public:
    explicit TExportSink(QIODevice& device);
    TExportSink(const TExportSink&) = delete;
    TExportSink& operator=(const TExportSink&) = delete;

    void Line(std::initializer_list<QByteArrayView> parts);
    // Writes what is buffered; throws EInOutError when the device refuses it.
    void Flush();

private:
    static constexpr qsizetype BlockSize = 1 << 20;
    QIODevice& m_device;
    QByteArray m_buffer;
};

// The facts of one export run that do not come from the document.
struct TExportInfo {
    QString DocumentPath;   // its name, without folder and extension, is the default title
    QByteArray UserName;    // the default author
    QByteArray ProducedOn;  // the moment in the foot: regional short date, a blank, long time
    QByteArray ProductPage; // the address the foot links to

    // For an export made now by the user running the program.
    static TExportInfo Now(const QString& documentPath);
};

enum class TExportKind { NoteCards, Summary, UrlList };

// The value of a key as the file holds it; empty when the key is missing.
QByteArrayView ExportValue(TBigIniFile& doc, QByteArrayView section, QByteArrayView key);
// The document's title: key Title of section Properties, else the document's file name
// without folder and extension.
QByteArray ExportTitle(TBigIniFile& doc, const TExportInfo& info);
// The HTML head with the document's properties, from "<HTML>" to "</PRE></P>".
void WriteExportHead(TBigIniFile& doc, const TExportInfo& info, TExportSink& out);
// The HTML foot, from the short rule to "</HTML>".
void WriteExportFoot(const TExportInfo& info, TExportSink& out);

// The whole export of the notes with these ids, in this order.
void WriteExport(TExportKind kind, TBigIniFile& doc, const QStringList& ids,
                 const TExportInfo& info, TExportSink& out);
// The export written to path, replacing a file there only once it is complete (a FIFO or a
// device there is written into). Never the document itself (info.DocumentPath). Throws
// EInOutError, naming the file and the system's reason, when it cannot be written.
void SaveExport(TExportKind kind, TBigIniFile& doc, const QStringList& ids, const TExportInfo& info,
                const QString& path);
