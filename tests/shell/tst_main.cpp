#include "dialogs/uWarning.h"
#include "document/AppFolders.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"
#include "platform/ColorButton.h"
#include "platform/FileDialogs.h"
#include "shell/uMain.h"
#include "storage/uBigIni.h"
#include "support/FirstStart.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// The moment is picked to show the format at work: 21:05:07 must come out as 9:05:07 PM, the
// minutes and seconds need their leading zero, and day 15 cannot be mistaken for a month.
QDateTime fixedClock() {
    return QDateTime(QDate(2026, 12, 15), QTime(21, 5, 7));
}

// Separators become "-", so that a single list comparison covers captions, order and grouping. The
// "&" of a mnemonic stays in the text and has to be in the expected list too.
QStringList menuCaptions(QMenu* menu) {
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return captions;
}

} // namespace

class TestMain : public QObject {
    Q_OBJECT

private:
    // Owns the temporary home. The assignment in init() makes the new folder first and then
    // destroys the object of the test before, so two tests do not share files.
    std::unique_ptr<QTemporaryDir> m_home;
    // Builds a path directly under the temporary home and creates nothing. Tests that need the
    // file to exist write it themselves; others use the path as that of a missing file.
    QString docPath(const char* name) { return m_home->filePath(QString::fromLatin1(name)); }

private slots:
    // Done once for the whole run. The clock stays replaced until the process ends, so a test
    // added here sees 15 December 2026 as well.
    void initTestCase() {
        SilencePlatformNoise();
        SetClockForTesting(&fixedClock);
    }
    // The locale is set before a test builds its form, because the expected date and time texts
    // are the en_US ones.
    void init() {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        m_home = UseFreshHome();
    }
    // The reset belongs here and not at the end of a test: a failing QCOMPARE returns from the
    // slot at once, while cleanup() still runs.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // First start: folders made, the default document created (with its initials by the
    // file-name rule) and the warning that it was not there, once the program is up; the
    // settings written at exit in their order.
    void firstStartAndExit() {
        ModalDriver driver;
        QString warned;
        driver.Answer("TfrmDLGWarning", QString(), [&](QWidget* w) {
            warned = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
            w->close();
        });
        driver.Forbid();
        {
            TfrmMain main;
            main.FormCreate({});
            QTRY_COMPARE(warned, QStringLiteral("Jotwell.Jotwell - That file doesn't exist!"));
            // Then, once, where the program lives and how to reach it.
            QTRY_COMPARE(main.LastNotice().Title,
                         QStringLiteral("Jotwell runs in the notification area"));
            QVERIFY(main.LastNotice().Text.contains(QLatin1String("Ctrl+Super+A")));
            QVERIFY(main.LastNotice().Text.contains(QLatin1String("Ctrl+Shift+Super+A")));
            QCOMPARE(main.DocumentInitials(), QStringLiteral("Jo"));
            QVERIFY(QFileInfo(BlackBoxDir()).isDir());
            QCOMPARE(main.DocumentPath(), DefaultDocumentName());
            QVERIFY(QFile::exists(DefaultDocumentName()));
            QCOMPARE(main.DocumentOptions().DefaultForeColor, clBlack); // the application defaults
            QCOMPARE(main.DocumentOptions().DefaultBackColor, clWhite);
            QCOMPARE(main.mnuCurrent->text(), QStringLiteral("Jotwell.Jotwell"));
            QCOMPARE(main.sysTray->toolTip(),
                     QStringLiteral("Jotwell\n(Jotwell.Jotwell)\nL.Click for Viewer\n"
                                    "M.Click To Add Note\nR.Click for Menu"));
            main.actApplicationExitExecute();
        }
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(ReadBytes(DefaultDocumentName()),
                 QByteArray(
                     "[Options]\r\nDefaultForeColor=clBlack\r\nDefaultBackColor=clWhite\r\n"
                     "FontName=Times New Roman\r\nDoBackup=1\r\nDoNotifier=1\r\nInitials=Jo\r\n\r\n"
                     "[NoteForms]\r\nCount=0\r\n\r\n"));
        const QByteArray cfg = ReadBytes(ConfigFileName());
        QVERIFY2(
            cfg.contains("[Options]\r\nDefaultForeColor=clBlack\r\nDefaultBackColor=clWhite\r\n"
                         "FontName=Times New Roman\r\nDoBackup=1\r\nDoNotifier=1\r\nMRUStyle=1\r\n"
                         "LastDoc=" +
                         DefaultDocumentName().toUtf8() + "\r\nUnique=1\r\nLastDir="),
            cfg.constData());
        QVERIFY(cfg.contains("[MRU]\r\nCount=1\r\n1=" + DefaultDocumentName().toUtf8()));

        // The next start opens it without a word.
        {
            ModalDriver again;
            again.Forbid();
            TfrmMain main;
            main.FormCreate({});
            QCOMPARE(main.DocumentPath(), DefaultDocumentName());
            QCoreApplication::processEvents(); // a warning would show now
            QVERIFY2(again.Finish(), qPrintable(again.Failure()));
            QVERIFY(main.LastNotice().Title !=
                    QLatin1String("Jotwell runs in the notification area"));
            // A New takes the initials in use.
            const QString next = docPath("next.Jotwell");
            SetFileDialogAnswerForTesting([next](const FileDialogRequest&) { return next; });
            main.actFileNewExecute();
            SetFileDialogAnswerForTesting({});
            QCOMPARE(main.DocumentInitials(), QStringLiteral("Jo"));
            QVERIFY(ReadBytes(docPath("next.Jotwell")).contains("\r\nInitials=Jo\r\n"));
            main.FormClose();
        }
    }

