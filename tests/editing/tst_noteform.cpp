// The note form: how it fills from the document, dragging by its caption strip, staying on
// top, its links and its edit flow; and where a stored place is shown.

#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"
#include "editing/uNote.h"
#include "platform/ColorConvert.h"
#include "platform/DesktopOpen.h"
#include "platform/ScreenPlace.h"
#include "shell/uMain.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "support/ViewerSession.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Three notes that differ in what their links may do: {A} has a web address and a plain file, {B}
// a file: address and a folder, {C} neither. Only {A} has a stored place, so a test that needs one
// for another note appends its own [Form_...] section. Lines end in CRLF, and the byte comparisons
// below rely on that.
const QByteArray Fixture =
    "[Content]\r\nCount=3\r\n1={A}\r\n2={B}\r\n3={C}\r\n\r\n"
    "[{A}]\r\nTitle=alpha\r\nNoteCount=2\r\nNoteLine0=first line\r\nNoteLine1=\tsecond\r\n"
    "Tags=ONE\r\nFore=$000000FF\r\nBack=clYellow\r\nFontName=DejaVu Serif\r\n"
    "Keywords=k1, k2\r\nURL=https://example.org/a\r\nAssociatedFile=/etc/hostname\r\n\r\n"
    "[Form_{A}]\r\nTop=40\r\nLeft=30\r\n\r\n"
    "[{B}]\r\nTitle=beta\r\nURL=file:///usr/bin/xterm\r\nAssociatedFile=/etc\r\n\r\n"
    "[{C}]\r\nTitle=gamma\r\nTags=THREE\r\n\r\n";

// Gives the same local moment on every call, so code that reads the clock through the test hook
// sees no time pass.
QDateTime fixedClock() {
    return QDateTime(QDate(2026, 12, 15), QTime(21, 5, 7));
}

QColor colourOf(QWidget* w, QPalette::ColorRole role) {
    return w->palette().color(role);
}

} // namespace

// QtTest runs each private slot as a test, apart from initTestCase, init, cleanup and the _data
// slots that supply rows. Helpers such as open() and doc() therefore belong in the plain private
// section; as slots without parameters they could be taken for tests.
class TestNoteForm : public QObject {
    Q_OBJECT

private:
    TViewerSession m_session;
    // Addresses handed to the desktop opener, in order of arrival. init() empties the list after
    // the session has started, so a test sees only what it caused itself.
    QList<QUrl> m_opened;

