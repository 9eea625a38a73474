// The about dialog's update check against a server on 127.0.0.1, its feedback mail and
// details; the help window's pages, pictures and links; the help command; and the help
// pages themselves (every link and picture they name is there).

#include "BuildInfo.h"
#include "dialogs/uDLGAbout.h"
#include "dialogs/uHTMLViewer.h"
#include "dialogs/uWarning.h"
#include "support/LocalServer.h"
#include "support/ModalDriver.h"
#include "support/OutsideAnswers.h"
#include "support/ViewerSession.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

// Kept as bytes so that it can be joined into a server reply as it stands. The rows of updateCheck
// that expect red need a version text that differs from this one.
const QByteArray Current = JOTWELL_FILE_VERSION;

QByteArray udf(const QByteArray& header,
               const QByteArray& notes = "Count=2\r\n1=Line one\r\n2=\r\n") {
    return "[Header]\r\n" + header + "\r\n[ReleaseNotes]\r\n" + notes;
}

// Reads the palette and not the painted widget, so the dialog need not be on screen for
// updateCheck to compare the colour.
QColor textColor(QWidget* w) {
    return w->palette().color(QPalette::Text);
}

} // namespace

class TestAboutAndHelp : public QObject {
    Q_OBJECT

private:
    // Its Answer function captures this object and reads m_body and m_status when a request comes
    // in, so a test changes the reply by setting those two before it starts a check.
    TLocalServer m_server;
    // Not reset by init(): it keeps the value from the test or data row before, so a test that
    // depends on the reply sets it first.
    QByteArray m_body;
    QByteArray m_status = "200 OK";
    QTemporaryDir m_temp;
    TOutsideAnswers m_outside;
    // The notes text of a dialog that has made no check, the baseline for
    // failedCheckChangesNothing.
    QString m_initialNotes;

    // The files of the temporary folder (the update check's download goes there).
    QStringList tempFiles() const {
        // Hidden and system entries are listed too, so a leftover with a dot name or a special
        // file is also noticed. Folders are not counted.
        return QDir(m_temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        // Qt takes its temporary folder from TMPDIR on Unix. It is set before the first dialog is
        // made, so that downloads land where tempFiles() looks and files of other programs do not
        // disturb the checks for an empty folder.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        m_server.Answer = [this](QTcpSocket* s, const QByteArray& path) {
            if (path == "/files/Jotwell.corvaneUDF")
                TLocalServer::Send(s, m_status,
                                   "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n",
                                   m_body);
            else
                TLocalServer::Send(s, "404 Not Found", "Content-Length: 0\r\n", "");
        };
        SetUpdateDefinitionAddressForTesting(m_server.Url("/files/Jotwell.corvaneUDF"));
        m_outside.Install();
        // Made but not shown, so the check that belongs to the first showing does not run and the
        // notes are still the ones the dialog starts with.
        TfrmDLGAbout about;
        m_initialNotes = about.memReleaseNotes->toPlainText();
    }
    // The address and the recorder are installed outside this object, so they are taken back while
    // m_server and m_outside still exist.
    void cleanupTestCase() {
        SetUpdateDefinitionAddressForTesting(QString());
        TOutsideAnswers::Remove();
    }
    // Runs before each test and also before each data row, so the addresses recorded for one row
    // do not count for the next.
    void init() {
        m_outside.Clear();
        m_status = "200 OK";
    }

