// Clipping web pages through the real editor, against a small HTTP server on 127.0.0.1
// that this test runs: the messages, the question, the body, the remark, the encodings, a
// failed download's warning, a cancelled one, and the temporary file, which is gone
// afterwards. Then AutoClip through an add from the clipboard. What a download says of each
// hostile server is tests/net/tst_download.cpp.

#include "dialogs/Download.h"
#include "dialogs/uAsk.h"
#include "dialogs/uWarning.h"
#include "document/AppFolders.h"
#include "document/RegionalFormats.h"
#include "editing/WebClip.h"
#include "editing/uDLGEditor.h"
#include "shell/uMain.h"
#include "support/AskAnswers.h"
#include "support/LocalServer.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

namespace {

QDateTime fixedClock() {
    return QDateTime(QDate(2026, 12, 15), QTime(21, 5, 7));
}

const QByteArray Page =
    "<html><head><title>T</title><style>\r\nbody { color: red }\r\n</style>"
    "<SCRIPT type=\"text/javascript\">if (a < b) go();</SCRIPT></head>\r\n"
    "<body>\r\n  <h1>Clipped <b>page</b></h1>\r\n<p>Less: &lt; and more</p>\r\n\r\n\r\n\r\n"
    "<p>after three blank lines</p>\r\n</body></html>\r\n";
// The page's text as the clip takes it: only the tags go; and as readable text.
const QString PageBody =
    QStringLiteral("T\n\nClipped page\nLess: &lt; and more\n\nafter three blank lines");
const QString ReadablePageBody =
    QStringLiteral("T\n\nClipped page\n\nLess: < and more\n\nafter three blank lines");

// Answers each GET by its path; a stalled answer sends its head and then nothing.
class TPageServer : public TLocalServer {
public:
    TPageServer() { Answer = answer; }

private:
    static void answer(QTcpSocket* s, const QByteArray& path) {
        const QByteArray length = "Content-Length: ";
        if (path == "/page")
            Send(s, "200 OK",
                 "Content-Type: text/html\r\n" + length + QByteArray::number(Page.size()) + "\r\n",
                 Page);
        else if (path == "/moved")
            Send(s, "302 Found", "Location: /page\r\nContent-Length: 0\r\n", "");
        else if (path == "/latin1")
            Send(s, "200 OK", "Content-Type: text/html; charset=ISO-8859-1\r\n", "<p>caf\xe9</p>");
        else if (path == "/meta")
            Send(s, "200 OK", "Content-Type: text/html\r\n",
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                 "<p>\x80 5</p>");
        else if (path == "/plain")
            Send(s, "200 OK", "Content-Type: text/plain\r\n", "line one\r\n\r\n\r\nline two");
        else if (path == "/empty")
            Send(s, "200 OK", "Content-Type: text/html\r\nContent-Length: 0\r\n", "");
        else if (path == "/stall")
            Send(s, "200 OK", "Content-Type: text/html\r\n", "<p>partial", false);
        else
            Send(s, "404 Not Found", "Content-Length: 9\r\n", "not found");
    }
};

} // namespace

