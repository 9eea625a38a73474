// Update-definition files from the notes of a document: the written bytes against fixtures
// laid out by hand (tests/data/udf/make_udf.py), reading them back for an import, and the
// export settings a document keeps.

#include "document/UpdateDefinition.h"
#include "storage/Errors.h"
#include "storage/uBigIni.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

namespace {

const QString Data = QStringLiteral(JOTWELL_TEST_DATA "/udf/");

TUDFHeader fixtureHeader() {
    return {QStringLiteral("1.2.3.4"), QStringLiteral("/opt/app/app.exe"),
            QStringLiteral("https://example.org/app.zip"),
            QStringLiteral("https://example.org/app"), QStringLiteral("12/15/2026 9:05:07 PM")};
}

const QStringList Ids{QStringLiteral("{F}"), QStringLiteral("{G}"), QStringLiteral("{H}")};

} // namespace

class TestUpdateDefinition : public QObject {
    Q_OBJECT

private slots:
    // The whole file: header section, release notes (header lines, their "=" line, two empty
    // items, each note's block with its body trimmed as a whole and the "=" line counted in
    // bytes), MOTD with no items; an existing file is replaced by exactly these bytes.
    void writtenFile_data() {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("two lines")
            << QStringList{QStringLiteral("Release 2"), QStringLiteral("Changes:")}
            << "two-line-header.corvaneUDF";
        QTest::newRow("empty") << QStringList() << "empty-header.corvaneUDF";
    }
    void writtenFile() {
        QFETCH(QStringList, header);
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        const QString docPath = dir.filePath(QStringLiteral("release.Jotwell"));
        QVERIFY(QFile::copy(Data + QStringLiteral("release.Jotwell"), docPath));
        TBigIniFile doc(docPath);
        const QString target = dir.filePath(QStringLiteral("out.corvaneUDF"));
        WriteBytes(target, "[Old]\r\nKeep=no\r\n[ReleaseNotes]\r\nCount=40\r\n");
        SaveUDF(target, fixtureHeader(), ReleaseNotes(doc, header, Ids));
        QCOMPARE(ReadBytes(target), ReadBytes(Data + fixture));
        QVERIFY(!doc.Modified()); // reading the notes changes nothing
    }

    // Only an identical text is the same version: no reading as numbers.
    void versionsCompareAsTexts_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("published");
        QTest::addColumn<bool>("differ");
        QTest::newRow("same") << "1.2.0.0"
                              << "1.2.0.0" << false;
        QTest::newRow("leading zero") << "1.2.0.0"
                                      << "1.02.0.0" << true;
        QTest::newRow("newer") << "1.2.0.0"
                               << "1.2.0.1" << true;
        QTest::newRow("blank around") << "1.2.0.0"
                                      << " 1.2.0.0" << true;
        QTest::newRow("not numbers") << "beta"
                                     << "beta" << false;
    }
    void versionsCompareAsTexts() {
        QFETCH(QString, current);
        QFETCH(QString, published);
        QFETCH(bool, differ);
        QCOMPARE(VersionsDiffer(current, published), differ);
    }

    void underlinesCountBytes() {
        QCOMPARE(UnderlineFor(QStringLiteral("Fix")), QStringLiteral("==="));
        QCOMPARE(UnderlineFor(QStringLiteral("\u00c4\u20ac")), QStringLiteral("=====")); // 2 + 3
        QCOMPARE(UnderlineFor(QString()), QString());
        // The longest header line sets the length; tabs count after their expansion.
        const QStringList head =
            ReleaseNotesHead({QStringLiteral("ab"), ExpandHeaderTabs(QStringLiteral("\tx")),
                              QStringLiteral("\u00e9")});
        QCOMPARE(head, (QStringList{QStringLiteral("ab"), QStringLiteral("    x"),
                                    QStringLiteral("\u00e9"), QStringLiteral("====="), QString(),
                                    QString()}));
    }

    void writeFailureLeavesNothing() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("missing/out.corvaneUDF"));
        QVERIFY_THROWS_EXCEPTION(EInOutError, SaveUDF(target, fixtureHeader(), {}));
        QVERIFY(!QFile::exists(target));
    }

    // An import reads the header fields and the header text up to the first item holding a
    // "=": the "=" line of an exported file, or a header line that holds one itself.
    void import() {
        const TUDFContents udf = ReadUDF(Data + QStringLiteral("two-line-header.corvaneUDF"));
        QCOMPARE(udf.Header.Version, QStringLiteral("1.2.3.4"));
        QCOMPARE(udf.Header.EXEFilename, QStringLiteral("/opt/app/app.exe"));
        QCOMPARE(udf.Header.URL, QStringLiteral("https://example.org/app.zip"));
        QCOMPARE(udf.Header.AppURL, QStringLiteral("https://example.org/app"));
        QCOMPARE(udf.ReleaseNotes.size(), 22);
        QCOMPARE(ImportedHeader(udf.ReleaseNotes), QStringLiteral("Release 2\nChanges:"));
        QCOMPARE(ImportedHeader({QStringLiteral("  A"), QString(), QStringLiteral("x = y"),
                                 QStringLiteral("B"), QStringLiteral("=")}),
                 QStringLiteral("A"));

        QTemporaryDir dir;
        const QString bare = dir.filePath(QStringLiteral("bare.corvaneUDF"));
        WriteBytes(bare, "[Other]\r\nx=1\r\n");
        const TUDFContents empty = ReadUDF(bare, QStringLiteral("1.0.0.0"));
        QCOMPARE(empty.Header.Version, QStringLiteral("1.0.0.0"));
        QVERIFY(empty.Header.URL.isEmpty());
        QVERIFY(empty.ReleaseNotes.isEmpty());
    }

    // A document without export settings offers the maker's host; what is written reads back.
    void documentSettings() {
        QTemporaryDir dir;
        TBigIniFile doc(dir.filePath(QStringLiteral("d.Jotwell")));
        TUDFSettings s = ReadUDFSettings(doc);
        QCOMPARE(s.DownloadURL, QStringLiteral("http://www.corvane.example"));
        QCOMPARE(s.InfoURL, s.DownloadURL);
        QVERIFY(s.UDFFilename.isEmpty() && s.Header.isEmpty() && s.Contents.isEmpty());

        s.UDFFilename = QStringLiteral("/tmp/a.corvaneUDF");
        s.DownloadURL = QString();
        s.Version = QStringLiteral("2.0.0.1");
        WriteUDFFields(doc, s);
        WriteUDFHeader(doc, {QStringLiteral("Line 1"), QString()});
        WriteUDFContents(doc, {QStringLiteral("{B}"), QStringLiteral("{A}")});
        const TUDFSettings back = ReadUDFSettings(doc);
        QCOMPARE(back.UDFFilename, s.UDFFilename);
        QCOMPARE(back.DownloadURL, QString()); // stored empty stays empty
        QCOMPARE(back.Version, s.Version);
        QCOMPARE(back.Header, (QStringList{QStringLiteral("Line 1"), QString()}));
        QCOMPARE(back.Contents, (QStringList{QStringLiteral("{B}"), QStringLiteral("{A}")}));
    }
};

QTEST_GUILESS_MAIN(TestUpdateDefinition)
#include "tst_updatedefinition.moc"