    // Opens the note through the main window, then finds its form by id among the open ones. The
    // result is null when no form with that id is there, so check it before use.
    TfrmNote* open(const QString& id) {
        m_session.Main->OpenNoteForm(id);
        for (TfrmNote* form : m_session.Main->NoteForms())
            if (form->NoteId() == id)
                return form;
        return nullptr;
    }
    // Reads the file from disk afresh on each call, so comparisons show what was really written,
    // not what the program holds in memory.
    QByteArray doc() const { return ReadBytes(m_session.Doc); }

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        SetClockForTesting(&fixedClock);
        // Records the address and reports success, so no browser or file manager is started. The
        // hook is set once and stays for all the tests.
        SetDesktopOpenerForTesting([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    // Runs before every test and every data row. The locale is set before the session begins, and
    // cleanup() ends the session before it puts the C locale back.
    void init() {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        m_session.Begin(QStringLiteral("notes.Jotwell"));
        m_session.Start(Fixture);
        m_opened.clear();
    }
    void cleanup() {
        m_session.End();
        QLocale::setDefault(QLocale::c());
    }

    // What each key of a note gives the form; a missing key or a colour that does not read
    // gives the form's own defaults: "Untitled", black on white, Times New Roman.
    void fillsFromTheNote_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QColor>("fore");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("text");
        // Colour numbers hold blue in the high byte and red in the low one: $00FF0000 is pure
        // blue, and the decimal 65280, which is $0000FF00, is pure green.
        QTest::newRow("every key") << QByteArray("Title=t\r\nNoteCount=2\r\nNoteLine0=a\r\n"
                                                 "NoteLine1=b\r\nFore=$00FF0000\r\nBack=65280\r\n"
                                                 "FontName=DejaVu Sans\r\n")
                                   << "t" << QColor(0, 0, 255) << QColor(0, 255, 0) << "DejaVu Sans"
                                   << "a\nb";
        QTest::newRow("no keys but the title")
            << QByteArray("Title=x\r\n") << "x" << QColor(Qt::black) << QColor(Qt::white)
            << "Times New Roman"
            << "";
        QTest::newRow("colours that do not read")
            << QByteArray("Title=x\r\nFore=ink\r\nBack=$GG\r\n") << "x" << QColor(Qt::black)
            << QColor(Qt::white) << "Times New Roman"
            << "";
        // White text is the opposite of the black default, so this row cannot pass by falling back
        // to the defaults.
        QTest::newRow("colour names")
            << QByteArray("Title=x\r\nFore=clWhite\r\nBack=clNavy\r\n") << "x" << QColor(Qt::white)
            << QColor(0, 0, 128) << "Times New Roman"
            << "";
    }
    void fillsFromTheNote() {
        QFETCH(QByteArray, section);
        // Starts the session again with a document of one note, in place of the fixture that
        // init() loaded.
        m_session.Start("[Content]\r\nCount=1\r\n1={N}\r\n\r\n[{N}]\r\n" + section + "\r\n");
        TfrmNote* form = open(QStringLiteral("{N}"));
        QVERIFY(form);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QCOMPARE(form->stCaption->text(), caption);
        QCOMPARE(form->memNote->toPlainText(), text);
        QFETCH(QColor, fore);
        QFETCH(QColor, back);
        // The note's back colour has to reach the form, the memo and the strip, each through its
        // own palette role; the fore colour is checked on the memo's text and the strip's text.
        QCOMPARE(colourOf(form, QPalette::Window), back);
        QCOMPARE(colourOf(form->memNote, QPalette::Base), back);
        QCOMPARE(colourOf(form->memNote, QPalette::Text), fore);
        QCOMPARE(colourOf(form->stCaption, QPalette::WindowText), fore);
        QCOMPARE(colourOf(form->stCaption, QPalette::Window), back);
        QFETCH(QString, face);
        QCOMPARE(form->font().family(), face);
        QCOMPARE(form->memNote->font().family(), face);
        // The note chooses only the face. The sizes, 12 points for the memo and 10 for the strip,
        // are the same in every row.
        QCOMPARE(form->memNote->font().pointSize(), 12);
        QCOMPARE(form->stCaption->font().pointSize(), 10);
        QVERIFY(form->memNote->isReadOnly());
        QCOMPARE(form->Tag(), 101010);
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    }

    // Releasing the strip after a drag writes the new place at once; the form moved with the
    // mouse. A click that moves nothing writes nothing.
    void dragWritesThePlace() {
        TfrmNote* form = open(QStringLiteral("{A}"));
        QVERIFY(form);
        // Left is x and Top is y, so Top=40 with Left=30 reads as (30, 40).
        QCOMPARE(form->pos(), QPoint(30, 40));
        const QByteArray before = doc();
        QTest::mouseClick(form->stCaption, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(doc(), before);

        QTest::mousePress(form->stCaption, Qt::LeftButton, {}, QPoint(20, 10));
        // The local position stays at the press point (20, 10) and only the global one advances,
        // by (75, 52), so the form has to follow the global position. From (30, 40) that gives
        // (105, 92). The left button is passed as held, not as the button that changed.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 10),
                         form->stCaption->mapToGlobal(QPointF(95, 62)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(form->stCaption, &move);
        QCOMPARE(form->pos(), QPoint(105, 92));
        // The strip has moved along with the form, so this local point now lies further on again
        // on the screen. The release must store the place the drag reached and not move the form
        // once more.
        QTest::mouseRelease(form->stCaption, Qt::LeftButton, {}, QPoint(95, 62));
        QVERIFY(doc().contains("[Form_{A}]\r\nTop=92\r\nLeft=105\r\n"));
        QCOMPARE(form->Place(), QPoint(105, 92));
    }

    // A place no screen shows any more: the form shows on the screen, the stored place stays
    // until the user moves the form.
    void aLostPlaceShowsOnTheScreen() {
        m_session.Start(Fixture + "[Form_{C}]\r\nTop=-5000\r\nLeft=9000\r\n\r\n");
        TfrmNote* form = open(QStringLiteral("{C}"));
        QVERIFY(form);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(form->geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(form->x()).arg(form->y())));
        // Place() gives the stored place, which here differs from where the window really is.
        QCOMPARE(form->Place(), QPoint(9000, -5000));
        // Closing must not replace the stored place with the substitute the form was shown at.
        m_session.Main->FormClose();
        QVERIFY(doc().contains("[Form_{C}]\r\nTop=-5000\r\nLeft=9000\r\n"));
    }

    void stayOnTopToggles() {
        TfrmNote* form = open(QStringLiteral("{A}"));
        QVERIFY(form);
        const QByteArray before = doc();
        QVERIFY(!form->StaysOnTop());
        form->mnuStayOnTop->trigger();
        QVERIFY(form->StaysOnTop());
        QVERIFY(form->mnuStayOnTop->isChecked());
        // In Qt, changing a window's flags with setWindowFlags hides it, so this check catches a
        // toggle that leaves the form hidden.
        QVERIFY(form->isVisible());
        form->mnuStayOnTop->trigger();
        QVERIFY(!form->StaysOnTop());
        QVERIFY(!form->mnuStayOnTop->isChecked());
        QCOMPARE(doc(), before); // the registry stores the state with the places
    }

    // Only web addresses and existing files are handed to the desktop.
    void linksOpenOnlyWhatTheyMay() {
        TfrmNote* alpha = open(QStringLiteral("{A}"));
        // MenuItem2 opens the note's URL and MenuItem1 its associated file, which arrives as a
        // file address. The file has to exist on the machine that runs the test.
        alpha->MenuItem2->trigger();
        alpha->MenuItem1->trigger();
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/a")),
                                        QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))}));
        m_opened.clear();
        TfrmNote* beta = open(QStringLiteral("{B}"));
        ModalDriver driver;
        // The answer is registered before the trigger, because a modal box holds up trigger()
        // until something closes it. It serves the file: address of {B}; no further answer is
        // registered for the folder or for {C}.
        driver.Answer("TfrmDLGWarning", QString(), [](QWidget* w) { ModalDriver::CloseBox(w); });
        beta->MenuItem2->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        beta->MenuItem1->trigger(); // a folder
        TfrmNote* gamma = open(QStringLiteral("{C}"));
        gamma->MenuItem2->trigger(); // none at all
        gamma->MenuItem1->trigger();
        QVERIFY(m_opened.isEmpty());
    }

    // Cancel writes nothing, yet the tags are gathered into the master list all the same.
    void editThenCancel() {
        TfrmNote* form = open(QStringLiteral("{A}"));
        {
            // Empties the stored tag list first, so tags found in it at the end must come from
            // this edit. The block ends the settings object's life before the program works with
            // the same file.
            TBigIniFile settings(m_session.Main->SettingsFile());
            settings.WriteList(QStringLiteral("Tags"), {});
            settings.UpdateFile();
        }
        const QByteArray before = doc();
        ModalDriver driver;
        bool boxDisabled = false;
        QString face;
        int size = 0;
        // Runs while trigger() is still inside the modal editor. The values are copied to locals
        // and checked later, since a failing QVERIFY in here would leave only the lambda and not
        // the test.
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            // With the note's form already open, the box must be ticked and locked.
            boxDisabled =
                editor->chkShowNoteForm->isChecked() && !editor->chkShowNoteForm->isEnabled();
            face = editor->memNote->font().family();
            size = editor->memNote->font().pointSize();
            editor->txtTitle->setText(QStringLiteral("changed"));
            ModalDriver::ClickButton(editor, QStringLiteral("Cancel"));
        });
        form->mnuEdit->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(boxDisabled);
        QCOMPARE(face, QStringLiteral("DejaVu Serif"));
        QVERIFY(size != 11); // the face only: the size stays the editor's
        QCOMPARE(doc(), before);
        QCOMPARE(form->stCaption->text(), QStringLiteral("alpha"));
        TBigIniFile settings(m_session.Main->SettingsFile());
        QStringList tags;
        settings.ReadList(QStringLiteral("Tags"), tags, QString());
        // THREE belongs to {C}, which was not edited, so the tags have to be gathered from the
        // whole document.
        QVERIFY2(tags.contains(QStringLiteral("ONE")) && tags.contains(QStringLiteral("THREE")),
                 qPrintable(tags.join(QLatin1Char(','))));
    }

    // OK stores the note in key order and the form shows it at once, with its keywords and
    // its line breaks as typed (a line longer than the memo is wide stays one line); the
    // viewer's row and tag pane follow.
    void editThenOk() {
        TfrmNote* form = open(QStringLiteral("{A}"));
        // Sixty times five characters less the trailing space: 299 characters without a line
        // break.
        const QString longLine = QStringLiteral("word ").repeated(60).trimmed();
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->txtTitle->setText(QStringLiteral("alpha 2"));
            editor->memNote->setPlainText(QStringLiteral("one\n") + longLine +
                                          QStringLiteral("\n\nfour"));
            editor->txtTags->setText(QStringLiteral("TWO"));
            ModalDriver::ClickButton(editor, QStringLiteral("OK"));
        });
        form->mnuEdit->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        const QByteArray bytes = doc();
        // The text has four lines, counting the blank one, which is stored as an empty NoteLine2
        // so that the numbering has no gap.
        QVERIFY(
            bytes.contains("[{A}]\r\nTitle=alpha 2\r\nNoteCount=4\r\nNoteLine0=one\r\nNoteLine1=" +
                           longLine.toUtf8() + "\r\nNoteLine2=\r\nNoteLine3=four\r\n"));
        QVERIFY(bytes.contains("Keywords=k1, k2\r\n"));
        QCOMPARE(form->stCaption->text(), QStringLiteral("alpha 2"));
        QCOMPARE(form->memNote->toPlainText(),
                 QStringLiteral("one\n") + longLine + QStringLiteral("\n\nfour"));
        TfrmViewer* viewer = m_session.Viewer();
        QCOMPARE(viewer->Notes->Row(0).Caption(), QStringLiteral("alpha 2"));
        QCOMPARE(viewer->Notes->Row(0).Cell(cellTags), QStringLiteral("TWO"));
        QStringList paneTags;
        for (int i = 0; i < viewer->lvTags->topLevelItemCount(); ++i)
            paneTags << viewer->lvTags->topLevelItem(i)->text(0);
        // Only {A} carried ONE, so that tag has to leave the pane once TWO replaces it.
        QVERIFY2(paneTags.contains(QStringLiteral("TWO")) &&
                     !paneTags.contains(QStringLiteral("ONE")),
                 qPrintable(paneTags.join(QLatin1Char(','))));
    }

    // Where a stored place shows, on a desktop of two screens side by side.
    void nearestVisiblePlace_data() {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("shown");
        // A place is kept while the form can still be reached: at x 1200 its 274 pixels run over
        // the seam at 1280, and at x 2500 only 60 pixels show, yet both stay. Otherwise the whole
        // form is brought onto the nearest screen, so x 9000 becomes 2560 - 274 = 2286, and y 1500
        // under the second screen becomes 1200 - 235 = 965.
        QTest::newRow("on the first screen") << QPoint(100, 100) << QPoint(100, 100);
        QTest::newRow("across the seam") << QPoint(1200, 300) << QPoint(1200, 300);
        QTest::newRow("partly off the right edge") << QPoint(2500, 300) << QPoint(2500, 300);
        QTest::newRow("grip off the top") << QPoint(300, -10) << QPoint(300, 24);
        QTest::newRow("far right") << QPoint(9000, 300) << QPoint(2560 - 274, 300);
        QTest::newRow("far away") << QPoint(-9000, 9000) << QPoint(0, 1024 - 235);
        QTest::newRow("under the second screen") << QPoint(1500, 1500) << QPoint(1500, 1200 - 235);
    }
    void nearestVisiblePlace() {
        QFETCH(QPoint, stored);
        // Each screen gives its full rectangle and then the part left for windows. The first loses
        // its top 24 rows, which is why a form at y -10 comes back at y 24 and not 0.
        const QList<TScreenArea> screens = {
            {QRect(0, 0, 1280, 1024), QRect(0, 24, 1280, 1000)},
            {QRect(1280, 0, 1280, 1200), QRect(1280, 0, 1280, 1200)},
        };
        QFETCH(QPoint, shown);
        QCOMPARE(NearestVisiblePlace(QRect(stored, QSize(274, 235)), screens, 24), shown);
    }
};

// Supplies main() with the application object that widgets need. The .moc include has to follow
// the class, because its Q_OBJECT code is declared in this source and not in a header.
QTEST_MAIN(TestNoteForm)
#include "tst_noteform.moc"
