// Measures the INI engine on one document against the floors of plain file I/O, in one run:
//   bench_ini FILE
// It prints each figure and ends with six "ratio NAME X" lines for scripts.

#include "BenchFloors.h"

#include "document/WholeDocument.h"
#include "storage/uBigIni.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Floor (a): read the whole file and split it into lines.
qsizetype readAndSplit(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    const QByteArray data = file.readAll();
    std::vector<QByteArrayView> lines;
    const char* p = data.constData();
    const char* end = p + data.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = nl ? nl : end;
        const char* last = stop > p && stop[-1] == '\r' ? stop - 1 : stop;
        if (last > p)
            lines.emplace_back(p, last - p);
        p = stop + 1;
    }
    return qsizetype(lines.size());
}

const QStringList FieldKeys = {
    QStringLiteral("Title"),        QStringLiteral("Subject"),     QStringLiteral("Category"),
    QStringLiteral("SubCategory"),  QStringLiteral("Tags"),        QStringLiteral("URL"),
    QStringLiteral("CreatedDate"),  QStringLiteral("CreatedTime"), QStringLiteral("ModifiedDate"),
    QStringLiteral("ModifiedTime"), QStringLiteral("Fore"),        QStringLiteral("Back"),
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_ini FILE\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const qint64 fileSize = QFileInfo(source).size();
    QTemporaryDir scratch(QFileInfo(source).absolutePath() + QStringLiteral("/bench-XXXXXX"));
    const QString work = scratch.filePath(QStringLiteral("work.Jotwell"));
    const QString floorCopy = scratch.filePath(QStringLiteral("floor.Jotwell"));
    const int runs = 3;

    // Floors first, so their buffers are gone before the engine is measured.
    qsizetype lineCount = 0;
    const double floorLoad = BestOf(runs, [&] { lineCount = readAndSplit(source); });
    const double floorIndex = BestOf(runs, [&] { (void)ReadAndIndex(source); });
    double floorSave = 0;
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(source));
        const QByteArray bytes = in.readAll();
        WriteAndSync(work, bytes);
        floorSave = BestOf(runs, [&] { WriteAndSync(floorCopy, bytes); });
    }
    QFile::remove(floorCopy);

    // The memory figure is the peak of the engine's own work: load, access and save.
    if (!ResetPeakResident())
        qFatal("cannot reset the peak resident memory (/proc/self/clear_refs)");
    const long before = ResidentBytes();

    // (a) Load.
    const double load = BestOf(runs, [&] { TBigIniFile probe(work); });
    TBigIniFile ini(work);

    // (b) Start-up access: the Content list, then the fields of every note in list order.
    QStringList content;
    qsizetype touched = 0;
    const double access = BestOf(runs, [&] {
        content.clear();
        ini.ReadList(QStringLiteral("Content"), content, QString());
        for (const QString& id : content)
            for (const QString& key : FieldKeys)
                touched += ini.ReadString(id, key, QString()).size();
    });

    // (c) + (d) The list written back in another order, then the file.
    std::mt19937 random(7);
    double save = 1e300;
    for (int i = 0; i < runs; ++i) {
        std::shuffle(content.begin(), content.end(), random);
        save = std::min(save, BestOf(1, [&] {
                            ini.WriteList(QStringLiteral("Content"), content);
                            ini.UpdateFile();
                        }));
    }
    // (e) The check every write makes first: right after the program's own write the bytes
    // are read and hashed (a change within the time granularity would not show otherwise);
    // once the file has settled, its status alone tells.
    const double checkFresh = BestOf(runs, [&] { (void)ini.DiskChange(); });
    QThread::msleep(TBigIniFile::TimeGranularityNs / 1'000'000 + 100);
    (void)ini.DiskChange();
    const double checkSettled = BestOf(runs, [&] { (void)ini.DiskChange(); });
    const long peak = PeakResidentSinceReset();

    // (g) What reading a changed file in adds to its load: the check that it is whole (every
    // listed note has its section, the file ends its last section).
    bool whole = false;
    double wholeCheck = 0;
    {
        TBigIniFile fresh(work);
        wholeCheck = BestOf(runs, [&] { whole = IsWholeDocument(fresh); });
    }
    if (!whole)
        qFatal("%s is not a whole document", qPrintable(work));

    // (f) What any engine must do for the access, measured on its own: decode the values of
    // the 12 fields of every note, in list order, from bytes already found.
    std::vector<QByteArrayView> values;
    values.reserve(size_t(content.size() * FieldKeys.size()));
    for (const QString& id : content) {
        const QByteArray section = id.toUtf8();
        for (const QString& key : FieldKeys) {
            QByteArrayView value;
            ini.ReadBytes(section, key.toUtf8(), value);
            values.push_back(value);
        }
    }
    qsizetype decoded = 0;
    const double floorDecode = BestOf(runs, [&] {
        for (const QByteArrayView value : values)
            decoded += QString::fromUtf8(value).size();
    });

    std::printf("file %s: %lld bytes, %lld lines, %lld notes (%lld characters read)\n",
                qPrintable(source), qint64(fileSize), qint64(lineCount), qint64(content.size()),
                qint64(touched));
    PrintFigure("floor: read + split", floorLoad);
    PrintFigure("floor: read + index", floorIndex);
    PrintFigure("engine: load", load);
    PrintFigure("engine: ReadList + 12 fields/note", access);
    PrintFigure("floor: decode the values read", floorDecode);
    PrintFigure("floor: write + fsync", floorSave);
    PrintFigure("engine: WriteList + UpdateFile", save);
    PrintFigure("engine: change check, just written", checkFresh);
    PrintFigure("engine: change check, settled", checkSettled);
    PrintFigure("engine: whole-document check", wholeCheck);
    std::printf("%-34s %10.1f MB\n", "resident before the load", double(before) / 1e6);
    std::printf("%-34s %10.1f MB\n", "peak resident, load to save", double(peak) / 1e6);
    PrintRatio("load", load / floorLoad);
    PrintRatio("load_hw", load / floorIndex);
    PrintRatio("access", access / load);
    PrintRatio("access_decode", access / floorDecode);
    PrintRatio("save", save / floorSave);
    PrintRatio("memory", double(peak - before) / double(fileSize));
    PrintRatio("whole_check", wholeCheck / load);
    return 0;
}