    // The default document named as the last one and gone since: the warning, and a new,
    // empty default document with its own initials; never a start without a document.
    void defaultDocumentGone() {
        // Only the folder is made, not the document, so that LastDoc names a file that is missing
        // while its folder is there.
        QVERIFY(QDir().mkpath(AppDataDir()));
        {
            // The settings must be on disk before FormCreate() reads them, hence UpdateFile() and
            // a block that ends before the form is built.
            TBigIniFile cfg(ConfigFileName());
            cfg.WriteString(QStringLiteral("Options"), QStringLiteral("LastDoc"),
                            DefaultDocumentName());
            cfg.UpdateFile();
        }
        ModalDriver driver;
        QString warned;
        driver.Answer("TfrmDLGWarning", QString(), [&](QWidget* w) {
            warned = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
            w->close();
        });
        // The missing file and the document fallen back to are the same one here, yet the user may
        // be told just once: a second warning would hit the ban.
        driver.Forbid();
        TfrmMain main;
        main.FormCreate({});
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(warned, QStringLiteral("Jotwell.Jotwell - That file doesn't exist!"));
        QCOMPARE(main.DocumentPath(), DefaultDocumentName());
        QVERIFY(QFile::exists(DefaultDocumentName()));
        QCOMPARE(main.DocumentInitials(), QStringLiteral("Jo"));
        main.FormClose();
    }

    // A start document that is gone: the warning, then the default document with its own
    // options (not black on black).
    void missingStartDocument_data() {
        QTest::addColumn<bool>("fromArgument");
        QTest::newRow("LastDoc") << false;
        QTest::newRow("argument") << true;
    }
    void missingStartDocument() {
        QFETCH(bool, fromArgument);
        QVERIFY(QDir().mkpath(AppDataDir()));
        // Yellow and "Dd" are values that neither the defaults nor the file-name rule would give
        // ("Jo"), so finding them later proves that this file's own options were read.
        WriteBytes(DefaultDocumentName(),
                   "[Options]\r\nDefaultForeColor=clYellow\r\nInitials=Dd\r\n");
        const QString gone = docPath("gone.Jotwell");
        // There is no UpdateFile() call here: the test counts on the value reaching the disk when
        // cfg goes out of scope, which happens before the form is built.
        if (!fromArgument) {
            TBigIniFile cfg(ConfigFileName());
            cfg.WriteString(QStringLiteral("Options"), QStringLiteral("LastDoc"), gone);
        }
        ModalDriver driver;
        QString message;
        driver.Answer("TfrmDLGWarning", QString(), [&](QWidget* w) {
            message = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
            w->close();
        });
        TfrmMain main;
        main.FormCreate(fromArgument ? QStringList{gone} : QStringList{});
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(message, QStringLiteral("gone.Jotwell - That file doesn't exist!"));
        QCOMPARE(main.DocumentPath(), DefaultDocumentName());
        // The path the form reports and the file its storage object works on are checked
        // separately, since both have to move to the default document.
        QCOMPARE(main.Document().FileName(), DefaultDocumentName());
        // A TColor holds blue, green and red from the high byte to the low one, so yellow, which
        // is full red and full green, reads 0x00FFFF.
        QCOMPARE(main.DocumentOptions().DefaultForeColor, TColor(0x00FFFF));
        // The file has no back colour key, so this is what a document without one gets: grey, not
        // the white that a newly made document is given.
        QCOMPARE(main.DocumentOptions().DefaultBackColor, clGray);
        QCOMPARE(main.DocumentInitials(), QStringLiteral("Dd"));
    }

