// The version of an executable: a PE file made by tests/data/pe/make_pe.py with a known
// version, files that are no PE file, and the same file damaged in every way that matters.

#include "document/ExeVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Fixture = QStringLiteral(JOTWELL_TEST_DATA "/pe/version-1.2.3.4.exe");

QByteArray fixture() {
    QFile f(Fixture);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

} // namespace

class TestExeVersion : public QObject {
    Q_OBJECT

private slots:
    void files() {
        QCOMPARE(ExeFileVersion(fixture()), QStringLiteral("1.2.3.4"));
        QCOMPARE(ExeFileVersionOf(Fixture), QStringLiteral("1.2.3.4"));
        QCOMPARE(ExeFileVersionOf(QStringLiteral("/nonexistent/app.exe")),
                 QStringLiteral("1.0.0.0"));
        // A Linux program (this test, an ELF file) has no version resource.
        QCOMPARE(ExeFileVersionOf(QCoreApplication::applicationFilePath()),
                 QStringLiteral("0.0.0.0"));
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty.exe"));
        QFile(empty).open(QIODevice::WriteOnly);
        QCOMPARE(ExeFileVersionOf(empty), QStringLiteral("0.0.0.0"));
        QCOMPARE(ExeFileVersion("MZ"), QStringLiteral("0.0.0.0"));
    }

    // Every prefix of the file: no read beyond it, and the version only once the fixed
    // block is there whole.
    void truncated() {
        const QByteArray bytes = fixture();
        const qsizetype signature = bytes.indexOf(QByteArray::fromHex("bd04effe"));
        QVERIFY(signature > 0);
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            const QString version = ExeFileVersion(QByteArrayView(bytes.constData(), n));
            QCOMPARE(version,
                     n >= signature + 52 ? QStringLiteral("1.2.3.4") : QStringLiteral("0.0.0.0"));
        }
    }

    // Offsets and counts that point anywhere: "0.0.0.0", never a crash or a hang.
    void hostile_data() {
        QTest::addColumn<qsizetype>("at");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("version");
        QTest::newRow("PE header far away")
            << qsizetype(0x3C) << quint32(0xFFFFFFF0) << QStringLiteral("0.0.0.0");
        QTest::newRow("PE header inside the DOS header")
            << qsizetype(0x3C) << quint32(2) << QStringLiteral("0.0.0.0");
        QTest::newRow("no data directories")
            << qsizetype(0x40 + 24 + 92) << quint32(0) << QStringLiteral("0.0.0.0");
        QTest::newRow("resource RVA outside every section")
            << qsizetype(0x40 + 24 + 96 + 16) << quint32(0x7FFFFFF0) << QStringLiteral("0.0.0.0");
        QTest::newRow("section stored beyond the file")
            << qsizetype(0x40 + 24 + 224 + 20) << quint32(0xFFFFFF00) << QStringLiteral("0.0.0.0");
        QTest::newRow("section of no size")
            << qsizetype(0x40 + 24 + 224 + 16) << quint32(0) << QStringLiteral("0.0.0.0");
        QTest::newRow("type entry pointing at itself")
            << qsizetype(0x200 + 20) << quint32(0x80000000) << QStringLiteral("0.0.0.0");
        QTest::newRow("language level a subdirectory again")
            << qsizetype(0x200 + 68) << quint32(0x80000000) << QStringLiteral("0.0.0.0");
        // The version entry is still the first one: found, and no read beyond the file.
        QTest::newRow("entry count huge")
            << qsizetype(0x200 + 12) << quint32(0xFFFFFFFF) << QStringLiteral("1.2.3.4");
        QTest::newRow("data RVA beyond the section")
            << qsizetype(0x200 + 72) << quint32(0x1000 + 0x1FFF0) << QStringLiteral("0.0.0.0");
        QTest::newRow("data size huge")
            << qsizetype(0x200 + 76) << quint32(0xFFFFFFFF)
            << QStringLiteral("1.2.3.4"); // cut at the file's end: the block is still whole
        QTest::newRow("no signature")
            << qsizetype(0x280) << quint32(0x12345678) << QStringLiteral("0.0.0.0");
    }
    void hostile() {
        QFETCH(qsizetype, at);
        QFETCH(quint32, value);
        QFETCH(QString, version);
        QByteArray bytes = fixture();
        put32(bytes, at, value);
        QCOMPARE(ExeFileVersion(bytes), version);
    }
};

QTEST_GUILESS_MAIN(TestExeVersion)
#include "tst_exeversion.moc"
