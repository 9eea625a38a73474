// A document changed by another program while Jotwell has it open: every path that writes
// it takes the other version in, note by note where the two changed different notes, and
// asks first where they changed the same ones or a change here is not told note by note;
// each answer does what it says, and nothing is lost.

#include "dialogs/uAsk.h"
#include "dialogs/uDLGDiskChange.h"
#include "dialogs/uWarning.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"
#include "editing/uNote.h"
#include "shell/uMain.h"
#include "storage/uBigIni.h"
#include "support/AskAnswers.h"
#include "support/DocumentReads.h"
#include "support/ModalDriver.h"
#include "support/NoteFormDrag.h"
#include "support/TestSupport.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

// The clock the program reads once initTestCase() has set it. It stands still, so keptCopy() can
// work out the name of a copy made during a test. Only the backup row moves it, and init() puts it
// back.
QDateTime g_now(QDate(2026, 12, 15), QTime(21, 5, 7));
QDateTime clock() {
    return g_now;
}

// The tests count from these two notes and also patch this text: changeFile() looks for
// "Title=alpha" and changeDuringTheWrite() for the three lines from "Count=2" on, line ends
// included. Another title or a third note here would leave those replacements without a match, and
// the expected counts would be off.
const QByteArray Fixture = "[Options]\r\nDoBackup=1\r\nDoNotifier=0\r\n\r\n"
                           "[Content]\r\nCount=2\r\n1={A}\r\n2={B}\r\n\r\n"
                           "[{A}]\r\nTitle=alpha\r\nNoteCount=1\r\nNoteLine0=a\r\n\r\n"
                           "[{B}]\r\nTitle=beta\r\nNoteCount=1\r\nNoteLine0=b\r\n\r\n";

// Another Jotwell adds its note {T} "theirs".
void appendTheirs(const QString& path) {
    // A second TBigIniFile on the same path plays the other program. It is not the object
    // main.Document() gives, so a change held only in that one is not written along here.
    TBigIniFile other(path);
    QStringList ids;
    other.ReadList(QStringLiteral("Content"), ids, QString());
    // {T} goes to the end, so the notes before it keep their rows.
    other.WriteList(QStringLiteral("Content"), ids << QStringLiteral("{T}"));
    other.WriteString(QStringLiteral("{T}"), QStringLiteral("Title"), QStringLiteral("theirs"));
    other.UpdateFile();
}

