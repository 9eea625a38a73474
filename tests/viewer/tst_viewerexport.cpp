// The exports through the real viewer (dialog, folder, selection, closing question) and
// through the command line, which must give the same bytes without a display.

#include "dialogs/uAsk.h"
#include "document/RegionalFormats.h"
#include "export/ExportLines.h"
#include "platform/DesktopOpen.h"
#include "platform/FileDialogs.h"
#include "support/AskAnswers.h"
#include "support/ModalDriver.h"
#include "support/OutsideAnswers.h"
#include "support/ViewerSession.h"

#include <QBuffer>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>

namespace {

// The time is fixed at 21:05:07 on 15 December 2026 for this process only. The command-line
// program runs as a child process with its own clock, which is why comparisons against its output
// need withoutMoment.
QDateTime fixedClock() {
    return QDateTime(QDate(2026, 12, 15), QTime(21, 5, 7));
}

// Gives an empty array when the file cannot be opened, so a wrong data path shows up as failed row
// counts and byte comparisons rather than as a message about the file. JOTWELL_TEST_DATA must be a
// string literal, because it is joined to the rest of the path at compile time.
QByteArray fixture() {
    QFile f(QStringLiteral(JOTWELL_TEST_DATA "/export/notes.Jotwell"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The export's bytes without its time line, which differs between two runs.
QByteArray withoutMoment(QByteArray bytes) {
    // The cut starts at the marker and stops just before the closing tag, so "a<br>On: X</font>b"
    // becomes "a</font>b". Only the first marker is handled, and bytes without one, such as a URL
    // list, come back unchanged.
    const qsizetype at = bytes.indexOf("<br>On: ");
    if (at >= 0)
        bytes.remove(at, bytes.indexOf("</font>", at) - at);
    return bytes;
}

// Code stays -1 unless the program ended normally, so a crash cannot pass for one of the exit
// codes 0, 1 and 2 that the tests expect.
struct TRun {
    int Code = -1;
    QByteArray Out;
    QByteArray Err;
};

// The program's command line, with no display at all.
TRun jotwell(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since a platform chosen there for the test run would be inherited
    // by the child and could hide its need for a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(JOTWELL_BIN), arguments);
    // Waits at most 30 seconds, so a program that hangs cannot stall the whole test run.
    if (!process.waitForFinished(30000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestViewerExport : public QObject {
    Q_OBJECT

private:
    TViewerSession m_session;
    // Answer is the path the file dialog will return, Requests records what each dialog was asked
    // for, and Opened records the URLs handed to the desktop.
    TOutsideAnswers m_outside;
    TfrmViewer* viewer() const { return m_session.Viewer(); }
    // Ends with a slash, so file names are appended directly. It depends on the session's home, so
    // it can only be used after Begin.
    QString folder() const { return m_session.Home->path() + QStringLiteral("/out/"); }

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        SetClockForTesting(&fixedClock);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        m_outside.Install();
    }
    void cleanupTestCase() { TOutsideAnswers::Remove(); }
    void init() {
        m_session.Begin(QStringLiteral("notes.Jotwell"));
        m_session.Start(fixture());
        QVERIFY(QDir().mkpath(folder()));
        // Without this, requests and opened files from the previous row would spoil checks such as
        // Requests.size() being 1.
        m_outside.Clear();
    }
    void cleanup() { m_session.End(); }

    // Nothing selected: every note, in the list's order, and all rows stay selected; the
    // dialog's title, filter and extension; the folder is remembered; the closing question.
    void nothingSelectedExportsAll_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("askBeforeReplace"); // the user's choice, off at first
        QTest::newRow("cards") << int(TExportKind::NoteCards) << "HTML Files (*.html *.htm)"
                               << "html"
                               << "Open your file?" << false;
        QTest::newRow("summary") << int(TExportKind::Summary) << "HTML Files (*.html *.htm)"
                                 << "html"
                                 << "Open your file?" << false;
        QTest::newRow("urls") << int(TExportKind::UrlList) << "Plain Text Files (*.txt)"
                              << "txt"
                              << "Would you like to open your file?" << false;
        QTest::newRow("cards, asking before replacing")
            << int(TExportKind::NoteCards) << "HTML Files (*.html *.htm)"
            << "html"
            << "Open your file?" << true;
        QTest::newRow("urls, asking before replacing")
            << int(TExportKind::UrlList) << "Plain Text Files (*.txt)"
            << "txt"
            << "Would you like to open your file?" << true;
    }
    void nothingSelectedExportsAll() {
        QFETCH(int, kind);
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QFETCH(QString, question);
        QFETCH(bool, askBeforeReplace);
        rOptions options = m_session.Main->ApplicationOptions();
        options.Conveniences.AskBeforeReplace = askBeforeReplace;
        m_session.Main->SetApplicationOptions(options);
        viewer()->SortByColumn(1); // a display order other than the file's
        const QStringList shown = RowIds(viewer());
        QVERIFY(viewer()->SelectedRows().isEmpty());
        m_outside.Answer = folder() + QStringLiteral("export.") + suffix;
        ModalDriver driver;
        QString asked;
        AnswerAsk(driver, mrNo, &asked);
        driver.Forbid();
        const QList<QAction*> actions{viewer()->actFileExportToNoteCards,
                                      viewer()->actFileExportToSummary,
                                      viewer()->actFileExportToLinksList};
        actions[kind]->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(m_outside.Requests.size(), 1);
        // One dialog titled for the HTML exports, also when it writes the URL list; an
        // existing file is replaced without a question unless the user wants to be asked.
        QCOMPARE(m_outside.Requests[0].Title, QStringLiteral("Export to HTML"));
        QCOMPARE(m_outside.Requests[0].Filter, filter);
        QCOMPARE(m_outside.Requests[0].DefaultSuffix, suffix);
        QCOMPARE(m_outside.Requests[0].ConfirmOverwrite, askBeforeReplace);
        QCOMPARE(asked, question);
        QVERIFY(m_outside.Opened.isEmpty());
        QCOMPARE(viewer()->SelectedRows().size(), 5);
        QCOMPARE(m_session.Main->LastFolder(), folder());

        TBigIniFile doc(m_session.Doc);
        QBuffer want;
        want.open(QIODevice::WriteOnly);
        TExportSink sink(want);
        WriteExport(TExportKind(kind), doc, shown, TExportInfo::Now(m_session.Doc), sink);
        QCOMPARE(ReadBytes(m_outside.Answer), want.data());
    }

    // The selected notes only, top to bottom; Yes opens the file; the next export offers the
    // file chosen last in the folder chosen last.
    void selectedNotesAndTheNextOffer() {
        // Given bottom row first on purpose: the file must still list {A} before {E}, and the
        // selection must read back as 0, 4.
        viewer()->SelectRows({4, 0}); // {E}, {A}
        m_outside.Answer = folder() + QStringLiteral("links.txt");
        ModalDriver driver;
        AnswerAsk(driver, mrYes);
        viewer()->actFileExportToLinksListExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        // Each URL ends in CR LF, and the blanks around the second one are kept as the note has
        // them.
        QCOMPARE(ReadBytes(m_outside.Answer),
                 QByteArray("https://example.org/a?x=1&y=2\r\n https://example.net/e \r\n"));
        QCOMPARE(m_outside.Opened, QList<QUrl>{QUrl::fromLocalFile(m_outside.Answer)});
        QCOMPARE(viewer()->SelectedRows(), (QList<int>{0, 4}));

        // An empty path is how the file dialog reports Cancel.
        m_outside.Answer.clear(); // cancelled: nothing changes
        const QString before = m_session.Main->LastFolder();
        ModalDriver quiet;
        quiet.Forbid();
        viewer()->actFileExportToNoteCardsExecute();
        QVERIFY2(quiet.Finish(), qPrintable(quiet.Failure()));
        // Directory carries the full path of the last file, not just its folder, and does so even
        // though this export is of another kind.
        QCOMPARE(m_outside.Requests.last().Directory, folder() + QStringLiteral("links.txt"));
        QCOMPARE(m_session.Main->LastFolder(), before);
        QCOMPARE(viewer()->SelectedRows(), (QList<int>{0, 4}));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{"links.txt"});
    }

    // A file that cannot be written: the error names it, nothing is asked or opened.
    void unwritableFile() {
        // The folder "gone" is never created, so the file cannot be opened for writing.
        m_outside.Answer = m_session.Home->path() + QStringLiteral("/gone/cards.html");
        ModalDriver driver;
        QString error;
        driver.Answer("QMessageBox", QStringLiteral("ErrorMessage"), [&](QWidget* w) {
            error = static_cast<QMessageBox*>(w)->text();
            w->close();
        });
        driver.Forbid();
        viewer()->actFileExportToNoteCardsExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY2(error.contains(m_outside.Answer), qPrintable(error));
        QVERIFY(m_outside.Opened.isEmpty());
    }

    // The command line: its answers and exit codes, without a display.
    void commandLineCodes_data() {
        // Code 0 is success, 2 is a command line that makes no sense, and 1 is a sensible command
        // that fails on a file.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Jotwell 0.1.0.0";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "jotwell list DOCUMENT";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "jotwell export cards|summary|urls";
        QTest::newRow("list without a document") << QStringList{"list"} << 2 << "jotwell --help";
        QTest::newRow("export without an output")
            << QStringList{"export", "cards", "DOC"} << 2 << "export takes";
        QTest::newRow("unknown export")
            << QStringList{"export", "pdf", "DOC", "OUT"} << 2 << "unknown export";
        QTest::newRow("unknown option") << QStringList{"list", "DOC", "--bogus"} << 2 << "bogus";
        QTest::newRow("missing document")
            << QStringList{"list", "MISSING"} << 1 << "That file doesn't exist!";
        QTest::newRow("unwritable output")
            << QStringList{"export", "urls", "DOC", "/nonexistent-folder/x.txt"} << 1
            << "/nonexistent-folder/x.txt";
    }
    void commandLineCodes() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, says);
        // The table is built before init has made the session, so it cannot know real paths. The
        // words DOC, OUT and MISSING stand for them and are replaced here; other arguments pass
        // through as written.
        for (QString& a : arguments) {
            if (a == QLatin1String("DOC"))
                a = m_session.Doc;
            else if (a == QLatin1String("OUT"))
                a = folder() + QStringLiteral("out");
            else if (a == QLatin1String("MISSING"))
                a = folder() + QStringLiteral("missing.Jotwell");
        }
        const TRun run = jotwell(arguments);
        QCOMPARE(run.Code, code);
        // Successful answers belong on standard output and complaints on standard error, so text
        // on the wrong stream fails the row.
        const QByteArray text = code == 0 ? run.Out : run.Err;
        QVERIFY2(text.contains(says.toUtf8()), text.constData());
    }

    // The command line lists and exports what the viewer does, byte for byte but the time,
    // filters by tag, and never writes the document.
    void commandLineMatchesTheViewer() {
        m_session.End(); // the document as the file holds it, nothing running
        const QByteArray before = ReadBytes(m_session.Doc);
        // The time stamp catches a rewrite that happens to store the same bytes.
        const QDateTime stamp = QFileInfo(m_session.Doc).lastModified();

        const TRun list = jotwell({QStringLiteral("list"), m_session.Doc});
        QCOMPARE(list.Code, 0);
        // Id, title and tags are separated by tabs, with plain line feeds. Nothing is escaped for
        // HTML, tags keep their own spacing and case, and {D}, which has none, still gets its
        // second tab.
        QCOMPARE(list.Out, QByteArray("{A}\tPlain & <simple>\tWORK, HOME\n{B}\tPlaceholder\tHOME\n"
                                      "{C}\tUpper placeholder\twork\n{D}\tEmpty URL\t\n"
                                      "{E}\tBlank around\tOTHER,WORK\n"));

        m_session.Restart();
        // Collected after Restart, because the actions belong to the viewer now running. The order
        // must match kinds below, as k indexes both.
        const QList<QAction*> actions{viewer()->actFileExportToNoteCards,
                                      viewer()->actFileExportToSummary,
                                      viewer()->actFileExportToLinksList};
        const QStringList kinds{"cards", "summary", "urls"};
        for (int k = 0; k < 3; ++k) {
            m_outside.Answer = folder() + QStringLiteral("viewer.") + kinds[k];
            ModalDriver driver;
            AnswerAsk(driver, mrNo);
            actions[k]->trigger();
            QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
            const QString out = folder() + QStringLiteral("cli.") + kinds[k];
            const TRun run = jotwell({QStringLiteral("export"), kinds[k], m_session.Doc, out});
            QCOMPARE(run.Code, 0);
            QVERIFY(run.Err.isEmpty());
            // The viewer stamps the fixed time and the child process the real one, so the time
            // line is taken out of both sides.
            QCOMPARE(withoutMoment(ReadBytes(out)), withoutMoment(ReadBytes(m_outside.Answer)));
        }
        // cleanup ends the session again, so End has to tolerate a second call.
        m_session.End();

        const QString tagged = folder() + QStringLiteral("work.txt");
        // The tag is matched without regard to case: {A} has "WORK, HOME", {C} has "work" and {E}
        // has "OTHER,WORK". Only {A} and {E} give a line, so {C} adds nothing to a URL list.
        const TRun run = jotwell({QStringLiteral("export"), QStringLiteral("urls"), m_session.Doc,
                                  tagged, QStringLiteral("--tag"), QStringLiteral("work")});
        QCOMPARE(run.Code, 0);
        QCOMPARE(ReadBytes(tagged),
                 QByteArray("https://example.org/a?x=1&y=2\r\n https://example.net/e \r\n"));
        // Compared after everything has run, so the check covers the restarted viewer and its
        // three exports as well as the command line.
        QCOMPARE(ReadBytes(m_session.Doc), before);
        QCOMPARE(QFileInfo(m_session.Doc).lastModified(), stamp);
    }
};

QTEST_MAIN(TestViewerExport)
#include "tst_viewerexport.moc"