    // Both starts and the last check share one settings file, so the order of the blocks matters:
    // the unreadable colour written first is what the second program finds, replaces by its
    // default and writes back at exit.
    void startWithArgumentsAndEmptyLastDoc() {
        QVERIFY(QDir().mkpath(AppDataDir()));
        // The yellow is there to be passed over. With an empty LastDoc the form must show the
        // application's colours, whereas missingStartDocument() falls back to the same document
        // and takes the yellow from it.
        WriteBytes(DefaultDocumentName(), "[Options]\r\nDefaultForeColor=clYellow\r\n");
        {
            TBigIniFile cfg(ConfigFileName());
            cfg.WriteString(QStringLiteral("Options"), QStringLiteral("LastDoc"), QString());
            cfg.WriteString(QStringLiteral("Options"), QStringLiteral("DefaultBackColor"),
                            QStringLiteral("clTeal"));
            cfg.WriteString(QStringLiteral("Options"), QStringLiteral("DefaultForeColor"),
                            QStringLiteral("bad!"));
        }
        {
            // An empty LastDoc: the default document with the application's options; a
            // colour that does not read takes its default.
            TfrmMain main;
            main.FormCreate({});
            QCOMPARE(main.DocumentPath(), DefaultDocumentName());
            // clTeal is half blue and half green with no red, hence 0x808000 in the blue, green,
            // red order.
            QCOMPARE(main.DocumentOptions().DefaultBackColor, TColor(0x808000));
            QCOMPARE(main.DocumentOptions().DefaultForeColor, clBlack);
        }
        const QString first = docPath("first.Jotwell");
        const QString second = docPath("second.Jotwell");
        WriteBytes(first, "[Options]\r\n");
        WriteBytes(second, "[Options]\r\n");
        {
            TfrmMain main;
            main.FormCreate({first, second}); // only the first is opened
            QCOMPARE(main.DocumentPath(), first);
            QCOMPARE(main.DocumentInitials(), QStringLiteral("fi"));
            // A document whose [Options] has no colour gets white text. The application's own
            // default is black, so this also shows that the two sets of defaults are not mixed up.
            QCOMPARE(main.DocumentOptions().DefaultForeColor, clWhite);
            main.FormClose();
        }
        // Opened only after the form above has been closed and destroyed, so that it reads what
        // was written at exit.
        TBigIniFile cfg(ConfigFileName());
        QCOMPARE(cfg.ReadString(QStringLiteral("Options"), QStringLiteral("LastDoc"), {}), first);
        // The colour that did not read is written back as the default it took.
        QCOMPARE(cfg.ReadString(QStringLiteral("Options"), QStringLiteral("DefaultForeColor"), {}),
                 QStringLiteral("clBlack"));
    }

    void openAndNewDocuments() {
        TfrmMain main;
        main.FormCreate({});
        const QString existing = docPath("My notes.Jotwell");
        // The near-empty options and the foreign [Other] section make the byte comparison further
        // down worth something: filling in missing defaults or dropping an unknown section would
        // change the file.
        WriteBytes(existing, "[Options]\r\n\r\n[Other]\r\nx=1\r\n");
        QVERIFY(main.OpenDocumentFile(existing));
        QCOMPARE(main.DocumentInitials(), QStringLiteral("My"));
        QCOMPARE(main.DocumentOptions().DefaultForeColor, clWhite);
        QCOMPARE(main.DocumentOptions().FontName, QStringLiteral("Times New Roman"));
        QCOMPARE(main.mnuCurrent->text(), QStringLiteral("My notes.Jotwell"));
        QVERIFY(main.sysTray->toolTip().contains(QLatin1String("(My notes.Jotwell)")));

        // New on an existing file opens it unchanged.
        const QByteArray before = ReadBytes(existing);
        main.NewDocument(existing);
        QCOMPARE(ReadBytes(existing), before);

        const QString fresh = docPath("fresh.Jotwell");
        main.NewDocument(fresh);
        QCOMPARE(main.DocumentPath(), fresh);
        // Two sources meet in a new document. The colours are the application's black on white and
        // not those of the document open before, which had white text, while the initials "My" do
        // come from that document.
        QCOMPARE(ReadBytes(fresh),
                 QByteArray(
                     "[Options]\r\nDefaultForeColor=clBlack\r\nDefaultBackColor=clWhite\r\n"
                     "FontName=Times New Roman\r\nDoBackup=1\r\nDoNotifier=1\r\nInitials=My\r\n\r\n"
                     "[NoteForms]\r\nCount=0\r\n\r\n"));
        // The program is still running here, so this also shows that the recent list reaches the
        // disk when a document is opened and not first at exit.
        TBigIniFile cfg(ConfigFileName());
        QStringList recent;
        cfg.ReadList(QStringLiteral("MRU"), recent, QString());
        // The newest comes first: fresh was made last, existing was opened before it. Older
        // entries are left out of the comparison.
        QCOMPARE(recent.mid(0, 2), (QStringList{fresh, existing}));

        // A document that cannot be read: reported, and the open document stays.
        const QString unreadable = docPath("folder.Jotwell");
        // A folder under a document's name cannot be read as a file even by root, so the failure
        // does not depend on who runs the test, as one made with file permissions would.
        QVERIFY(QDir().mkpath(unreadable));
        ModalDriver driver;
        driver.Answer("QMessageBox", QStringLiteral("ErrorMessage"),
                      [](QWidget* w) { w->close(); });
        QVERIFY(!main.OpenDocumentFile(unreadable));
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(main.DocumentPath(), fresh);
    }