class TestWebClip : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QTemporaryDir m_temp;
    TPageServer m_server;

    QStringList tempFiles() const { return QDir(m_temp.path()).entryList(QDir::Files); }

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        SetClockForTesting(&fixedClock);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        QVERIFY(m_server.isListening());
        SetDownloadLimitsForTesting({700, 1000});
    }
    void init() { m_home = UseFreshHome(); }

    // The clip button: each page and failure, the warning it gives, whether it asks, and
    // the body and remark afterwards (answering Yes). A download that fails asks nothing and
    // leaves the note as it was; a page without text is asked about as any other. Rows whose
    // name ends in "readable" clip with "Clip pages as readable text" ticked.
    void clip_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("warningTitle");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("body");
        const QString none;
        QTest::newRow("page") << m_server.Url("/page") << none << none << true << PageBody;
        QTest::newRow("page, readable")
            << m_server.Url("/page") << none << none << true << ReadablePageBody;
        QTest::newRow("scheme in capitals")
            << m_server.Url("/page").replace(QLatin1String("http"), QLatin1String("HTTP")) << none
            << none << true << PageBody;
        QTest::newRow("redirect") << m_server.Url("/moved") << none << none << true << PageBody;
        QTest::newRow("plain text, three blank lines")
            << m_server.Url("/plain") << none << none << true << "line one\n\nline two";
        QTest::newRow("charset of the answer")
            << m_server.Url("/latin1") << none << none << true << QStringLiteral("caf\u00e9");
        QTest::newRow("charset of the page")
            << m_server.Url("/meta") << none << none << true << QStringLiteral("\u20ac 5");
        QTest::newRow("404") << m_server.Url("/missing") << "Download Error!"
                             << "Not Found" << false << "kept";
        QTest::newRow("nothing received") << m_server.Url("/empty") << none << none << true << "";
        QTest::newRow("nothing received, readable")
            << m_server.Url("/empty") << none << none << true << "";
        QTest::newRow("placeholder") << "hTTp://"
                                     << "Jotwell"
                                     << "Cannot clip empty URL!" << false << "kept";
        QTest::newRow("blank") << "   "
                               << "Jotwell"
                               << "Cannot clip empty URL!" << false << "kept";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x"
                             << "Jotwell"
                             << "Can only download from HTTP(s)!" << false << "kept";
    }
    void clip() {
        QFETCH(QString, url);
        QFETCH(QString, warningTitle);
        QFETCH(QString, warning);
        QFETCH(bool, asks);
        QFETCH(QString, body);
        TfrmDLGEditor editor;
        TConveniences conveniences;
        conveniences.ReadableClips =
            QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("readable"));
        editor.SetConveniences(conveniences);
        NoteRecord note;
        note.Title = QStringLiteral("title");
        note.Note = {QStringLiteral("kept")};
        note.URL = url;
        editor.PresetNote(note);
        ModalDriver driver;
        QString shownTitle, shown, question;
        if (!warning.isEmpty())
            driver.Answer("TfrmDLGWarning", QString(), [&](QWidget* w) {
                shownTitle = w->windowTitle();
                shown = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
                w->close();
            });
        if (asks)
            AnswerAsk(driver, mrYes, &question);
        driver.Forbid();
        const int closedBefore = m_server.Closed;
        const int requestsBefore = m_server.Requests;
        editor.btnClipToNotes->click();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(shownTitle, warningTitle);
        QVERIFY2(shown.contains(warning), qPrintable(shown));
        // A failure says why, and its connection is closed, not read on (also while the server
        // sends header lines without end).
        QVERIFY2(!shown.trimmed().endsWith(QLatin1Char(':')), qPrintable(shown));
        if (url.startsWith(m_server.Url("/")))
            QTRY_COMPARE_WITH_TIMEOUT(m_server.Closed - closedBefore,
                                      m_server.Requests - requestsBefore, 2000);
        if (asks)
            QCOMPARE(question,
                     QStringLiteral("This will overwrite note's contents, okay to continue?"));
        QCOMPARE(editor.BodyLines().join(QLatin1Char('\n')), body);
        QCOMPARE(editor.FieldText(editor.txtRemarks),
                 asks ? QStringLiteral("Note Clipped from [") + url +
                            QStringLiteral("] on (12/15/2026 9:05:07 PM)")
                      : QString());
        QCOMPARE(editor.FieldText(editor.txtTitle), QStringLiteral("title"));
        QCOMPARE(editor.FieldText(editor.txtURL), url);
        QCOMPARE(tempFiles(), QStringList());
    }

    // A page's text as body lines: every kind of line break, blanks and control characters
    // trimmed, runs of empty lines made one, none at either end; and a large page of short
    // lines whole.
    void clipLines_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("readable");
        QTest::newRow("breaks") << QByteArray("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"}
                                << QStringList{"a", "b", "c", "d"};
        QTest::newRow("blank runs and ends")
            << QByteArray("\r\n \t\r\n<p> a </p>\r\n\r\n\x01\r\n\n b\n\n\n")
            << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
        QTest::newRow("tags across lines") << QByteArray("x<b\r\nclass=y>z\r\n<i>w")
                                           << QStringList{"xz", "w"} << QStringList{"xz", "w"};
        QTest::newRow("nothing") << QByteArray(" \r\n<p></p>") << QStringList{} << QStringList{};
        QTest::newRow("list items and references")
            << QByteArray("<ul><li>First &amp; best</li><li>Second&nbsp;item</li></ul>")
            << QStringList{"First &amp; bestSecond&nbsp;item"}
            << QStringList{"First & best", "Second\u00a0item"};
    }
    void clipLines() {
        QFETCH(QByteArray, page);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, readable);
        QCOMPARE(ClipLines(page, "text/html"), lines);
        QCOMPARE(ClipLines(page, "text/html", TClipText::Readable), readable);
    }
    void largeClipWhole() {
        QByteArray page;
        for (int i = 0; page.size() < (3 << 20); ++i)
            page += "<p>line " + QByteArray::number(i) + "</p>\n\n";
        const QStringList lines = ClipLines(page, "text/html");
        QCOMPARE(lines.first(), QStringLiteral("line 0"));
        QCOMPARE(lines[1], QString());
        QCOMPARE(lines.size() % 2, 1);
        QCOMPARE(lines.last(), QStringLiteral("line %1").arg(lines.size() / 2));
    }

    // No keeps the note, and so does Enter when the user ticked "Questions that delete or
    // overwrite default to No"; a remark already there stays; a second clip asks again, and
    // Enter is Yes once the box is off.
    void answerAndRemark() {
        TfrmDLGEditor editor;
        TConveniences cautious;
        cautious.CautiousQuestions = true;
        editor.SetConveniences(cautious);
        NoteRecord note;
        note.Title = QStringLiteral("title");
        note.Note = {QStringLiteral("kept")};
        note.URL = m_server.Url("/page");
        note.Remarks = QStringLiteral("mine");
        editor.PresetNote(note);
        ModalDriver driver;
        AnswerAsk(driver, mrNo);
        AnswerAsk(driver, AskEnter); // Enter is No here: the body stays
        AnswerAsk(driver, mrYes);
        AnswerAsk(driver, AskEnter); // Enter is Yes once the box is off
        driver.Forbid();
        editor.btnClipToNotes->click();
        QCOMPARE(editor.BodyLines(), QStringList{"kept"});
        editor.btnClipToNotes->click();
        QCOMPARE(editor.BodyLines(), QStringList{"kept"});
        editor.btnClipToNotes->click();
        editor.memNote->setPlainText(QStringLiteral("changed"));
        editor.SetConveniences(TConveniences());
        editor.btnClipToNotes->click();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(editor.BodyLines().join(QLatin1Char('\n')), PageBody);
        QCOMPARE(editor.FieldText(editor.txtRemarks), QStringLiteral("mine"));
        QCOMPARE(tempFiles(), QStringList());
    }

    // Cancel on the progress of a slow download: nothing is said or asked, nothing changes.
    void cancelledDownload() {
        SetDownloadLimitsForTesting({10000, 1000});
        // The test's limits come back also when a check below fails.
        const auto restore = qScopeGuard([] { SetDownloadLimitsForTesting({700, 1000}); });
        TfrmDLGEditor editor;
        NoteRecord note;
        note.Title = QStringLiteral("title");
        note.Note = {QStringLiteral("kept")};
        note.URL = m_server.Url("/stall");
        editor.PresetNote(note);
        ModalDriver driver;
        driver.Answer("QProgressDialog", QString(),
                      [](QWidget* w) { ModalDriver::ClickButton(w, QStringLiteral("Cancel")); });
        driver.Forbid();
        // Ended by the click: the stall limit's end would warn, which the driver forbids.
        editor.btnClipToNotes->click();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        SetDownloadLimitsForTesting({700, 1000});
        QCOMPARE(editor.BodyLines(), QStringList{"kept"});
        QCOMPARE(editor.FieldText(editor.txtRemarks), QString());
        QCOMPARE(tempFiles(), QStringList());
    }

    // An add from the clipboard with AutoClip on: no question, the page is the body and its
    // first line the title; a page that fails leaves the clipboard's text as the body.
    // Only http and https are fetched, by the address's own scheme: a text that merely
    // holds "http:" brings in no local file, and the target is left empty.
    void onlyWebAddressesAreFetched_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("local file") << QStringLiteral("file://%1#http:");
        QTest::newRow("local file, capitals") << QStringLiteral("FILE://%1?HTTPS://x");
        QTest::newRow("data") << QStringLiteral("data:text/plain,secret%20http://x");
        QTest::newRow("no scheme") << QStringLiteral("%1 http://x");
    }
    void onlyWebAddressesAreFetched() {
        QFETCH(QString, url);
        QTemporaryDir dir;
        const QString secret = dir.filePath(QStringLiteral("secret.txt"));
        WriteBytes(secret, "secret");
        const QString target = dir.filePath(QStringLiteral("page"));
        WriteBytes(target, "old");
        const QString address = url.contains(QLatin1String("%1")) ? url.arg(secret) : url;
        ModalDriver driver;
        QString title, warned;
        driver.Answer("TfrmDLGWarning", QString(), [&](QWidget* w) {
            title = w->windowTitle();
            warned = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
            w->close();
        });
        driver.Forbid();
        const TDownloadResult result = DownloadURLToFile(address, target);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(!result.Ok);
        QCOMPARE(title, QStringLiteral("Download Error!"));
        QCOMPARE(warned, QStringLiteral("Can only download from HTTP(s)!"));
        QCOMPARE(ReadBytes(target), QByteArray());
        // Asked quietly (the update check), it says nothing.
        driver.Forbid();
        QVERIFY(!DownloadURLToFile(address, target, nullptr, TDownloadFailures::Quiet).Ok);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
    }

    // The tray's capture clips as the settings file says: as written, or as readable text.
    void autoClip_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("readable");
        QTest::newRow("page") << "/page" << false << false;
        QTest::newRow("page, readable") << "/page" << false << true;
        QTest::newRow("404") << "/missing" << true << false;
    }
    void autoClip() {
        QFETCH(QString, path);
        QFETCH(bool, fails);
        QFETCH(bool, readable);
        const QString url = m_server.Url(path.toLatin1().constData());
        QVERIFY(QDir().mkpath(QFileInfo(ConfigFileName()).path()));
        {
            TBigIniFile settings(ConfigFileName());
            settings.WriteBool(QStringLiteral("Options"), QStringLiteral("ClipReadableText"),
                               readable);
            settings.UpdateFile();
        }
        TfrmMain main;
        main.FormCreate({});
        rOptions options = main.ApplicationOptions();
        options.AutoClip = true;
        main.SetApplicationOptions(options);
        QApplication::clipboard()->setText(url);
        ModalDriver driver;
        if (fails)
            driver.Answer("TfrmDLGWarning", QString(), [](QWidget* w) { w->close(); });
        QString title, body, remark, shownUrl;
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            title = editor->FieldText(editor->txtTitle);
            body = editor->BodyLines().join(QLatin1Char('\n'));
            remark = editor->FieldText(editor->txtRemarks);
            shownUrl = editor->FieldText(editor->txtURL);
            ModalDriver::CloseBox(w);
        });
        driver.Forbid();
        main.actNoteAddFromClipboardExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(shownUrl, url);
        QCOMPARE(title, fails ? url : QStringLiteral("T"));
        QCOMPARE(body, fails ? url : readable ? ReadablePageBody : PageBody);
        // A failed download clips nothing: no remark says it was clipped.
        if (fails)
            QCOMPARE(remark, QString());
        else
            QVERIFY(
                remark.startsWith(QStringLiteral("Note Clipped from [") + url + QLatin1Char(']')));
        QCOMPARE(tempFiles(), QStringList());
    }
};

QTEST_MAIN(TestWebClip)
#include "tst_webclip.moc"
