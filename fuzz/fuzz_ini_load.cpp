// Loads arbitrary bytes, writes them back, loads them again: both loads must hold the same
// sections with the same lines, and a second write-back must give the same bytes.

#include "storage/uBigIni.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Content = std::vector<std::pair<QByteArray, std::vector<QByteArray>>>;

// The sections that are written back (those with lines), byte for byte.
Content snapshot(TBigIniFile& ini) {
    Content content;
    for (qsizetype i = 0; i < ini.SectionCount(); ++i) {
        const std::vector<QByteArrayView> views = ini.SectionLines(i);
        if (views.empty())
            continue;
        std::vector<QByteArray> lines;
        for (const QByteArrayView line : views)
            lines.push_back(line.toByteArray());
        content.emplace_back(ini.SectionName(i).toByteArray(), std::move(lines));
    }
    return content;
}

// Sets Modified without changing the content: add a key that is not there, delete it again.
void touch(TBigIniFile& ini) {
    QStringList names;
    ini.ReadSections(names);
    const QString section = names.isEmpty() ? QStringLiteral("fuzz") : names.first();
    const QString missing = QStringLiteral("\x01");
    QString key = QStringLiteral("fuzz");
    while (ini.ReadString(section, key, missing) != missing)
        key += QLatin1Char('_');
    ini.WriteString(section, key, QStringLiteral("1"));
    ini.DeleteKey(section, key);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // On tmpfs where there is one: every write-back ends with fsync.
    static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm"))
                                 ? QStringLiteral("/dev/shm/jotwell-fuzz-XXXXXX")
                                 : QString());
    const QString first = dir.filePath(QStringLiteral("first.ini"));
    const QString second = dir.filePath(QStringLiteral("second.ini"));
    {
        QFile f(first);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QFile::remove(second);

    Content loaded;
    {
        TBigIniFile ini(first);
        loaded = snapshot(ini);
        // The list readers must cope with whatever counts the file claims.
        QStringList names, items;
        ini.ReadSections(names);
        for (const QString& name : names.mid(0, 2)) {
            ini.ReadList(name, items, QString());
            ReadMultiLine(&ini, name, QStringLiteral("Note"), &items);
        }
        touch(ini);
        ini.UpdateFile();
    }
    const QByteArray written = readAll(first);
    {
        QFile::copy(first, second);
        TBigIniFile again(second);
        if (snapshot(again) != loaded)
            std::abort();
        touch(again);
        again.UpdateFile();
    }
    if (readAll(second) != written)
        std::abort();
    return 0;
}