    // The Open dialog starts in the folder used last; where that is gone, in the documents
    // folder, else in the home folder: never in the folder the program was started from.
    void openStartsInAFolderThatIsThere() {
        TfrmMain main;
        main.FormCreate({});
        QStringList asked;
        // Notes the folder the dialog would start in and returns an empty name, which counts as a
        // cancelled dialog, so the open document stays the same through all three rounds.
        SetFileDialogAnswerForTesting([&asked](const FileDialogRequest& request) {
            asked << request.Directory;
            return QString();
        });
        const QString used = docPath("used");
        QVERIFY(QDir().mkpath(used));
        const QString documents = QDir::home().filePath(QStringLiteral("Documents"));
        // The vanished folder is listed twice on purpose. The setting is the same in rounds two
        // and three; what differs is whether the documents folder exists.
        for (const QString& last : {used + QLatin1Char('/'), docPath("gone/"), docPath("gone/")}) {
            // Two entries in asked mean that the third round is starting. Round one gave the
            // folder used last, round two the home folder because Documents was not there yet; it
            // is made now, and round three must pick it.
            if (asked.size() == 2)
                QVERIFY(QDir().mkpath(documents));
            main.SetLastFolder(last);
            main.actFileOpenExecute();
        }
        SetFileDialogAnswerForTesting({});
        QCOMPARE(asked, (QStringList{used + QLatin1Char('/'), QDir::homePath(), documents}));
    }

    // The picture is drawn by a free function, so no form is needed and the cases can be compared
    // pixel by pixel.
    void trayIconPicture() {
        const QImage ab = DrawTrayIconPixmap(QStringLiteral("Ab"), QString()).toImage();
        QCOMPARE(ab.size(), QSize(24, 24));
        QCOMPARE(QColor(ab.pixel(0, 0)), QColor(0x80, 0x80, 0x80)); // the frame
        // A point halfway down the right edge: the frame has to run round the picture and not just
        // touch the corner.
        QCOMPARE(QColor(ab.pixel(23, 12)), QColor(0x80, 0x80, 0x80));
        QCOMPARE(QColor(ab.pixel(1, 1)), QColor(0x1E, 0x1E, 0x1E)); // the ground
        // Counts the light pixels inside the frame, in rows and columns 1 to 22. The ground is far
        // too dark to pass 200, so they come from the letters. A low threshold is used because the
        // exact number depends on the font.
        int white = 0;
        for (int y = 1; y < 23; ++y)
            for (int x = 1; x < 23; ++x)
                white += QColor(ab.pixel(x, y)).lightness() > 200;
        QVERIFY2(white > 10, qPrintable(QString::number(white)));
        // Only the first two letters; the file name when there are no initials; "Jw" when
        // there are fewer than two letters.
        QCOMPARE(DrawTrayIconPixmap(QStringLiteral("Abc"), QString()).toImage(), ab);
        QCOMPARE(DrawTrayIconPixmap(QString(), QStringLiteral("Ab.Jotwell")).toImage(), ab);
        QCOMPARE(DrawTrayIconPixmap(QString(), QStringLiteral("x")).toImage(),
                 DrawTrayIconPixmap(QStringLiteral("Jw"), QString()).toImage());
        // Guards the comparisons above: if the letters made no difference to the picture, those
        // would hold for a blank icon as well.
        QVERIFY(DrawTrayIconPixmap(QStringLiteral("Jw"), QString()).toImage() != ab);
    }

    void trayMenu() {
        TfrmMain main;
        main.FormCreate({});
        QCOMPARE(menuCaptions(main.popMain),
                 (QStringList{QStringLiteral("Jotwell.Jotwell"),
                              QStringLiteral("-"),
                              QStringLiteral("&New"),
                              QStringLiteral("&Open"),
                              QStringLiteral("-"),
                              QStringLiteral("&Recent"),
                              QStringLiteral("-"),
                              QStringLiteral("&Add"),
                              QStringLiteral("Add from Clipboard"),
                              QStringLiteral("-"),
                              QStringLiteral("&Send to Clipboard"),
                              QStringLiteral("-"),
                              QStringLiteral("Editor"),
                              QStringLiteral("&Properties"),
                              QStringLiteral("&Merge conflict copies\u2026"),
                              QStringLiteral("-"),
                              QStringLiteral("&Settings"),
                              QStringLiteral("-"),
                              QStringLiteral("&Contents"),
                              QStringLiteral("&About"),
                              QStringLiteral("-"),
                              QStringLiteral("&Exit")}));
        // The top entry tells which document is open and is not a command, so it must stay
        // disabled.
        QVERIFY(!main.mnuCurrent->isEnabled());
        QCOMPARE(main.actApplicationExit->shortcut(), QKeySequence(QStringLiteral("Alt+C")));
        QCOMPARE(main.actFileNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));