    // The version as four numbers: the same numbers are green and leave the download page
    // button off; any other version is red and turns it on. The addresses and the notes.
    void updateCheck_data() {
        // "differs" stands for both the red colour and the enabled download page button. An empty
        // "download" means that the reply names no file, and the direct download button then has
        // to stay off.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("differs");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("notes");
        // The application address expected when the reply has no AppURL line.
        const QString site = QStringLiteral(JOTWELL_MAKER_SITE);
        // The two default notes joined by a line break: "Line one" and an empty line give "Line
        // one\n".
        const QString notes = QStringLiteral("Line one\n");
        // The one row with both addresses in the reply. It also shows that the direct download is
        // offered although the version is the same.
        QTest::newRow("same") << udf("Version=" + Current +
                                     "\r\nURL=https://d.example/j.tgz\r\n"
                                     "AppURL=https://j.example/\r\n")
                              << QString::fromLatin1(Current) << false << "https://d.example/j.tgz"
                              << "https://j.example/" << notes;
        // Only an identical text is the same version: no reading as numbers.
        QTest::newRow("same numbers, other text")
            << udf("Version=0.01.0.0\r\n") << "0.01.0.0" << true << "" << site << notes;
        // This row and the next expect the same outcome, so the check does not tell a newer
        // version from an older one.
        QTest::newRow("newer") << udf("Version=0.10.0.0\r\n") << "0.10.0.0" << true << "" << site
                               << notes;
        QTest::newRow("older") << udf("Version=0.0.9.0\r\n") << "0.0.9.0" << true << "" << site
                               << notes;
        QTest::newRow("no file format")
            << QByteArray("<html>not found</html>") << "1.0.0.0" << true << "" << site << "";
    }
    void updateCheck() {
        QFETCH(QByteArray, body);
        QFETCH(QString, version);
        QFETCH(bool, differs);
        QFETCH(QString, download);
        QFETCH(QString, app);
        QFETCH(QString, notes);
        m_body = body;
        TfrmDLGAbout about;
        ModalDriver driver;
        driver.Forbid(); // no warning, no question
        // The handler is called directly on a dialog that is not shown, so the check on first
        // showing does not add a second one. The comparisons below do not wait for an answer, so
        // the check has to be complete when this returns.
        about.SpeedButton3Click();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(about.txtInternetVersion->text(), version);
        QCOMPARE(textColor(about.txtInternetVersion),
                 differs ? QColor(0xFF, 0, 0) : QColor(0, 0x80, 0));
        QCOMPARE(about.btnDownload->isEnabled(), differs);
        QCOMPARE(about.txtDownloadURL->text(), download);
        // This button follows the address alone and not the version: in the row "same" it is on
        // while btnDownload is off.
        QCOMPARE(about.btnDirectDownload->isEnabled(), !download.isEmpty());
        QCOMPARE(about.txtAppURL->text(), app);
        QVERIFY(about.btnAppURL->isEnabled());
        QCOMPARE(about.memReleaseNotes->toPlainText(), notes);
        QVERIFY(tempFiles().isEmpty());

        // click() does nothing on a disabled button, so both buttons are switched on by force to
        // test their handlers in each row.
        about.btnDownload->setEnabled(true);
        about.btnDownload->click();
        about.btnDirectDownload->setEnabled(true);
        about.btnDirectDownload->click();
        // The order matters in the comparison: btnDownload opens the application address first,
        // then btnDirectDownload opens the file. The row "same" therefore gives two addresses and
        // "newer" only one, as an empty download address must open nothing.
        QList<QUrl> opened{QUrl(app)};
        if (!download.isEmpty())
            opened << QUrl(download);
        QCOMPARE(m_outside.Opened, opened);
    }

    // No file (an error answer, no server): nothing said, the page as it was, no file left.
    void failedCheckChangesNothing() {
        // The first address reaches the test server, which answers with an error; the second
        // stands for a server that is not there, so m_status has no effect on it.
        for (const QString& address :
             {m_server.Url("/files/Jotwell.corvaneUDF"), QStringLiteral("http://127.0.0.1:9/x")}) {
            m_status = "500 Internal Server Error";
            SetUpdateDefinitionAddressForTesting(address);
            TfrmDLGAbout about;
            ModalDriver driver;
            driver.Forbid();
            about.SpeedButton3Click();
            QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
            // The text the dialog starts with. The row "no file format" ends with the same version
            // text, so the notes and the three disabled buttons below are what prove that nothing
            // was changed.
            QCOMPARE(about.txtInternetVersion->text(), QStringLiteral("1.0.0.0"));
            QCOMPARE(about.memReleaseNotes->toPlainText(), m_initialNotes);
            QVERIFY(!about.btnDownload->isEnabled() && !about.btnDirectDownload->isEnabled() &&
                    !about.btnAppURL->isEnabled());
            QVERIFY(tempFiles().isEmpty());
        }
        // init() does not restore the address, and the tests that follow need the one that
        // answers.
        SetUpdateDefinitionAddressForTesting(m_server.Url("/files/Jotwell.corvaneUDF"));
    }

