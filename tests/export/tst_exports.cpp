// The three exports, byte for byte against the format's tables (the expected files come from
// tests/data/export/make_expected.py, written from the tables and not from this code).

#include "app/CommandLine.h"
#include "document/NoteRecord.h"
#include "document/NoteRows.h"
#include "export/ExportLines.h"
#include "export/UrlListExport.h"
#include "storage/uBigIni.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <thread>

namespace {

QString dataFile(const QString& name) {
    return QStringLiteral(JOTWELL_TEST_DATA "/export/") + name;
}

TExportInfo fixedInfo(const QString& documentPath) {
    TExportInfo info;
    info.DocumentPath = documentPath;
    info.UserName = "tester";
    info.ProducedOn = "12/15/2026 9:05:07 PM";
    info.ProductPage = "http://www.corvane.example/software_jotwell.html";
    return info;
}

QByteArray exported(TExportKind kind, TBigIniFile& doc, const QStringList& ids,
                    const TExportInfo& info) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TExportSink sink(buffer);
    WriteExport(kind, doc, ids, info, sink);
    return buffer.data();
}

} // namespace

class TestExports : public QObject {
    Q_OBJECT

private slots:
    void fixtures_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        for (const char* doc : {"notes", "properties"}) {
            const QString name = QString::fromLatin1(doc);
            QTest::newRow(qPrintable(name + QStringLiteral(" cards")))
                << name << int(TExportKind::NoteCards) << name + QStringLiteral(".cards.html");
            QTest::newRow(qPrintable(name + QStringLiteral(" summary")))
                << name << int(TExportKind::Summary) << name + QStringLiteral(".summary.html");
            QTest::newRow(qPrintable(name + QStringLiteral(" urls")))
                << name << int(TExportKind::UrlList) << name + QStringLiteral(".urls.txt");
        }
    }
    // Every note of the fixture in Content order; the file written through SaveExport too.
    void fixtures() {
        QFETCH(QString, document);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const QString path = dataFile(document + QStringLiteral(".Jotwell"));
        TBigIniFile doc(path);
        QStringList ids;
        doc.ReadList(QStringLiteral("Content"), ids, QString());
        const QByteArray want = ReadBytes(dataFile(expected));
        QCOMPARE(exported(TExportKind(kind), doc, ids, fixedInfo(path)), want);

        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        QFile::copy(dataFile(QStringLiteral("notes.Jotwell")), out); // replaced without a word
        SaveExport(TExportKind(kind), doc, ids, fixedInfo(path), out);
        QCOMPARE(ReadBytes(out), want);
        QVERIFY(!doc.Modified());
    }

    // The chosen notes, in the order given; a list of none gives head and foot only.
    void chosenNotesInOrder() {
        const QString path = dataFile(QStringLiteral("notes.Jotwell"));
        TBigIniFile doc(path);
        const QByteArray two = exported(TExportKind::UrlList, doc, {"{E}", "{A}"}, fixedInfo(path));
        QCOMPARE(two, QByteArray(" https://example.net/e \r\nhttps://example.org/a?x=1&y=2\r\n"));
        const QByteArray none = exported(TExportKind::NoteCards, doc, {}, fixedInfo(path));
        QVERIFY(none.endsWith("</PRE></P>\r\n<HR width=30% align=\"center\">\r\n"
                              "<p align=\"center\"><font size=-2>Produced By: <a "
                              "href=\"http://www.corvane.example/software_jotwell.html\" "
                              "target=\"_blank\">Jotwell</a><br>On: 12/15/2026 9:05:07 "
                              "PM</font></p>\r\n</BODY>\r\n</HTML>\r\n"));
    }

    // A listing that cannot be written whole (a full disk) is a failure, not a success: a
    // write larger than the stream's buffer fails at once and leaves nothing to flush.
    void commandLineOutputThatFails() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("many.Jotwell"));
        QByteArray bytes = "[Content]\r\nCount=2000\r\n";
        QByteArray sections;
        for (int i = 1; i <= 2000; ++i) {
            bytes += QByteArray::number(i) + "={N" + QByteArray::number(i) + "}\r\n";
            sections += "[{N" + QByteArray::number(i) + "}]\r\nTitle=a title of some length " +
                        QByteArray::number(i) + "\r\n\r\n";
        }
        WriteBytes(path, bytes + "\r\n" + sections);
        std::FILE* full = std::fopen("/dev/full", "w");
        QVERIFY(full);
        std::FILE* err = std::tmpfile();
        QVERIFY(err);
        QCOMPARE(RunCommandLine({QStringLiteral("list"), path}, full, err), 1);
        std::fclose(full);
        std::rewind(err);
        char said[256] = {};
        QVERIFY(std::fgets(said, sizeof said, err));
        QCOMPARE(QByteArray(said),
                 QByteArray("jotwell: cannot write the output: No space left on device\n"));
        std::fclose(err);
    }

    // The properties' notes are written as the file holds them, like every other value:
    // bytes that are not UTF-8 are not replaced.
    void propertiesNotesAsStored() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("raw.Jotwell"));
        WriteBytes(path, "[Properties]\r\nTitle=T\xE9\r\n\r\n"
                         "[Properties_Notes]\r\nCount=2\r\n1=caf\xE9\r\n2=ok \xC3\xA9\r\n\r\n");
        TBigIniFile doc(path);
        const QByteArray html = exported(TExportKind::Summary, doc, {}, fixedInfo(path));
        QVERIFY2(html.contains("\t\tcaf\xE9<br>\r\n\t\tok \xC3\xA9<br>\r\n"), html.constData());
        QVERIFY(!html.contains("\xEF\xBF\xBD"));
    }

    void pagesSayTheirCharacterSet_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("cards") << int(TExportKind::NoteCards);
        QTest::newRow("summary") << int(TExportKind::Summary);
    }
    // The values go out in UTF-8 as the document holds them, and the page's head says so,
    // once, first thing: a browser shows "Café" and "東京", not what their bytes would be in
    // a character set of its choosing.
    void pagesSayTheirCharacterSet() {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trip.Jotwell"));
        WriteBytes(path, "[Properties]\r\nTitle=Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC\r\n\r\n"
                         "[Content]\r\nCount=1\r\n1={A}\r\n\r\n"
                         "[{A}]\r\nTitle=\xC3\xA9t\xC3\xA9\r\nNoteCount=1\r\n"
                         "NoteLine0=\xE6\x9D\xB1\xE4\xBA\xAC\r\n\r\n");
        TBigIniFile doc(path);
        const QByteArray html =
            exported(TExportKind(kind), doc, {QStringLiteral("{A}")}, fixedInfo(path));
        QVERIFY2(html.startsWith("<HTML>\r\n<HEAD><meta charset=\"utf-8\"><TITLE>Caf\xC3\xA9 "
                                 "\xE6\x9D\xB1\xE4\xBA\xAC</TITLE></HEAD>\r\n<BODY>\r\n"),
                 html.left(200).constData());
        QCOMPARE(html.count("<meta"), 1);
        QVERIFY(html.contains("\xC3\xA9t\xC3\xA9"));
    }

    // A damaged meta count names no more rows than the note has keys for; a count of zero,
    // a negative one or one that does not read gives no block.
    void damagedMetaCounts_data() {
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<int>("rows");
        QTest::newRow("huge") << QByteArray("2000000000") << 2;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("negative") << QByteArray("-3") << 0;
        QTest::newRow("junk") << QByteArray("many") << 0;
        QTest::newRow("hex") << QByteArray("$1") << 1;
    }
    void damagedMetaCounts() {
        QFETCH(QByteArray, count);
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("meta.Jotwell"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[{M}]\r\nTitle=m\r\nMetaCount=" + count +
                "\r\nVarName0=a\r\nVarContents0=b\r\nVarName1=c\r\nVarContents1=d\r\n");
        f.close();
        TBigIniFile doc(path);
        const QByteArray page = exported(TExportKind::NoteCards, doc, {"{M}"}, fixedInfo(path));
        QCOMPARE(page.count("<TD valign=\"top\" align=\"left\"><b>"), rows);
        QCOMPARE(page.contains("<b>Meta Data</b>"), rows > 0);
    }

    // What counts as an address in the URL list.
    void urlListAddresses_data() {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("listed");
        QTest::newRow("missing") << QByteArray() << false << false;
        QTest::newRow("placeholder") << QByteArray("http://") << true << false;
        QTest::newRow("placeholder in capitals") << QByteArray("HTTP://") << true << false;
        QTest::newRow("placeholder mixed") << QByteArray("hTtP://") << true << false;
        QTest::newRow("placeholder and a blank") << QByteArray("http:// ") << true << true;
        QTest::newRow("empty") << QByteArray("") << true << false;
        QTest::newRow("blanks and controls") << QByteArray(" \t\x01 ") << true << false;
        QTest::newRow("address") << QByteArray("ftp://x") << true << true;
    }
    void urlListAddresses() {
        QFETCH(QByteArray, url);
        QFETCH(bool, present);
        QFETCH(bool, listed);
        QCOMPARE(HasExportAddress(url, present), listed);
    }

    // A file that is not a document (text without sections) is refused by every verb: said
    // on standard error with status 1, nothing printed, no output made.
    void commandLineOnAFileThatIsNoDocument_data() {
        QTest::addColumn<QStringList>("verb");
        QTest::newRow("list") << QStringList{QStringLiteral("list")};
        QTest::newRow("cards") << QStringList{QStringLiteral("export"), QStringLiteral("cards")};
        QTest::newRow("summary") << QStringList{QStringLiteral("export"),
                                                QStringLiteral("summary")};
        QTest::newRow("urls") << QStringList{QStringLiteral("export"), QStringLiteral("urls")};
    }
    void commandLineOnAFileThatIsNoDocument() {
        QFETCH(QStringList, verb);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letter.txt"));
        WriteBytes(path, "Dear reader,\nthis is a letter.\n");
        const QString output = dir.filePath(QStringLiteral("out.html"));
        QStringList words = verb << path;
        if (verb.first() == QLatin1String("export"))
            words << output;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        QCOMPARE(RunCommandLine(words, out, err), 1);
        QCOMPARE(std::ftell(out), 0L);
        std::rewind(err);
        char said[256] = {};
        QVERIFY(std::fgets(said, sizeof said, err));
        QCOMPARE(QString::fromUtf8(said),
                 QStringLiteral("jotwell: \u201Cletter.txt\u201D is not a Jotwell document\n"));
        std::fclose(out);
        std::fclose(err);
        QVERIFY(!QFile::exists(output));
    }

    // The document itself, under its name or through a link, is never an export's output; a
    // FIFO named as the output is written into, and stays a FIFO.
    void outputsThatAreNotFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.Jotwell"));
        QVERIFY(QFile::copy(dataFile(QStringLiteral("notes.Jotwell")), path));
        const QByteArray before = ReadBytes(path);
        const QString link = dir.filePath(QStringLiteral("cards.html"));
        QVERIFY(QFile::link(path, link));
        for (const QString& out : {path, link}) {
            std::FILE* err = std::tmpfile();
            QCOMPARE(RunCommandLine({QStringLiteral("export"), QStringLiteral("cards"), path, out},
                                    stdout, err),
                     1);
            std::rewind(err);
            char said[512] = {};
            QVERIFY(std::fgets(said, sizeof said, err));
            QVERIFY2(QByteArray(said).contains("that is the document itself"), said);
            std::fclose(err);
            QCOMPARE(ReadBytes(path), before);
            QVERIFY(QFileInfo(link).isSymLink());
        }
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QByteArray received;
        std::thread reader([&] {
            QFile in(fifo);
            if (in.open(QIODevice::ReadOnly))
                received = in.readAll();
        });
        TBigIniFile doc(path);
        SaveExport(TExportKind::UrlList, doc, {QStringLiteral("{A}")}, fixedInfo(path), fifo);
        reader.join();
        QVERIFY(received.contains("http"));
        QCOMPARE(received,
                 exported(TExportKind::UrlList, doc, {QStringLiteral("{A}")}, fixedInfo(path)));
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    }

    // One tag rule for the tag pane and the command line: blanks and control characters off
    // both ends, letters a to z raised, empty pieces and repeats as the pane counts them; the
    // command line finds a note by any of its pieces, in any case.
    void oneTagRule_data() {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("blanks and case") << " work ,Home\t" << QStringList{"WORK", "HOME"};
        QTest::newRow("empty pieces") << "a, ,b," << QStringList{"A", "", "B"};
        QTest::newRow("leading comma") << ",a" << QStringList{"", "A"};
        QTest::newRow("repeats") << "Work,work" << QStringList{"WORK", "WORK"};
        QTest::newRow("letters beyond a to z stay") << "caf\u00e9" << QStringList{"CAF\u00e9"};
        QTest::newRow("nothing") << "" << QStringList{};
    }
    void oneTagRule() {
        QFETCH(QString, tags);
        QFETCH(QStringList, pieces);
        QCOMPARE(TagPieces(tags), pieces);
        QStringList counted;
        for (const TTagCount& tag : CountTagTexts({{tags, 1}}))
            counted << tag.Tag;
        pieces.removeDuplicates();
        QCOMPARE(counted, pieces);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tags.Jotwell"));
        WriteBytes(path, "[Content]\r\nCount=1\r\n1={A}\r\n\r\n[{A}]\r\nTitle=t\r\n"
                         "URL=https://example.org/x\r\nTags=" +
                             tags.toUtf8() + "\r\n\r\n");
        const QString out = dir.filePath(QStringLiteral("urls.txt"));
        for (const QString& asked : pieces + QStringList{QStringLiteral("other")}) {
            if (asked.isEmpty())
                continue;
            QCOMPARE(RunCommandLine({QStringLiteral("export"), QStringLiteral("urls"), path, out,
                                     QStringLiteral("--tag"), asked.toLower() + QLatin1Char(' ')},
                                    stdout, stderr),
                     0);
            QVERIFY2(ReadBytes(out).contains("example.org") == pieces.contains(asked),
                     qPrintable(asked));
        }
    }

    // An output that cannot be written: the message names it and the system's reason.
    void unwritableOutput() {
        const QString path = dataFile(QStringLiteral("notes.Jotwell"));
        TBigIniFile doc(path);
        const QString out = QStringLiteral("/nonexistent-folder/out.html");
        try {
            SaveExport(TExportKind::Summary, doc, {}, fixedInfo(path), out);
            QFAIL("no error");
        } catch (const EInOutError& e) {
            QVERIFY2(e.Message().contains(out), qPrintable(e.Message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestExports)
#include "tst_exports.moc"