// The three kinds of change: a note added elsewhere, the file replaced by another one, and
// a change of the same size right after Jotwell's own write, with the times put back (only
// the bytes tell it).
void changeFile(const QString& path, const QString& kind) {
    // Any kind other than the first two ends in the last branch; the tests pass "same second" for
    // it.
    if (kind == QLatin1String("appended")) {
        appendTheirs(path);
    } else if (kind == QLatin1String("replaced")) {
        // The new file is written beside the document and renamed over it, so the path changes
        // from the old file to the new one in one step. It lists only {T}: {A}, {B} and the
        // options are gone from it.
        const QString other = path + QStringLiteral(".other");
        WriteBytes(other, "[Content]\r\nCount=1\r\n1={T}\r\n\r\n[{T}]\r\nTitle=theirs\r\n\r\n");
        QCOMPARE(std::rename(QFile::encodeName(other), QFile::encodeName(path)), 0);
    } else {
        // The times are taken before the write, because WriteBytes() changes them. A failed check
        // in this helper returns from the helper only; the test that called it runs on with the
        // failure recorded.
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        QByteArray bytes = ReadBytes(path);
        // Both titles have five letters, so the file keeps its size.
        bytes.replace("Title=alpha", "Title=ALPHA");
        WriteBytes(path, bytes);
        // utimensat() takes the access time first and the modification time second.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
}

// Builds the action that fills in and confirms the note editor. It runs later, when the dialog is
// open, so the title is captured by value. The cast holds only for a TfrmDLGEditor, so pass the
// action to Answer() with that class name alone.
ModalDriver::Action typeTitle(const QString& title) {
    return [title](QWidget* w) {
        auto* editor = static_cast<TfrmDLGEditor*>(w);
        editor->txtTitle->setText(title);
        ModalDriver::Type(editor, "memNote", QStringLiteral("body"));
        // A click on a disabled button does nothing, so this waits, with events running, until OK
        // can be pressed.
        QTRY_VERIFY(editor->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
        ModalDriver::ClickButton(editor, QStringLiteral("OK"));
    };
}

// Presses the named button in the disk-change question. If asked is given, it counts the questions
// answered; the pointer is kept until the dialog opens, so the counter has to live until then.
void answerDiskChange(ModalDriver& driver, const QString& button, int* asked = nullptr) {
    driver.Answer("TfrmDLGDiskChange", QString(), [button, asked](QWidget* w) {
        if (asked)
            ++*asked;
        ModalDriver::ClickButton(w, button);
    });
}

} // namespace

class TestExternalChanges : public QObject {
    Q_OBJECT

private:
    // Owns the directory both documents and copies are written to. The assignment in init()
    // deletes the previous one, so no copy from an earlier row can be taken for a new one.
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_doc;
    // The path where a copy of the document is expected: the time 21:05:07 appears in the name as
    // 21.05.07. It is worked out from g_now at each call, so after the backup row has moved the
    // clock it gives 22.05.07.
    QString keptCopy() const {
        return QFileInfo(m_doc).absolutePath() + QStringLiteral("/doc (") +
               g_now.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) + QStringLiteral(").Jotwell");
    }

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        SetClockForTesting(&clock);
    }
    void init() {
        // The rows of all tests share this variable, and the backup row of everyPathAsks() leaves
        // it an hour ahead.
        g_now = QDateTime(QDate(2026, 12, 15), QTime(21, 5, 7));
        m_home = UseFreshHome();
        m_doc = m_home->filePath(QStringLiteral("doc.Jotwell"));
        WriteBytes(m_doc, Fixture);
    }

    // A capture after each kind of change: a new note touches none of the other program's,
    // so its version is taken in and the note added to it, unasked, with no copy kept. With
    // a change here that no command describes note by note, each answer of the question.
    void captureAnswers_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("answer");
        for (const char* change : {"appended", "replaced", "same second"})
            for (const char* answer : {"", "Keep both", "Reload", "Overwrite"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(change, answer)))
                    << QString::fromLatin1(change) << QString::fromLatin1(answer);
    }
    void captureAnswers() {
        QFETCH(QString, change);
        QFETCH(QString, answer);
        const bool asks = !answer.isEmpty();
        TfrmMain main;
        main.FormCreate({m_doc});
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), typeTitle(QStringLiteral("mine")));
        main.actNoteAddExecute(); // the program's own write: no question
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        const QByteArray ours = ReadBytes(m_doc);

        if (asks) // an unsaved change of the viewer's own, say: not told note by note
            main.Document().WriteString(QStringLiteral("Options"), QStringLiteral("Pending"),
                                        QStringLiteral("here"));
        changeFile(m_doc, change);
        const QByteArray theirs = ReadBytes(m_doc);
        int asked = 0;
        QString told;
        driver.Answer("TfrmDLGEditor", QString(), typeTitle(QStringLiteral("new")));
        if (asks)
            answerDiskChange(driver, answer, &asked);
        if (answer == QLatin1String("Reload"))
            AnswerAsk(driver, mrNo); // the change here kept in a copy? No
        if (answer == QLatin1String("Keep both"))
            driver.Answer("TfrmDLGWarning", QString(), [&](QWidget* w) {
                told = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
                w->close();
            });
        driver.Forbid();
        main.actNoteAddExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(asked, asks ? 1 : 0);

        const QStringList ids = contentOf(m_doc);
        QCOMPARE(titleOf(m_doc, ids.last()), QStringLiteral("new"));
        if (answer == QLatin1String("Overwrite")) {
            // Ours, and the note: the other program's version is gone, as asked.
            QVERIFY(!ReadBytes(m_doc).contains("theirs"));
            QVERIFY(!ReadBytes(m_doc).contains("ALPHA"));
            QCOMPARE(ids.size(), 4);
            QCOMPARE(titleOf(m_doc, ids[2]), QStringLiteral("mine"));
        } else {
            // The file as the other program left it, and the note added to it.
            TBigIniFile before(m_doc + QStringLiteral(".theirs"));
            WriteBytes(before.FileName(), theirs);
            before.Reload();
            QStringList listed;
            before.ReadList(QStringLiteral("Content"), listed, QString());
            QCOMPARE(ids, listed << ids.last());
            QStringList sections;
            before.ReadSections(sections);
            TBigIniFile now(m_doc);
            for (const QString& section : sections) {
                if (section == QLatin1String("Content"))
                    continue;
                QStringList a, b;
                before.ReadSectionValues(section, a);
                now.ReadSectionValues(section, b);
                QCOMPARE(b, a);
            }
        }
        if (answer == QLatin1String("Keep both")) {
            // This version as in memory: the note before and the change here.
            QVERIFY(ReadBytes(keptCopy()).contains("Title=mine"));
            QVERIFY2(told.contains(keptCopy()), qPrintable(told));
            QVERIFY(ReadBytes(keptCopy()).contains("Pending=here"));
        } else {
            QVERIFY(!QFileInfo::exists(keptCopy()));
        }
        // The viewer shows what the file holds.
        QCOMPARE(main.Viewer()->Notes->rowCount(), ids.size());
        main.FormClose();
    }

    // Another Jotwell saves in the moment between this one's check and its write: the
    // capture asks then, and its note lands in the document the answer leaves.
    void changeDuringTheWrite_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("note by note") << QString();
        for (const char* answer : {"Keep both", "Reload", "Overwrite"})
            QTest::newRow(answer) << QString::fromLatin1(answer);
    }
    void changeDuringTheWrite() {
        QFETCH(QString, answer);
        const bool asks = !answer.isEmpty();
        TfrmMain main;
        main.FormCreate({m_doc});
        if (asks) // a change here that no command describes note by note
            main.Document().WriteString(QStringLiteral("Options"), QStringLiteral("Pending"),
                                        QStringLiteral("here"));
        ModalDriver driver;
        int asked = 0;
        driver.Answer("TfrmDLGEditor", QString(), typeTitle(QStringLiteral("new")));
        if (asks)
            answerDiskChange(driver, answer, &asked);
        if (answer == QLatin1String("Reload"))
            AnswerAsk(driver, mrNo); // the change here kept in a copy? No
        if (answer == QLatin1String("Keep both"))
            driver.Answer("TfrmDLGWarning", QString(), [](QWidget* w) { w->close(); });
        driver.Forbid();
        bool once = true;
        // Written as another process would, past this one's lock: a new file renamed over.
        // Reset also when a check below fails, so that no later test meets the hook.
        const auto unhook = qScopeGuard([] { TBigIniFile::BeforeReplaceHook = nullptr; });
        TBigIniFile::BeforeReplaceHook = [&](const QString& target) {
            if (target != m_doc || !std::exchange(once, false))
                return;
            QByteArray bytes = ReadBytes(target);
            bytes.replace("Count=2\r\n1={A}\r\n2={B}\r\n",
                          "Count=3\r\n1={A}\r\n2={B}\r\n3={T}\r\n");
            WriteBytes(target + QStringLiteral(".other"), bytes + "[{T}]\r\nTitle=theirs\r\n\r\n");
            QCOMPARE(std::rename(QFile::encodeName(target + QStringLiteral(".other")),
                                 QFile::encodeName(target)),
                     0);
        };
        main.actNoteAddExecute();
        TBigIniFile::BeforeReplaceHook = nullptr;
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(asked, asks ? 1 : 0);
        const QStringList ids = contentOf(m_doc);
        QCOMPARE(titleOf(m_doc, ids.last()), QStringLiteral("new"));
        QCOMPARE(ids.count(ids.last()), 1);
        QCOMPARE(ReadBytes(m_doc).contains("Title=theirs"), answer != QLatin1String("Overwrite"));
        QCOMPARE(ids.size(), answer == QLatin1String("Overwrite") ? 3 : 4);
        QCOMPARE(QFileInfo::exists(keptCopy()), answer == QLatin1String("Keep both"));
        QCOMPARE(main.Viewer()->Notes->rowCount(), ids.size());
        main.FormClose();
    }

    // Every path that writes the document takes the other program's note in and does what
    // it was for: unasked where the two changed different notes, after the question (Reload)
    // where a change here is not told note by note. Such changes here that were never saved
    // are offered as a copy.
    void everyPathAsks_data() {
        QTest::addColumn<QString>("path");
        for (const char* path :
             {"capture", "edit", "save", "delete", "note form", "backup", "close"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }
    void everyPathAsks() {
        QFETCH(QString, path);
        auto main = std::make_unique<TfrmMain>();
        main->FormCreate({m_doc});
        TfrmViewer* viewer = main->Viewer();
        TfrmNote* form = nullptr;
        if (path == QLatin1String("note form")) {
            main->OpenNoteForm(QStringLiteral("{A}"));
            QCOMPARE(main->NoteForms().size(), 1);
            form = main->NoteForms().first();
        }
        const bool unsaved = path == QLatin1String("backup") || path == QLatin1String("close");
        if (unsaved)
            main->Document().WriteString(QStringLiteral("Options"), QStringLiteral("Unsaved"),
                                         QStringLiteral("here"));
        appendTheirs(m_doc);

        ModalDriver driver;
        int asked = 0;
        if (path == QLatin1String("capture"))
            driver.Answer("TfrmDLGEditor", QString(), typeTitle(QStringLiteral("new")));
        else if (path == QLatin1String("edit"))
            driver.Answer("TfrmDLGEditor", QString(), typeTitle(QStringLiteral("alpha 2")));
        else if (path == QLatin1String("delete"))
            AnswerAsk(driver, mrYes); // "Are you sure?"
        if (unsaved)
            answerDiskChange(driver, QStringLiteral("Reload"), &asked);
        if (unsaved)
            AnswerAsk(driver, path == QLatin1String("backup") ? mrYes : mrNo); // keep a copy?
        if (path == QLatin1String("backup"))
            driver.Answer("TfrmDLGWarning", QString(), [](QWidget* w) { w->close(); });
        driver.Forbid();

        if (path == QLatin1String("capture")) {
            main->actNoteAddExecute();
        } else if (path == QLatin1String("edit")) {
            viewer->SelectRows({0});
            viewer->actNoteEdit->trigger();
        } else if (path == QLatin1String("save")) {
            viewer->actFileSaveExecute();
        } else if (path == QLatin1String("delete")) {
            viewer->SelectRows({1});
            viewer->actNoteDeleteExecute();
        } else if (path == QLatin1String("note form")) {
            DragNoteForm(form, 30, 20);
        } else if (path == QLatin1String("backup")) {
            g_now = g_now.addSecs(3600);
            main->tmrBackupTimer();
        } else {
            main->FormClose();
        }
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(asked, unsaved ? 1 : 0);

        const QStringList ids = contentOf(m_doc);
        QVERIFY(ids.contains(QStringLiteral("{T}")));
        QCOMPARE(titleOf(m_doc, QStringLiteral("{T}")), QStringLiteral("theirs"));
        QVERIFY(!ReadBytes(m_doc).contains("Unsaved=here"));
        if (path == QLatin1String("capture")) {
            QCOMPARE(ids.size(), 4);
            QCOMPARE(titleOf(m_doc, ids.last()), QStringLiteral("new"));
        } else if (path == QLatin1String("edit")) {
            QCOMPARE(titleOf(m_doc, QStringLiteral("{A}")), QStringLiteral("alpha 2"));
        } else if (path == QLatin1String("delete")) {
            QCOMPARE(ids, (QStringList{"{A}", "{T}"}));
            QCOMPARE(titleOf(m_doc, QStringLiteral("{B}")), QStringLiteral("<none>"));
        } else if (path == QLatin1String("note form")) {
            TBigIniFile doc(m_doc);
            QCOMPARE(doc.ReadInteger(QStringLiteral("Form_{A}"), QStringLiteral("Left"), -1),
                     form->Place().x());
        } else if (path == QLatin1String("save")) {
            QVERIFY(ReadBytes(m_doc).contains("Column0="));
        }
        if (path == QLatin1String("backup"))
            QVERIFY(ReadBytes(keptCopy()).contains("Unsaved=here"));
        else
            QVERIFY(!QFileInfo::exists(keptCopy()));
        if (path != QLatin1String("close"))
            QCOMPARE(viewer->Notes->rowCount(), ids.size());
        main.reset();
        QVERIFY(ids.contains(QStringLiteral("{T}"))); // and closing later writes nothing over it
        QCOMPARE(titleOf(m_doc, QStringLiteral("{T}")), QStringLiteral("theirs"));
    }

    // Deleted or moved away: the next write puts the whole document back, without a
    // question, and says so.
    void missingFileIsWrittenAgain_data() {
        QTest::addColumn<bool>("moved");
        QTest::newRow("deleted") << false;
        QTest::newRow("moved") << true;
    }
    void missingFileIsWrittenAgain() {
        QFETCH(bool, moved);
        TfrmMain main;
        main.FormCreate({m_doc});
        if (moved)
            QVERIFY(QFile::rename(m_doc, m_doc + QStringLiteral(".away")));
        else
            QVERIFY(QFile::remove(m_doc));
        // The editor is the only dialog listed, so a question about the missing file would fail
        // the test.
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), typeTitle(QStringLiteral("new")));
        driver.Forbid();
        main.actNoteAddExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        const QStringList ids = contentOf(m_doc);
        // The two notes of the fixture and the new one: the whole document comes back, not just
        // what the capture added.
        QCOMPARE(ids.size(), 3);
        QCOMPARE(titleOf(m_doc, QStringLiteral("{A}")), QStringLiteral("alpha"));
        QCOMPARE(titleOf(m_doc, QStringLiteral("{B}")), QStringLiteral("beta"));
        QCOMPARE(titleOf(m_doc, ids.last()), QStringLiteral("new"));
        // The message is waited for, since it need not be there yet when the capture returns. On
        // failure the text actually shown is printed.
        QTRY_VERIFY2(main.Viewer()->statusBar()->currentMessage().startsWith(
                         QStringLiteral("doc.Jotwell was deleted or moved by another program")),
                     qPrintable(main.Viewer()->statusBar()->currentMessage()));
        main.FormClose();
    }

    // The program's own writes, however quick, never ask; an open and close writes nothing.
    void ownWritesNeverAsk() {
        TfrmMain main;
        main.FormCreate({m_doc});
        ModalDriver driver;
        for (int i = 0; i < 3; ++i)
            driver.Answer("TfrmDLGEditor", QString(), typeTitle(QStringLiteral("n%1").arg(i)));
        driver.Forbid();
        // Each capture is followed at once by a save, six writing commands in a row with no pause
        // for the file's time to move on.
        for (int i = 0; i < 3; ++i) {
            main.actNoteAddExecute();
            main.Viewer()->actFileSaveExecute();
        }
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        // Two notes from the fixture and three captures.
        QCOMPARE(contentOf(m_doc).size(), 5);
        // Everything is saved at this point, so closing has nothing left to write and the file
        // must stay the same byte for byte.
        const QByteArray saved = ReadBytes(m_doc);
        main.FormClose();
        QCOMPARE(ReadBytes(m_doc), saved);
    }
};

// The tests open widgets, so the main function made here creates a QApplication. The class with
// Q_OBJECT stands in a .cpp file, which is why moc's output is included after it.
QTEST_MAIN(TestExternalChanges)
#include "tst_externalchanges.moc"