    // Each opening checks once, when it is first shown: a later showing of the same dialog
    // does not check again; the tray's About, twice, checks twice.
    void everyOpeningChecksOnce() {
        m_body = udf("Version=9.9.9.9\r\n");
        int before = m_server.Requests;
        {
            TfrmDLGAbout about;
            about.show();
            QTRY_COMPARE(about.txtInternetVersion->text(), QStringLiteral("9.9.9.9"));
            about.hide();
            about.show();
            // What the showing posted runs before a zero timer posted after it: a check it
            // started (its download runs to the end in its own loop) is counted by then.
            bool after = false;
            QTimer::singleShot(0, &about, [&after] { after = true; });
            QTRY_VERIFY(after);
            QCOMPARE(m_server.Requests, before + 1);
        }
        TViewerSession session;
        session.Begin(QStringLiteral("d.Jotwell"));
        session.Start("[Content]\r\nCount=0\r\n");
        before = m_server.Requests;
        for (int opening = 1; opening <= 2; ++opening) {
            // The check runs inside the dialog's own loop: the answer waits for it by polling,
            // never by blocking that loop.
            QString title;
            ModalDriver driver;
            driver.Answer("TfrmDLGAbout", QString(), [&title](QWidget* w) {
                auto* about = static_cast<TfrmDLGAbout*>(w);
                auto* poll = new QTimer(about);
                QObject::connect(poll, &QTimer::timeout, about, [about, poll, &title] {
                    if (about->txtInternetVersion->text() != QLatin1String("9.9.9.9"))
                        return;
                    poll->stop();
                    title = about->windowTitle();
                    about->ButtonPanel1->button(QDialogButtonBox::Ok)->click();
                });
                poll->start(20);
            });
            session.Main->actHelpAbout->trigger();
            QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
            QCOMPARE(title, QStringLiteral("About Jotwell ") + QString::fromLatin1(Current));
            QCOMPARE(m_server.Requests, before + opening);
        }
        QVERIFY(tempFiles().isEmpty());
        session.End();
    }

    void detailsAndFeedback() {
        m_body = udf("Version=1.0.0.0\r\n");
        TfrmDLGAbout about;
        // Rows 0 to 4 are compared by value. Row 6 depends on the computer, so only its label is
        // checked.
        QCOMPARE(about.vlApp->topLevelItemCount(), 7);
        const QStringList expected{
            QString::fromLatin1(Current), QStringLiteral(JOTWELL_PRODUCT_VERSION),
            QStringLiteral(JOTWELL_DESCRIPTION), QStringLiteral(JOTWELL_COMMENTS),
            QStringLiteral(JOTWELL_COPYRIGHT)};
        for (int row = 0; row < expected.size(); ++row)
            QCOMPARE(about.vlApp->topLevelItem(row)->text(1), expected[row]);
        QCOMPARE(about.vlApp->topLevelItem(6)->text(0), QStringLiteral("Computer Name"));
        QCOMPARE(about.txtCurrentVersion->text(), QString::fromLatin1(Current));
        // Every node shows its page.
        for (QTreeWidgetItemIterator it(about.tvAbout); *it; ++it) {
            // Each node carries the index of its page in its user data; selecting the node has to
            // bring that page to the front, which the next line compares.
            about.tvAbout->setCurrentItem(*it);
            QCOMPARE(about.nbAbout->currentIndex(), (*it)->data(0, Qt::UserRole).toInt());
        }

        // The first click is made with nothing filled in, and the mail must open all the same,
        // with the fixed start of the subject and an empty body.
        about.SpeedButton1->click();
        about.txtFeedbackSubject->setText(QStringLiteral("a b&c"));
        about.memMessage->setPlainText(QStringLiteral("x\ny=\u00e9"));
        about.SpeedButton1->click();
        QCOMPARE(m_outside.Opened.size(), 2);
        // The encoded form is compared because the escapes are the point here. In the second mail
        // a blank becomes %20, "&" becomes %26 and so cannot start another mail field, the line
        // break becomes %0A, "=" becomes %3D, and the accented letter becomes its two UTF-8 bytes,
        // %C3%A9.
        QCOMPARE(m_outside.Opened[0].toEncoded(), QByteArray("mailto:" JOTWELL_FEEDBACK_ADDRESS
                                                             "?subject=Jotwell%20Feedback_&body="));
        QCOMPARE(m_outside.Opened[1].toEncoded(),
                 QByteArray("mailto:" JOTWELL_FEEDBACK_ADDRESS
                            "?subject=Jotwell%20Feedback_a%20b%26c&body=x%0Ay%3D%C3%A9"));
    }

