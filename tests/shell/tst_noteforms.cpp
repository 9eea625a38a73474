// The note-form registry of the main form: forms opened by the document, the viewer and
// capture, found again in any letter case, stored at exit and when documents change.

#include "dialogs/uAsk.h"
#include "dialogs/uWarning.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"
#include "editing/uNote.h"
#include "shell/uMain.h"
#include "support/ModalDriver.h"
#include "support/NoteFormDrag.h"
#include "support/TestSupport.h"
#include "support/ViewerSession.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

const QByteArray Fixture = "[Content]\r\nCount=3\r\n1={A}\r\n2={B}\r\n3={C}\r\n\r\n"
                           "[{A}]\r\nTitle=alpha\r\n\r\n"
                           "[{B}]\r\nTitle=beta\r\n\r\n"
                           "[{C}]\r\nTitle=gamma\r\n\r\n";

QDateTime fixedClock() {
    return QDateTime(QDate(2026, 12, 15), QTime(21, 5, 7));
}

QStringList openIds(TfrmMain* main) {
    QStringList ids;
    for (TfrmNote* form : main->NoteForms())
        ids << form->NoteId();
    return ids;
}

TfrmNote* formOf(TfrmMain* main, const QString& id) {
    for (TfrmNote* form : main->NoteForms())
        if (form->NoteId().compare(id, Qt::CaseInsensitive) == 0)
            return form;
    return nullptr;
}

// The place section of a form at this place, as the file holds it.
QByteArray placeBytes(const QString& id, const QPoint& at, bool onTop) {
    return QStringLiteral("[Form_%1]\r\nTop=%2\r\nLeft=%3\r\nStayOnTop=%4\r\n")
        .arg(id)
        .arg(at.y())
        .arg(at.x())
        .arg(onTop ? 1 : 0)
        .toUtf8();
}

} // namespace