        // Recent: the open document greyed out; Send to Clipboard: one item per note.
        const QString other = docPath("other.Jotwell");
        WriteBytes(other, "[Options]\r\n");
        main.OpenDocumentFile(other);
        // Opening the default document again moves it to the front of the recent list, which is
        // why it is expected at index 0 and other.Jotwell at index 1 below.
        main.OpenDocumentFile(DefaultDocumentName());
        main.Document().WriteString(QStringLiteral("{N1}"), QStringLiteral("Title"),
                                    QStringLiteral("First"));
        const QStringList body{QStringLiteral("line one"), QStringLiteral("line two")};
        // Stores the body the way the program does, as a count and numbered lines under the "Note"
        // prefix, so that Send to Clipboard can read it back.
        WriteMultiLine(&main.Document(), QStringLiteral("{N1}"), QStringLiteral("Note"), &body);
        main.Document().WriteList(QStringLiteral("Content"), {QStringLiteral("{N1}")});
        main.Viewer()->LoadDocument(); // the sub-menu lists the viewer's rows
        main.popMainPopup();
        // The sub-menu is filled when it is about to show. No menu is opened on screen here, so
        // the signal is sent by hand.
        emit main.mnuSendToClip->aboutToShow();
        const QList<QAction*> recent = main.mnuRecent->actions();
        QCOMPARE(recent.size(), 2);
        QCOMPARE(recent[0]->text(), QStringLiteral("Jotwell.Jotwell"));
        QVERIFY(!recent[0]->isEnabled());
        QCOMPARE(recent[1]->text(), QStringLiteral("other.Jotwell"));
        QCOMPARE(recent[1]->toolTip(), other);
        QVERIFY(recent[1]->isEnabled());
        const QList<QAction*> notes = main.mnuSendToClip->actions();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0]->text(), QStringLiteral("First"));
        notes[0]->trigger();
        // Each line is ended with CR LF, the last one included, so two lines give two line ends.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line one\r\nline two\r\n"));

        // MRUStyle 0 opens a recent document in this instance.
        rOptions app = main.ApplicationOptions();
        // The options are handed out as a copy: changing app has no effect until it is given back
        // with SetApplicationOptions().
        app.MRUStyle = 0;
        main.SetApplicationOptions(app);
        recent[1]->trigger();
        QCOMPARE(main.DocumentPath(), other);

        // The recent list is read from the settings file when the menu comes up, so removing the
        // file is enough to empty it.
        QFile::remove(ConfigFileName());
        // Only the list of ids goes; the {N1} section stays in the document. The viewer, and with
        // it the sub-menu, follows the list, so the note no longer counts.
        main.Document().EraseSection(QStringLiteral("Content"));
        main.Viewer()->LoadDocument();
        main.popMainPopup();
        QVERIFY(!main.mnuRecent->isEnabled());
        QVERIFY(!main.mnuSendToClip->isEnabled());
    }

    // The add flow: presets from the document, tags stored in capitals, the keys in order.
    void addNote() {
        TfrmMain main;
        StartFirstTime(main);
        main.Document().WriteString(QStringLiteral("Properties"), QStringLiteral("Subject"),
                                    QStringLiteral("Docs"));
        rOptions options = main.DocumentOptions();
        options.DefaultForeColor = 0x0000FF;
        options.FontName = QStringLiteral("DejaVu Sans");
        main.SetDocumentOptions(options);
        ModalDriver driver;
        QString caption, title, subject, font;
        TColor fore = 0;
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            caption = editor->windowTitle();
            title = editor->txtTitle->text();
            subject = editor->txtSubject->text();
            font = editor->cboFont->currentText();
            fore = editor->cbFore->ButtonColor();
            ModalDriver::Type(editor, "memNote", QStringLiteral("the body"));
            editor->txtTags->setText(QStringLiteral("work, Home"));
            QTRY_VERIFY(editor->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
            ModalDriver::ClickButton(editor, QStringLiteral("OK"));
        });
        driver.Answer("TfrmDLGEditor", QString(), [](QWidget* w) { ModalDriver::CloseBox(w); });
        main.actNoteAddExecute();
        main.actNoteAddExecute(); // cancelled: nothing stored
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        // The extension of the document's file name, with its dot.
        QCOMPARE(caption, QStringLiteral(".Jotwell - Jotwell :: Add Note"));
        QCOMPARE(title, QStringLiteral("Note - 12/15/2026 9:05:07 PM"));
        QCOMPARE(subject, QStringLiteral("Docs"));
        QCOMPARE(font, QStringLiteral("DejaVu Sans"));
        QCOMPARE(fore, TColor(0x0000FF));

        TBigIniFile doc(DefaultDocumentName());
        QStringList content;
        doc.ReadList(QStringLiteral("Content"), content, QString());
        QCOMPARE(content.size(), 1);
        const QString id = content.first();
        QCOMPARE(id.size(), 38);
        QStringList keys;
        doc.ReadSection(id, keys);
        QCOMPARE(keys, (QStringList{"Title",       "NoteCount",    "NoteLine0",   "Subject",
                                    "Category",    "SubCategory",  "Tags",        "Fore",
                                    "Back",        "FontName",     "URL",         "AssociatedFile",
                                    "CreatedDate", "ModifiedDate", "CreatedTime", "ModifiedTime",
                                    "Comment",     "Remarks",      "Keywords",    "MetaCount",
                                    "CreatedISO",  "ModifiedISO"}));
        QCOMPARE(doc.ReadString(id, QStringLiteral("Tags"), {}), QStringLiteral("WORK, HOME"));
        QCOMPARE(doc.ReadString(id, QStringLiteral("Fore"), {}), QStringLiteral("clRed"));
        QCOMPARE(doc.ReadString(id, QStringLiteral("CreatedTime"), {}),
                 QStringLiteral("9:05:07 PM"));
    }

    // A note whose save fails under a hot-key capture: the standard error box names the
    // file and the system's reason, nothing escapes, capture keeps working, and the note
    // is kept for the next save, which writes both notes.
    void failedSaveUnderCapture() {
        TfrmMain main;
        StartFirstTime(main);
        // Makes an editor handler for a given title. The handler keeps its own copy, because the
        // driver runs it long after the argument passed here is gone.
        const auto typeNote = [](const QString& title) {
            return [title](QWidget* w) {
                auto* editor = static_cast<TfrmDLGEditor*>(w);
                editor->txtTitle->setText(title);
                ModalDriver::Type(editor, "memNote", QStringLiteral("body"));
                QTRY_VERIFY(editor->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
                ModalDriver::ClickButton(editor, QStringLiteral("OK"));
            };
        };
        ModalDriver driver;
        QString error;
        driver.Answer("TfrmDLGEditor", QString(), typeNote(QStringLiteral("kept")));
        driver.Answer("QMessageBox", QStringLiteral("ErrorMessage"), [&](QWidget* w) {
            error = static_cast<QMessageBox*>(w)->text();
            w->close();
        });
        driver.Answer("TfrmDLGEditor", QString(), typeNote(QStringLiteral("second")));

        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Writing past the size limit raises SIGXFSZ, which by default ends the process. Ignored,
        // it lets the write fail with EFBIG instead, which the program can report; so this has to
        // come before the limit is lowered.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // The present file plus 16 bytes: the old content would still fit, the document with a
        // further note does not. Only the soft limit is lowered, so it can be raised again without
        // special rights.
        small.rlim_cur = rlim_t(QFileInfo(DefaultDocumentName()).size() + 16);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const QByteArray before = ReadBytes(DefaultDocumentName());
        bool escaped = false;
        // An exception must not leave the function here, or the limit and the signal handler would
        // stay changed for the tests that follow. It is noted and checked after both are restored.
        try {
            main.HotKeyMessage(TfrmMain::HotKeyAddNote);
        } catch (...) {
            escaped = true;
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!escaped);
        // A save that fails halfway must leave the former file whole, not cut short or emptied.
        QCOMPARE(ReadBytes(DefaultDocumentName()), before);
        QVERIFY2(error.contains(DefaultDocumentName()), qPrintable(error));
        // The text is asked of the system instead of being spelled out, since its wording depends
        // on the C library and its locale.
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
        QCOMPARE(main.Viewer()->Notes->rowCount(), 1); // shown, though not yet on disk

        main.actNoteAddExecute(); // capture still works
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        TBigIniFile doc(DefaultDocumentName());
        QStringList content;
        doc.ReadList(QStringLiteral("Content"), content, QString());
        QCOMPARE(content.size(), 2);
        // The first title is the note whose save failed: it was held in memory and went to disk
        // with the second one, in the order of capture.
        QCOMPARE(doc.ReadString(content[0], QStringLiteral("Title"), {}), QStringLiteral("kept"));
        QCOMPARE(doc.ReadString(content[1], QStringLiteral("Title"), {}), QStringLiteral("second"));
    }

    // A note added to a text file opened by mistake: the question, No keeps the file as it
    // is, and the note goes to the new document that Save As then makes.
    void captureIntoAFileThatIsNoDocument() {
        const QString text = m_home->filePath(QStringLiteral("notes.txt"));
        WriteBytes(text, "Shopping\nmilk\n");
        TfrmMain main;
        main.FormCreate({text});
        QVERIFY(main.DocumentIsForeign());
        const QString fresh = m_home->filePath(QStringLiteral("fresh.Jotwell"));
        // Only a save dialog is given a name. A dialog for opening would get an empty answer and
        // so count as cancelled.
        SetFileDialogAnswerForTesting(
            [&](const FileDialogRequest& r) { return r.Save ? fresh : QString(); });
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->txtTitle->setText(QStringLiteral("kept elsewhere"));
            ModalDriver::Type(editor, "memNote", QStringLiteral("body"));
            QTRY_VERIFY(editor->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
            ModalDriver::ClickButton(editor, QStringLiteral("OK"));
        });
        // Queued after the editor: the question comes when the finished note is about to be
        // stored, not when the editor opens.
        driver.Answer("TfrmAsk", QString(),
                      [](QWidget* w) { ModalDriver::ClickButton(w, QStringLiteral("No")); });
        main.actNoteAddExecute();
        SetFileDialogAnswerForTesting({});
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        // Closed before the text file is read, so that a write at exit would be noticed as well.
        main.FormClose();
        QCOMPARE(ReadBytes(text), QByteArray("Shopping\nmilk\n"));
        QCOMPARE(main.DocumentPath(), fresh);
        TBigIniFile doc(fresh);
        QStringList content;
        doc.ReadList(QStringLiteral("Content"), content, QString());
        QCOMPARE(content.size(), 1);
        QCOMPARE(doc.ReadString(content[0], QStringLiteral("Title"), {}),
                 QStringLiteral("kept elsewhere"));
    }

    // Shutdown lets go of everything that starts commands before the document: while the
    // error box of a failed save at exit is up, no timer or tray click reaches it.
    void shutdownReleasesTriggersFirst() {
        TfrmMain main;
        main.FormCreate({});
        // 4096 characters are four times the limit of 1024 bytes set below, so the save at exit is
        // sure to fail. The change is made in memory only, which leaves something to save.
        main.Document().WriteString(QStringLiteral("S"), QStringLiteral("k"), QString(4096, 'x'));
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        ModalDriver driver;
        // Starts as true, so the check at the end cannot pass if the error box never came up and
        // the handler did not run.
        bool autoSaveRunning = true;
        driver.Answer("QMessageBox", QStringLiteral("ErrorMessage"), [&](QWidget* w) {
            // Looked at while the error box is up. After FormClose() the timer would be stopped in
            // either order, and the test would prove nothing.
            autoSaveRunning = main.Viewer()->tmrAutoSave->isActive();
            w->close();
        });
        main.FormClose();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(!autoSaveRunning);
        QVERIFY(!main.sysTray->isVisible());
    }

    // "Exit" ends the program also while the viewer is shown (its close only hides it).
    void exitWithTheViewerShown() {
        TfrmMain main;
        main.FormCreate({});
        main.Viewer()->show();
        // Queued so that it runs once exec() below has started; quitting has no effect on an event
        // loop that is not running yet.
        QTimer::singleShot(0, &main, [&main] { main.actApplicationExitExecute(); });
        QTimer guard;
        guard.setSingleShot(true);
        // Turns a hang into a failure: if Exit does not end the loop within five seconds, the
        // guard does so with code 1, and the comparison with 0 below fails.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(QFile::exists(ConfigFileName()));
    }

    // Mouse rules, hot keys, hand-over commands, and one capture at a time.
    void triggers() {
        TfrmMain main;
        StartFirstTime(main);
        // The offscreen platform has no notification area: the viewer is shown instead, and
        // closing it only minimises it.
        QVERIFY(main.Viewer()->isVisible());
        main.Viewer()->close();
        QVERIFY(main.Viewer()->isVisible());
        QVERIFY(main.Viewer()->isMinimized());
        // Hidden by hand, since closing just minimises it here; otherwise the check after the tray
        // click would pass without the click doing anything.
        main.Viewer()->hide();
        // There is no icon to click on this platform, so the signal a left click would send is
        // sent directly.
        emit main.sysTray->activated(QSystemTrayIcon::Trigger);
        QVERIFY(main.Viewer()->isVisible());
        main.Viewer()->hide();
        main.actViewEditor->trigger();
        QVERIFY(main.Viewer()->isVisible());

        QApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
        ModalDriver driver;
        QStringList seen;
        // The four handlers are used in this order, one for each editor that opens: the middle
        // click, the hot key held back meanwhile, a hot key on its own, and the command handed
        // over by another instance.
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            seen << QStringLiteral("middle");
            // A hot key while the editor is open waits for it.
            main.HotKeyMessage(TfrmMain::HotKeyAddFromClipboard);
            ModalDriver::CloseBox(w);
        });
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            // The title is the proof that this editor came from the clipboard command: it was
            // filled with the clipboard's text.
            seen << static_cast<TfrmDLGEditor*>(w)->txtTitle->text();
            ModalDriver::CloseBox(w);
        });
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            seen << QStringLiteral("hot key");
            ModalDriver::CloseBox(w);
        });
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            seen << QStringLiteral("handed over");
            ModalDriver::CloseBox(w);
        });
        emit main.sysTray->activated(QSystemTrayIcon::MiddleClick);
        // Waits for the capture that was held back, which may start only after the call that
        // opened the first editor has returned.
        QTRY_COMPARE(seen.size(), 2);
        main.HotKeyMessage(TfrmMain::HotKeyAddNote);
        const QString other = docPath("handed.Jotwell");
        WriteBytes(other, "[Options]\r\n");
        // A switch and a file name arrive together and both must take effect: the editor opens,
        // and the document handed over is the open one at the end.
        main.sysUniqueOtherInstance({QStringLiteral("--add-note"), other});
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(seen, (QStringList{QStringLiteral("middle"), QStringLiteral("from the clipboard"),
                                    QStringLiteral("hot key"), QStringLiteral("handed over")}));
        QCOMPARE(main.DocumentPath(), other);
    }

    // Where the clipboard can only be read by the program with the focus (Wayland), its text
    // arrives once the editor shows: it fills the editor then, unless the user typed already.
    void clipboardTextThatComesLate() {
        TfrmMain main;
        StartFirstTime(main);
        QApplication::clipboard()->clear();
        ModalDriver driver;
        QString title, typed;
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            // Setting the text while the editor is open plays the late arrival: the clipboard was
            // empty when the command started.
            QApplication::clipboard()->setText(QStringLiteral("late text"));
            title = editor->txtTitle->text();
            ModalDriver::CloseBox(w); // nothing typed: closes without asking
        });
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->memNote->setPlainText(QStringLiteral("typed first"));
            // Arrives after the body has text, so it must be ignored: typed has to stay "typed
            // first".
            QApplication::clipboard()->setText(QStringLiteral("later still"));
            typed = editor->BodyLines().join(QLatin1Char('|'));
            // Emptied again, so that closing the box finds nothing unsaved to ask about; a
            // question would have no answer queued.
            editor->memNote->clear();
            ModalDriver::CloseBox(w);
        });
        QApplication::clipboard()->clear();
        main.HotKeyMessage(TfrmMain::HotKeyAddFromClipboard);
        // The first handler left "late text" on the clipboard. Without this the second editor
        // would open with it at once, and nothing would come late.
        QApplication::clipboard()->clear();
        main.HotKeyMessage(TfrmMain::HotKeyAddFromClipboard);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(title, QStringLiteral("late text"));
        QCOMPARE(typed, QStringLiteral("typed first"));
    }

    // The first start's balloon is a notice like any other: not when the document's notices
    // are off. It names the hot keys as they are set, and says nothing of a cleared one.
    void firstStartBalloon_data() {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("notice"); // empty: none
        QTest::newRow("notices on")
            << QByteArray("DoNotifier=1\r\n")
            << QStringLiteral("Left click its icon for the viewer. Middle click it, or press "
                              "Ctrl+Super+A anywhere, to add a note. Ctrl+Shift+Super+A adds "
                              "the clipboard as a note.");
        QTest::newRow("notices off") << QByteArray("DoNotifier=0\r\n") << QString();
    }
    void firstStartBalloon() {
        QFETCH(QByteArray, options);
        QFETCH(QString, notice);
        const QString doc = docPath("first.Jotwell");
        WriteBytes(doc, "[Options]\r\n" + options + "\r\n[Content]\r\nCount=0\r\n\r\n");
        TfrmMain main;
        main.FormCreate({doc});
        // The balloon comes once the program is up: after what start-up queued, as this does.
        bool up = false;
        QTimer::singleShot(0, &main, [&up] { up = true; });
        QTRY_VERIFY(up);
        QCOMPARE(main.LastNotice().Title == QLatin1String("Jotwell runs in the notification area")
                     ? main.LastNotice().Text
                     : QString(),
                 notice);
        main.FormClose();
    }

    // A hot key that cannot be taken (here none can) is told only when the user asked for it.
    void missingHotKeysTold_data() {
        QTest::addColumn<bool>("tell");
        QTest::newRow("not asked") << false;
        QTest::newRow("asked") << true;
    }
    void missingHotKeysTold() {
        QFETCH(bool, tell);
        QVERIFY(QDir().mkpath(AppDataDir()));
        {
            TBigIniFile cfg(ConfigFileName());
            cfg.WriteBool(QStringLiteral("Options"), QStringLiteral("ReportMissingHotKeys"), tell);
        }
        // No other notice: the backup's would be the last one.
        const QString doc = docPath("keys.Jotwell");
        WriteBytes(doc, "[Options]\r\nDoNotifier=0\r\n\r\n[Content]\r\nCount=0\r\n\r\n");
        TfrmMain main;
        main.FormCreate({doc});
        QCoreApplication::processEvents();
        QCOMPARE(main.LastNotice().Text.contains(QLatin1String("could not be registered")), tell);
        if (tell)
            QVERIFY(main.LastNotice().Text.contains(
                QLatin1String("Ctrl+Super+A (jotwell --add-note) and Ctrl+Shift+Super+A")));
        main.FormClose();
    }
};

// Provides main() with an application object and runs the test slots in the order they are
// declared. The class is defined in this .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestMain)
#include "tst_main.moc"