    // A page, a sibling page by its bare name, a picture in a sub-folder written with "/",
    // a web link to the desktop (the page stays), a missing page (nothing happens); the
    // program's current folder stays where it was. The window has no back button; with
    // "Help window history" ticked, a Back button and Alt+Left go back.
    void helpWindow_data() {
        QTest::addColumn<bool>("history");
        QTest::newRow("no history") << false;
        QTest::newRow("history") << true;
    }
    void helpWindow() {
        QFETCH(bool, history);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("Help/images"));
        const QString help = dir.filePath(QStringLiteral("Help/"));
        WriteBytes(help + QStringLiteral("index.html"),
                   "<html><body><h1>Index page</h1><img src=\"images/pic.png\">"
                   "<a href=\"second.html\">next</a></body></html>");
        WriteBytes(help + QStringLiteral("second.html"), "<p>Second page</p>");
        QImage pic(7, 5, QImage::Format_RGB32);
        pic.fill(Qt::red);
        QVERIFY(pic.save(help + QStringLiteral("images/pic.png")));
        const QString cwd = QDir::currentPath();

        TfrmDLGHTMLViewer viewer(nullptr, history);
        QCOMPARE(viewer.findChild<QPushButton*>(QStringLiteral("btnBack")) != nullptr, history);
        QCOMPARE(viewer.btnBack != nullptr, history);
        viewer.OpenFile(help + QStringLiteral("index.html"));
        QCOMPARE(viewer.PagePath(), help + QStringLiteral("index.html"));
        QVERIFY(viewer.htmViewer->toPlainText().contains(QStringLiteral("Index page")));
        const QVariant image = viewer.htmViewer->document()->resource(
            QTextDocument::ImageResource, QUrl(QStringLiteral("images/pic.png")));
        QVERIFY(image.isValid());
        QCOMPARE(image.value<QImage>().size(), QSize(7, 5));
        QVERIFY(viewer.HTMLGetImageX(QUrl(QStringLiteral("images\\pic.png"))).size() ==
                QSize(7, 5));
        QVERIFY(viewer.HTMLGetImageX(QUrl(QStringLiteral("images/none.png"))).isNull());