class TestNoteForms : public QObject {
    Q_OBJECT

private:
    TViewerSession m_session;
    TfrmMain* main() { return m_session.Main.get(); }
    QByteArray doc() const { return ReadBytes(m_session.Doc); }

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        SetClockForTesting(&fixedClock);
    }
    void init() {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        m_session.Begin(QStringLiteral("notes.Jotwell"));
        m_session.Start(Fixture);
    }
    void cleanup() {
        m_session.End();
        QLocale::setDefault(QLocale::c());
    }

    // Two forms, one kept on top, one dragged; exit stores both, the next start brings them
    // back at their places, the one on top on top again.
    void formsComeBackAtTheNextStart() {
        main()->OpenNoteForm(QStringLiteral("{A}"));
        main()->OpenNoteForm(QStringLiteral("{C}"));
        TfrmNote* alpha = formOf(main(), QStringLiteral("{A}"));
        TfrmNote* gamma = formOf(main(), QStringLiteral("{C}"));
        QVERIFY(alpha && gamma);
        QVERIFY(alpha->pos() != gamma->pos()); // never placed: side by side, not one on another
        alpha->mnuStayOnTop->trigger();
        DragNoteForm(gamma, 40, 30);
        const QPoint alphaAt = alpha->pos();
        const QPoint gammaAt = gamma->pos();
        main()->FormClose();
        const QByteArray bytes = doc();
        QVERIFY(bytes.contains("[NoteForms]\r\nCount=2\r\n1={A}\r\n2={C}\r\n"));
        QVERIFY(bytes.contains(placeBytes(QStringLiteral("{A}"), alphaAt, true)));
        QVERIFY(bytes.contains(placeBytes(QStringLiteral("{C}"), gammaAt, false)));

        m_session.Restart();
        QCOMPARE(openIds(main()), (QStringList{QStringLiteral("{A}"), QStringLiteral("{C}")}));
        alpha = formOf(main(), QStringLiteral("{A}"));
        gamma = formOf(main(), QStringLiteral("{C}"));
        QCOMPARE(alpha->pos(), alphaAt);
        QCOMPARE(gamma->pos(), gammaAt);
        QVERIFY(alpha->StaysOnTop() && alpha->mnuStayOnTop->isChecked());
        QVERIFY(!gamma->StaysOnTop());
        QVERIFY(alpha->isVisible() && gamma->isVisible());
    }

    void oneFormPerNoteInAnyLetterCase() {
        main()->OpenNoteForm(QStringLiteral("{A}"));
        TfrmNote* first = formOf(main(), QStringLiteral("{A}"));
        main()->OpenNoteForm(QStringLiteral("{a}"));
        QCOMPARE(main()->NoteForms().size(), 1);
        QCOMPARE(formOf(main(), QStringLiteral("{A}")), first);
        QVERIFY(main()->IsNoteFormOpen(QStringLiteral("{a}")));
        QVERIFY(!main()->IsNoteFormOpen(QStringLiteral("{B}")));
    }

    // One note's form closes, found in any letter case, its place left unwritten; an id with
    // no form open closes nothing. Many ids close their forms one by one the same way.
    void closeOneForm() {
        for (const char* id : {"{A}", "{B}", "{C}"})
            main()->OpenNoteForm(QString::fromLatin1(id));
        TfrmNote* beta = formOf(main(), QStringLiteral("{B}"));
        QVERIFY(beta);
        beta->PlaceAt(beta->Place() + QPoint(30, 20));
        const QPointer<TfrmNote> closed = beta;
        main()->CloseNoteForm(QStringLiteral("{b}"));
        QCOMPARE(openIds(main()), (QStringList{QStringLiteral("{A}"), QStringLiteral("{C}")}));
        QTRY_VERIFY(closed.isNull());
        QVERIFY(!main()->Document().HasSection("Form_{B}"));
        QVERIFY(!doc().contains("[Form_{B}]"));
        main()->CloseNoteForm(QStringLiteral("{B}"));
        main()->CloseNoteForm(QStringLiteral("{GONE}"));
        QCOMPARE(openIds(main()), (QStringList{QStringLiteral("{A}"), QStringLiteral("{C}")}));

        main()->CloseNoteForms({QStringLiteral("{c}"), QStringLiteral("{GONE}")});
        QCOMPARE(openIds(main()), QStringList{QStringLiteral("{A}")});
    }

    // Ids of notes that are gone, or have no title, open nothing; the others open in order.
    void theListSkipsWhatIsNoNote() {
        m_session.Start(Fixture +
                        "[{T}]\r\nNoteCount=0\r\n\r\n"
                        "[NoteForms]\r\nCount=4\r\n1={GONE}\r\n2={C}\r\n3={T}\r\n4={b}\r\n\r\n");
        QCOMPARE(openIds(main()), (QStringList{QStringLiteral("{C}"), QStringLiteral("{b}")}));
    }

    // A list of more forms than a desktop has room for opens the first ones, in order, and
    // says how many stay closed; a title of any length never widens a form past its screen.
    void manyFormsAndLongTitles() {
        const int count = int(TfrmMain::MaxNoteFormsAtStart) + 20;
        QByteArray content = "[Content]\r\nCount=" + QByteArray::number(count) + "\r\n";
        QByteArray notes;
        QByteArray forms = "[NoteForms]\r\nCount=" + QByteArray::number(count) + "\r\n";
        for (int i = 1; i <= count; ++i) {
            const QByteArray id = "{N" + QByteArray::number(i) + "}";
            content += QByteArray::number(i) + "=" + id + "\r\n";
            forms += QByteArray::number(i) + "=" + id + "\r\n";
            notes += "[" + id + "]\r\nTitle=" +
                     (i == 1 ? QByteArray(200'000, 'w') : "note " + QByteArray::number(i)) +
                     "\r\n\r\n";
        }
        ModalDriver driver;
        QString told;
        driver.Answer("TfrmDLGWarning", QString(), [&told](QWidget* w) {
            told = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
            w->close();
        });
        m_session.Start(content + "\r\n" + notes + forms + "\r\n");
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(main()->NoteForms().size(), TfrmMain::MaxNoteFormsAtStart);
        QCOMPARE(openIds(main()).first(), QStringLiteral("{N1}"));
        QCOMPARE(openIds(main()).last(),
                 QStringLiteral("{N%1}").arg(TfrmMain::MaxNoteFormsAtStart));
        QVERIFY2(told.contains(QStringLiteral("the other 20 stay closed")), qPrintable(told));
        TfrmNote* wide = formOf(main(), QStringLiteral("{N1}"));
        QVERIFY(wide->width() <= wide->screen()->availableGeometry().width());
        QVERIFY(wide->width() < 1000);
        main()->OpenNoteForm(QStringLiteral("{N120}")); // the viewer's way still opens the rest
        QVERIFY(main()->IsNoteFormOpen(QStringLiteral("{N120}")));
    }

    // A form leaves nothing behind when it closes: forms of one colour share their icons
    // (drawn anew, each form's pictures would stay in the application's pixmap cache).
    void formsShareTheirIcons() {
        main()->OpenNoteForm(QStringLiteral("{A}"));
        TfrmNote* first = formOf(main(), QStringLiteral("{A}"));
        const qint64 close = first->btnClose->icon().cacheKey();
        const qint64 menu = first->btnMenu->icon().cacheKey();
        const qint64 edit = first->mnuEdit->icon().cacheKey();
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main()->OpenNoteForm(QStringLiteral("{B}"));
        TfrmNote* second = formOf(main(), QStringLiteral("{B}"));
        QCOMPARE(second->btnClose->icon().cacheKey(), close);
        QCOMPARE(second->btnMenu->icon().cacheKey(), menu);
        QCOMPARE(second->mnuEdit->icon().cacheKey(), edit);
    }

    // Another document: the forms close after storing their places in the old one, whose
    // list is not rewritten; the other document's forms open; back again, the old list opens.
    void switchingDocuments() {
        const QString other = m_session.Home->filePath(QStringLiteral("other.Jotwell"));
        WriteBytes(other, "[Content]\r\nCount=1\r\n1={O}\r\n\r\n[{O}]\r\nTitle=other\r\n\r\n"
                          "[NoteForms]\r\nCount=1\r\n1={O}\r\n\r\n");
        m_session.Start(Fixture + "[NoteForms]\r\nCount=1\r\n1={B}\r\n\r\n");
        QCOMPARE(openIds(main()), QStringList{QStringLiteral("{B}")});
        main()->OpenNoteForm(QStringLiteral("{A}"));
        DragNoteForm(formOf(main(), QStringLiteral("{A}")), 15, 25);
        const QPoint alphaAt = formOf(main(), QStringLiteral("{A}"))->pos();

        QVERIFY(main()->OpenDocumentFile(other));
        QCOMPARE(openIds(main()), QStringList{QStringLiteral("{O}")});
        const QByteArray old = doc();
        QVERIFY(old.contains("[NoteForms]\r\nCount=1\r\n1={B}\r\n"));
        QVERIFY(old.contains(placeBytes(QStringLiteral("{A}"), alphaAt, false)));
        QVERIFY(old.contains("[Form_{B}]\r\nTop="));

        QVERIFY(main()->OpenDocumentFile(m_session.Doc));
        QCOMPARE(openIds(main()), QStringList{QStringLiteral("{B}")});
        QVERIFY(ReadBytes(other).contains("[Form_{O}]\r\nTop="));
    }

    // A new document: the old forms close with their places stored; the new one lists none.
    void newDocumentListsItsForms() {
        main()->OpenNoteForm(QStringLiteral("{A}"));
        const QString fresh = m_session.Home->filePath(QStringLiteral("fresh.Jotwell"));
        main()->NewDocument(fresh);
        QVERIFY(main()->NoteForms().isEmpty());
        QVERIFY(doc().contains("[Form_{A}]\r\nTop="));
        QVERIFY(ReadBytes(fresh).contains("[NoteForms]\r\nCount=0\r\n"));
    }

    // The viewer's "Note Form" command opens the selected note's form; deleting the note
    // closes it and erases its place.
    void viewerOpensAndDeletes() {
        TfrmViewer* viewer = m_session.Viewer();
        QVERIFY(viewer->actViewNote->isEnabled());
        viewer->SelectRows({0});
        viewer->actViewNote->trigger();
        QCOMPARE(openIds(main()), QStringList{QStringLiteral("{A}")});
        DragNoteForm(formOf(main(), QStringLiteral("{A}")), 5, 5);
        QVERIFY(doc().contains("[Form_{A}]"));

        ModalDriver driver;
        driver.Answer("TfrmAsk", QString(),
                      [](QWidget* w) { static_cast<TfrmAsk*>(w)->BitBtn1->click(); });
        viewer->actNoteDelete->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(main()->NoteForms().isEmpty());
        QVERIFY(!doc().contains("[Form_{A}]"));
        QVERIFY(!doc().contains("[{A}]"));
    }

    // An edit in the viewer shows in the note's open form at once; ticking "Show Note Form"
    // opens the form of a note that has none.
    void viewerEditsReachTheForms() {
        main()->OpenNoteForm(QStringLiteral("{A}"));
        TfrmViewer* viewer = m_session.Viewer();
        viewer->SelectRows({0});
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->txtTitle->setText(QStringLiteral("alpha 2"));
            editor->memNote->setPlainText(QStringLiteral("new text"));
            ModalDriver::ClickButton(editor, QStringLiteral("OK"));
        });
        viewer->actNoteEdit->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        TfrmNote* alpha = formOf(main(), QStringLiteral("{A}"));
        QCOMPARE(alpha->stCaption->text(), QStringLiteral("alpha 2"));
        QCOMPARE(alpha->memNote->toPlainText(), QStringLiteral("new text"));

        // An edit only shows whether the note's form is open: the box is never a request.
        viewer->SelectRows({1});
        bool offered = true;
        driver.Answer("TfrmDLGEditor", QString(), [&offered](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->memNote->setPlainText(QStringLiteral("beta text"));
            offered = editor->chkShowNoteForm->isEnabled() || editor->chkShowNoteForm->isChecked();
            ModalDriver::ClickButton(editor, QStringLiteral("OK"));
        });
        viewer->actNoteEdit->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(!offered);
        QCOMPARE(openIds(main()), QStringList{QStringLiteral("{A}")});
    }

    // Capture with "Show Note Form" ticked puts the new note on the desktop.
    void captureOpensTheForm() {
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->memNote->setPlainText(QStringLiteral("pinned"));
            editor->txtTitle->setText(QStringLiteral("a new one"));
            ModalDriver::Tick(editor, "chkShowNoteForm");
            ModalDriver::ClickButton(editor, QStringLiteral("OK"));
        });
        main()->actNoteAddExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        const QList<TfrmNote*> forms = main()->NoteForms();
        QCOMPARE(forms.size(), 1);
        QCOMPARE(forms.first()->stCaption->text(), QStringLiteral("a new one"));
        QCOMPARE(forms.first()->memNote->toPlainText(), QStringLiteral("pinned"));
        QCOMPARE(forms.first()->NoteId(), m_session.Viewer()->Notes->Row(3).Cell(cellId));
    }
};

QTEST_MAIN(TestNoteForms)
#include "tst_noteforms.moc"
