// Sections erased from a loaded file, one by one or many at once: the rest stays as it was
// read, lookups find what is left, and the saves that follow write exactly that.

#include "storage/uBigIni.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QStringList sections(TBigIniFile& ini) {
    QStringList list;
    ini.ReadSections(list);
    return list;
}

} // namespace

class TestIniErase : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("doc.Jotwell")); }

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup() {
        QDir dir(m_dir.path());
        for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(f);
    }

    // Sections erased here and there among loaded ones: the rest is written as it was read,
    // across writes larger than the engine's buffer.
    void erasedAmongLoadedSections() {
        QByteArray loaded, expected;
        for (int i = 0; i < 3000; ++i) {
            const QByteArray section = "[N" + QByteArray::number(i) + "]\r\nBody=" +
                                       QByteArray(400 + i % 300, char('a' + i % 26)) + "\r\n\r\n";
            loaded += section;
            if (i % 10 != 3)
                expected += section;
        }
        WriteBytes(path(), loaded);
        TBigIniFile ini(path());
        QVERIFY(loaded.size() > 2 * ini.BufferSize());
        for (int i = 3; i < 3000; i += 10)
            ini.EraseSection(QStringLiteral("N%1").arg(i));
        ini.UpdateFile();
        QCOMPARE(ReadBytes(path()), expected);
    }

    // Erasing a list of sections at once: names in any case, named twice or missing, and so
    // many that the section list is compacted while they go.
    void eraseSectionsAtOnce_data() {
        QTest::addColumn<int>("every"); // every such section goes
        QTest::addColumn<bool>("twice");
        QTest::newRow("a tenth") << 10 << false;
        QTest::newRow("a tenth, each named twice") << 10 << true;
        QTest::newRow("all but every fourth") << -4 << false;
        QTest::newRow("all but every fourth, twice") << -4 << true;
    }
    void eraseSectionsAtOnce() {
        QFETCH(int, every);
        QFETCH(bool, twice);
        const int n = 20000;
        const auto goes = [&](int i) {
            return every > 0 ? i % every == 3 : i % -every != 0;
        };
        QByteArray loaded, expected;
        QStringList names;
        for (int i = 0; i < n; ++i) {
            const QByteArray section = "[N" + QByteArray::number(i) +
                                       "]\r\nBody=" + QByteArray::number(i * 7) +
                                       "\r\nPad=" + QByteArray(400 + i % 50, 'p') + "\r\n\r\n";
            loaded += section;
            if (!goes(i))
                expected += section;
            else
                names << (i % 2 ? QStringLiteral("n%1") : QStringLiteral("N%1")).arg(i)
                      << QStringLiteral("Form_N%1").arg(i); // no such section
        }
        if (twice)
            names += names;
        WriteBytes(path(), loaded);
        TBigIniFile ini(path());
        ini.EraseSections(names);
        QVERIFY(ini.Modified());
        for (int i = 0; i < n; i += 997)
            QCOMPARE(ini.ReadInteger(QStringLiteral("N%1").arg(i), QStringLiteral("Body"), -1),
                     goes(i) ? -1 : i * 7);
        // A line far longer than what the save puts together at a time.
        const QString longValue(300000, QLatin1Char('x'));
        ini.WriteString(QStringLiteral("Long"), QStringLiteral("v"), longValue);
        ini.UpdateFile();
        QCOMPARE(ReadBytes(path()), expected + "[Long]\r\nv=" + longValue.toLatin1() + "\r\n\r\n");
        // Written in batches hashed apart meanwhile: the hash is the file's. Its times set
        // again (to what they are) leave only the bytes to tell.
        QVERIFY(expected.size() > (2 << 20));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &st), 0);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), times, 0), 0);
        QCOMPARE(ini.DiskChange(), TDiskChange::None);
    }

    // Erasing many sections one after another keeps order, lookups and the written form.
    void manyErasedSections() {
        TBigIniFile ini(path());
        for (int i = 0; i < 300; ++i)
            ini.WriteInteger(QStringLiteral("S%1").arg(i), QStringLiteral("n"), i);
        for (int i = 0; i < 300; ++i)
            if (i % 3 != 0)
                ini.EraseSection(QStringLiteral("s%1").arg(i));
        QStringList expected;
        QByteArray file;
        for (int i = 0; i < 300; i += 3) {
            expected << QStringLiteral("S%1").arg(i);
            file += "[S" + QByteArray::number(i) + "]\r\nn=" + QByteArray::number(i) + "\r\n\r\n";
            QCOMPARE(ini.ReadInteger(QStringLiteral("S%1").arg(i), QStringLiteral("n"), -1), i);
            QCOMPARE(ini.ReadInteger(QStringLiteral("S%1").arg(i + 1), QStringLiteral("n"), -1),
                     -1);
        }
        QCOMPARE(ini.SectionIndex("S90"), 30);
        QCOMPARE(sections(ini), expected);
        ini.WriteInteger(QStringLiteral("S1"), QStringLiteral("n"), 1); // back, at the end
        expected << QStringLiteral("S1");
        file += "[S1]\r\nn=1\r\n\r\n";
        QCOMPARE(sections(ini), expected);
        ini.UpdateFile();
        QCOMPARE(ReadBytes(path()), file);
    }
};

QTEST_GUILESS_MAIN(TestIniErase)
#include "tst_inierase.moc"