        viewer.htmViewerHotClick(QUrl(QStringLiteral("https://example.org/page")));
        QCOMPARE(m_outside.Opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/page"))});
        QCOMPARE(viewer.PagePath(), help + QStringLiteral("index.html"));
        viewer.htmViewerHotClick(QUrl(QStringLiteral("missing.html")));
        QCOMPARE(viewer.PagePath(), help + QStringLiteral("index.html"));
        QVERIFY(!history || !viewer.btnBack->isEnabled());
        viewer.htmViewerHotClick(QUrl(QStringLiteral("second.html")));
        QCOMPARE(viewer.PagePath(), help + QStringLiteral("second.html"));
        QVERIFY(viewer.htmViewer->toPlainText().contains(QStringLiteral("Second page")));
        QCOMPARE(QDir::currentPath(), cwd);
        // Alt+Left (and the Back button) go back to the page before, and no further.
        viewer.show();
        viewer.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        if (!history) {
            QTest::keyClick(viewer.htmViewer, Qt::Key_Left, Qt::AltModifier);
            QCOMPARE(viewer.PagePath(), help + QStringLiteral("second.html"));
            viewer.GoBack();
            QCOMPARE(viewer.PagePath(), help + QStringLiteral("second.html"));
            return;
        }
        QVERIFY(viewer.btnBack->isEnabled());
        QTest::keyClick(viewer.htmViewer, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(viewer.PagePath(), help + QStringLiteral("index.html"));
        QVERIFY(viewer.htmViewer->toPlainText().contains(QStringLiteral("Index page")));
        QVERIFY(!viewer.btnBack->isEnabled());
        viewer.htmViewerHotClick(QUrl(QStringLiteral("second.html")));
        viewer.btnBack->click();
        QCOMPARE(viewer.PagePath(), help + QStringLiteral("index.html"));
    }

    // Hostile pages: pictures and style sheets that are devices, FIFOs or links out of the
    // help folder are not read; links out of it go to the safe opener, which refuses files;
    // a page nested without end is not laid out.
    void hostilePages() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("Help"));
        const QString help = dir.filePath(QStringLiteral("Help/"));
        QCOMPARE(::mkfifo(QFile::encodeName(help + QStringLiteral("fifo")).constData(), 0600), 0);
        QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), help + QStringLiteral("out.html")));
        WriteBytes(help + QStringLiteral("index.html"),
                   "<html><head><link rel=\"stylesheet\" href=\"fifo\"></head><body>"
                   "<p>Index page</p><img src=\"/dev/zero\"><img src=\"fifo\">"
                   "<img src=\"/etc/passwd\"></body></html>");
        const QByteArray deep = QByteArray("<div>").repeated(200'000) + "<p>deep</p>";
        WriteBytes(help + QStringLiteral("deep.html"), deep);
        WriteBytes(help + QStringLiteral("huge.html"), "<p>huge</p>" + QByteArray(5 << 20, 'x'));

        TfrmDLGHTMLViewer viewer;
        viewer.OpenFile(help + QStringLiteral("index.html")); // returns: nothing blocks
        QVERIFY(viewer.htmViewer->toPlainText().contains(QStringLiteral("Index page")));
        for (const char* source : {"/dev/zero", "fifo", "/etc/passwd", "out.html"})
            QVERIFY2(viewer.HTMLGetImageX(QUrl(QString::fromLatin1(source))).isNull(), source);

        for (const char* link : {"out.html", "huge.html", "file:///etc/passwd",
                                 "file:///etc/passwd#http://example.org"}) {
            ModalDriver driver;
            QString text;
            driver.Answer("TfrmDLGWarning", QString(), [&text](QWidget* w) {
                text = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
                w->close();
            });
            viewer.htmViewerHotClick(QUrl(QString::fromLatin1(link)));
            QVERIFY2(driver.Finish(), link);
            QVERIFY2(text.contains(QStringLiteral("Jotwell does not open it")), qPrintable(text));
            QCOMPARE(viewer.PagePath(), help + QStringLiteral("index.html"));
            QVERIFY(m_outside.Opened.isEmpty());
        }
        viewer.htmViewerHotClick(QUrl(QStringLiteral("deep.html")));
        QCOMPARE(viewer.PagePath(), help + QStringLiteral("deep.html"));
        QVERIFY(viewer.htmViewer->toPlainText().contains(QStringLiteral("too deeply")));
    }

    // The help command: the warning without help pages, else the window, maximised.
    void helpCommand() {
        TViewerSession session;
        session.Begin(QStringLiteral("d.Jotwell"));
        session.Start("[Content]\r\nCount=0\r\n");
        QTemporaryDir dir;
        SetHelpIndexForTesting(dir.filePath(QStringLiteral("Help/index.html")));
        {
            ModalDriver driver;
            QString text;
            driver.Answer("TfrmDLGWarning", QString(), [&text](QWidget* w) {
                text = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
                w->close();
            });
            driver.Forbid();
            session.Viewer()->actHelpContents->trigger();
            QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
            QCOMPARE(text, QStringLiteral("Unable to find help file!"));
        }
        QDir(dir.path()).mkpath(QStringLiteral("Help"));
        WriteBytes(dir.filePath(QStringLiteral("Help/index.html")), "<p>Welcome</p>");
        {
            ModalDriver driver;
            QList<bool> backs;
            for (int run = 0; run < 2; ++run)
                driver.Answer("TfrmDLGHTMLViewer", QString(), [&backs](QWidget* w) {
                    auto* viewer = static_cast<TfrmDLGHTMLViewer*>(w);
                    QCOMPARE(viewer->windowTitle(), QStringLiteral("Jotwell Help"));
                    QVERIFY(viewer->windowState() & Qt::WindowMaximized);
                    QVERIFY(viewer->htmViewer->toPlainText().contains(QStringLiteral("Welcome")));
                    backs << (viewer->btnBack != nullptr);
                    ModalDriver::ClickButton(w, QStringLiteral("Close"));
                });
            session.Main->actHelpContents->trigger();
            // With "Help window history" ticked, the window has its Back button.
            rOptions options = session.Main->ApplicationOptions();
            options.Conveniences.HelpHistory = true;
            session.Main->SetApplicationOptions(options);
            session.Main->actHelpContents->trigger();
            QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
            QCOMPARE(backs, (QList<bool>{false, true}));
        }
        SetHelpIndexForTesting(QString());
        session.End();
    }

    // The settings and the about dialog open at the screen's centre, also when the viewer
    // (away from it) asks for them.
    void dialogsAtTheScreenCentre_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("settings") << "TfrmDLGOptions";
        QTest::newRow("about") << "TfrmDLGAbout";
    }
    void dialogsAtTheScreenCentre() {
        QFETCH(QString, dialog);
        m_body = udf("Version=1.0.0.0\r\n");
        TViewerSession session;
        session.Begin(QStringLiteral("d.Jotwell"));
        session.Start("[Content]\r\nCount=0\r\n");
        TfrmViewer* viewer = session.Viewer();
        viewer->show();
        viewer->setGeometry(10, 10, 300, 200);
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        QPoint shownAt;
        ModalDriver driver;
        const QByteArray dialogClass = dialog.toLatin1();
        driver.Answer(dialogClass.constData(), QString(), [&shownAt](QWidget* w) {
            shownAt = w->geometry().center();
            ModalDriver::CloseBox(w);
        });
        (dialog == QLatin1String("TfrmDLGOptions") ? viewer->actApplicationSettings
                                                   : viewer->actHelpAbout)
            ->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        // Placed before the window manager frames it: within a frame's width of the centre.
        QVERIFY2(qAbs(shownAt.x() - centre.x()) <= 3 && qAbs(shownAt.y() - centre.y()) <= 3,
                 qPrintable(QStringLiteral("at %1,%2, the centre is %3,%4")
                                .arg(shownAt.x())
                                .arg(shownAt.y())
                                .arg(centre.x())
                                .arg(centre.y())));
        session.End();
    }

    // The pages that come with the program: each link to a page or picture of the help
    // names a file that is there, and every page is reached from the first one.
    void helpPagesAreWhole() {
        const QString root = QStringLiteral(JOTWELL_HELP_SOURCE "/");
        QVERIFY(QFileInfo::exists(root + QStringLiteral("index.html")));
        // The first group is the file name up to a "#", the second the anchor: "second.html#top"
        // gives "second.html", and "#top" gives an empty name. Only values in double quotes are
        // found, so the help pages have to be written that way.
        const QRegularExpression reference(
            QStringLiteral(R"((?:href|src)\s*=\s*"([^"#]*)(#[^"]*)?")"),
            QRegularExpression::CaseInsensitiveOption);
        QStringList pages;
        for (QDirIterator it(root, {QStringLiteral("*.html")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            pages << QDir(root).relativeFilePath(it.next());
        // Without this, a wrong or nearly empty folder would pass, as the loops below would have
        // little to check.
        QVERIFY(pages.size() >= 7);
        // A page is entered here when it is queued and not when it is read, so pages that link to
        // each other are read once and the loop ends.
        QSet<QString> reached{QStringLiteral("index.html")};
        QStringList queue{QStringLiteral("index.html")};
        while (!queue.isEmpty()) {
            const QString page = queue.takeFirst();
            QFile file(root + page);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = reference.globalMatch(text); m.hasNext();) {
                const QString target = m.next().captured(1);
                if (target.isEmpty() || target.contains(QLatin1Char(':')))
                    continue; // an anchor on the page, or a web or mail address
                // A link counts from the folder of the page it stands on. From "sub/a.html",
                // "../index.html" becomes "index.html" below the root; without cleaning the path,
                // one page could appear under several names and be missed in the last check.
                const QString path = QDir::cleanPath(QFileInfo(root + page).absolutePath() +
                                                     QLatin1Char('/') + target);
                QVERIFY2(QFileInfo::exists(path),
                         qPrintable(page + QStringLiteral(" names ") + target));
                const QString relative = QDir(root).relativeFilePath(path);
                // Pictures only have to exist; pages are followed further.
                if (relative.endsWith(QLatin1String(".html")) && !reached.contains(relative)) {
                    reached.insert(relative);
                    queue << relative;
                }
            }
        }
        for (const QString& page : pages)
            QVERIFY2(reached.contains(page), qPrintable(page + QStringLiteral(" is not linked")));
    }
};

QTEST_MAIN(TestAboutAndHelp)
#include "tst_aboutandhelp.moc"
