// The three exports of every note of a document, each against the engine's load of that
// document in the same run. The export is written to a file beside the document, synced,
// as the viewer and the command line write it.
//   bench_export FILE
// It ends with three "ratio NAME X" lines for scripts.

#include "BenchSupport.h"

#include "export/ExportLines.h"
#include "storage/uBigIni.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_export FILE\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir scratch(QFileInfo(source).absolutePath() + QStringLiteral("/bench-XXXXXX"));
    const int runs = 3;

    const double load = BestOf(runs, [&] { TBigIniFile probe(source); });
    TBigIniFile doc(source);
    QStringList ids;
    doc.ReadList(QStringLiteral("Content"), ids, QString());
    const TExportInfo info = TExportInfo::Now(source);

    struct Kind {
        const char* Name;
        TExportKind Value;
        const char* File;
    };
    const Kind kinds[] = {{"cards", TExportKind::NoteCards, "cards.html"},
                          {"summary", TExportKind::Summary, "summary.html"},
                          {"urls", TExportKind::UrlList, "urls.txt"}};
    double times[3] = {};
    qint64 sizes[3] = {};
    for (int k = 0; k < 3; ++k) {
        const QString out = scratch.filePath(QString::fromLatin1(kinds[k].File));
        times[k] = BestOf(runs, [&] { SaveExport(kinds[k].Value, doc, ids, info, out); });
        sizes[k] = QFileInfo(out).size();
        QFile::remove(out);
    }
    std::printf("file %s: %lld notes\n", qPrintable(source), qint64(ids.size()));
    PrintFigure("engine: load", load);
    for (int k = 0; k < 3; ++k) {
        char label[64];
        std::snprintf(label, sizeof label, "export %s (%.0f MB)", kinds[k].Name,
                      double(sizes[k]) / 1e6);
        PrintFigure(label, times[k]);
    }
    std::printf("%-34s %10.1f MB\n", "peak resident", double(PeakResidentBytes()) / 1e6);
    for (int k = 0; k < 3; ++k)
        PrintRatio(kinds[k].Name, times[k] / load);
    return 0;
}
