// One command at a time: what arrives while a command waits in a dialog (another program's
// change, a hot key, a second start's hand-over, Exit, the timers) never lands in the middle
// of it, and a command finds its notes by id after every dialog. The session's end stores
// what an open editor holds and asks nothing.

#include "dialogs/uDLGDiskChange.h"
#include "dialogs/uDLGUDFExport.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/CommandGuard.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"
#include "platform/FileDialogs.h"
#include "platform/FileNameEdit.h"
#include "shell/uMain.h"
#include "storage/uBigIni.h"
#include "support/DocumentReads.h"
#include "support/EditorAnswers.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

QDateTime g_now(QDate(2026, 12, 15), QTime(21, 5, 7));
QDateTime clock() {
    return g_now;
}

// Titles sort the other way round from the list: a sorted list's rows are not its order.
const QByteArray Fixture = "[Options]\r\nDoBackup=0\r\nDoNotifier=0\r\n\r\n"
                           "[Content]\r\nCount=4\r\n1={A}\r\n2={B}\r\n3={C}\r\n4={D}\r\n\r\n"
                           "[{A}]\r\nTitle=delta\r\nNoteCount=1\r\nNoteLine0=a\r\n\r\n"
                           "[{B}]\r\nTitle=gamma\r\nNoteCount=1\r\nNoteLine0=b\r\n\r\n"
                           "[{C}]\r\nTitle=beta\r\nNoteCount=1\r\nNoteLine0=c\r\n\r\n"
                           "[{D}]\r\nTitle=alpha\r\nNoteCount=1\r\nNoteLine0=d\r\n\r\n";

const QByteArray Other = "[Options]\r\nDoBackup=0\r\nDoNotifier=0\r\n\r\n"
                         "[Content]\r\nCount=1\r\n1={O}\r\n\r\n"
                         "[{O}]\r\nTitle=other\r\nNoteCount=1\r\nNoteLine0=o\r\n\r\n";

// Another program writes the document: its note {T} first, or only {T}.
void changeFile(const QString& path, bool onlyTheirs) {
    TBigIniFile other(path);
    QStringList ids;
    other.ReadList(QStringLiteral("Content"), ids, QString());
    if (onlyTheirs) {
        for (const QString& id : ids)
            other.EraseSection(id);
        ids.clear();
    }
    ids.prepend(QStringLiteral("{T}"));
    other.WriteList(QStringLiteral("Content"), ids);
    other.WriteString(QStringLiteral("{T}"), QStringLiteral("Title"), QStringLiteral("theirs"));
    other.UpdateFile();
}

void answerDiskChange(ModalDriver& driver, const QString& button,
                      std::function<void()> during = {}) {
    driver.Answer("TfrmDLGDiskChange", QString(), [button, during](QWidget* w) {
        if (during)
            during();
        ModalDriver::ClickButton(w, button);
    });
}

} // namespace

class TestCommandGuard : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_doc;
    QString m_other;

    static void waitForQueue(TfrmMain& main) {
        QTRY_COMPARE(main.CommandGuard()->QueuedCount(), 0);
        QTRY_VERIFY(!main.CommandGuard()->Busy());
    }

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        SetClockForTesting(&clock);
    }
    void init() {
        m_home = UseFreshHome();
        m_doc = m_home->filePath(QStringLiteral("doc.Jotwell"));
        m_other = m_home->filePath(QStringLiteral("other.Jotwell"));
        WriteBytes(m_doc, Fixture);
        WriteBytes(m_other, Other);
    }

    // The file changes while a note is edited: the other program's version is taken in and
    // the edit lands on its own note, wherever that put it, unasked; the other program's
    // notes stay listed.
    void editAcrossAReload_data() {
        QTest::addColumn<bool>("onlyTheirs");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a note added before the edited one")
            << false << 0 << QStringList{"{T}", "{A}", "{B}", "{C}", "{D}"};
        // The edited note's row is past the end of the reloaded list.
        QTest::newRow("the edited note deleted there") << true << 3 << QStringList{"{T}", "{D}"};
    }
    void editAcrossAReload() {
        QFETCH(bool, onlyTheirs);
        QFETCH(int, row);
        QFETCH(QStringList, expected);
        TfrmMain main;
        main.FormCreate({m_doc});
        TfrmViewer* viewer = main.Viewer();
        viewer->SelectRows({row});
        const QString id = viewer->SelectedIds().first();
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(),
                      TypeTitle(QStringLiteral("edited"), [&] { changeFile(m_doc, onlyTheirs); }));
        driver.Forbid(); // no disk-change question: the two touch different notes
        viewer->actNoteEdit->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(titleOf(m_doc, id), QStringLiteral("edited"));
        viewer->SaveDocument();
        QCOMPARE(contentOf(m_doc), expected);
        QCOMPARE(RowIdsOf(viewer), expected);
        QCOMPARE(viewer->Notes->Row(viewer->RowsOfIds({id}).first()).Caption(),
                 QStringLiteral("edited"));
        main.FormClose();
    }

    // A held hot key during an edit of a sorted list: one capture, after the edit, and the
    // list keeps every note once.
    void hotKeyDuringAnEdit() {
        TfrmMain main;
        main.FormCreate({m_doc});
        TfrmViewer* viewer = main.Viewer();
        viewer->SortByColumn(0); // by title: the rows no longer stand in the list's order
        QVERIFY(viewer->RowOrderDiffers());
        viewer->SelectRows(viewer->RowsOfIds({QStringLiteral("{C}")}));
        int waiting = -1;
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), TypeTitle(QStringLiteral("edited"), [&] {
                          for (int repeat = 0; repeat < 5; ++repeat)
                              main.HotKeyMessage(TfrmMain::HotKeyAddNote);
                          waiting = main.CommandGuard()->QueuedCount();
                      }));
        driver.Answer("TfrmDLGEditor", QString(), TypeTitle(QStringLiteral("new")));
        driver.Forbid(); // a second capture editor would fail here
        viewer->actNoteEdit->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        waitForQueue(main);
        QCOMPARE(waiting, 1);
        const QStringList ids = contentOf(m_doc);
        QCOMPARE(ids.size(), 5);
        QCOMPARE(ids.mid(0, 4), (QStringList{"{A}", "{B}", "{C}", "{D}"}));
        QCOMPARE(titleOf(m_doc, QStringLiteral("{C}")), QStringLiteral("edited"));
        QCOMPARE(titleOf(m_doc, ids.last()), QStringLiteral("new"));
        viewer->SaveDocument();
        QCOMPARE(contentOf(m_doc), ids);
        main.FormClose();
    }

    // A second start names another document while a dialog of this one is open: it opens
    // once the dialog's command is done, and what the dialog wrote went to its own document.
    void handOverWaits_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("edit") << QStringLiteral("edit");
        QTest::newRow("update-definition export") << QStringLiteral("udf");
    }
    void handOverWaits() {
        QFETCH(QString, dialog);
        TfrmMain main;
        main.FormCreate({m_doc});
        TfrmViewer* viewer = main.Viewer();
        viewer->SelectRows({0});
        const QByteArray other = ReadBytes(m_other);
        QString during;
        const auto handOver = [&] {
            main.sysUniqueOtherInstance({m_other});
            during = main.DocumentPath();
        };
        ModalDriver driver;
        if (dialog == QLatin1String("edit")) {
            driver.Answer("TfrmDLGEditor", QString(),
                          TypeTitle(QStringLiteral("edited"), handOver));
        } else {
            driver.Answer("TfrmDLGExportUDF", QStringLiteral("frmDLGExportUDF"), [&](QWidget* w) {
                handOver();
                static_cast<TfrmDLGExportUDF*>(w)->feUDFFilename->SetFileName(
                    QStringLiteral("/srv/app.udf"));
                ModalDriver::ClickButton(w, QStringLiteral("OK"));
            });
        }
        driver.Forbid();
        if (dialog == QLatin1String("edit"))
            viewer->actNoteEdit->trigger();
        else
            viewer->actFileExportToUDF->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(during, m_doc);
        QTRY_COMPARE(main.DocumentPath(), m_other);
        if (dialog == QLatin1String("edit"))
            QCOMPARE(titleOf(m_doc, QStringLiteral("{A}")), QStringLiteral("edited"));
        else
            QVERIFY(ReadBytes(m_doc).contains("UDFFilename=/srv/app.udf"));
        QCOMPARE(contentOf(m_other), QStringList{QStringLiteral("{O}")});
        QCOMPARE(titleOf(m_other, QStringLiteral("{O}")), QStringLiteral("other"));
        QCOMPARE(main.Viewer()->Notes->rowCount(), 1);
        main.FormClose();
    }

    // The open document opened again (a second start naming it, Save As onto its own name)
    // while a change is not written yet: the change is written first, and Jotwell never
    // takes its own write for another program's.
    void reopeningTheOpenDocument_data() {
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("hand-over") << false;
        QTest::newRow("Save As onto itself") << true;
    }
    void reopeningTheOpenDocument() {
        QFETCH(bool, saveAs);
        TfrmMain main;
        main.FormCreate({m_doc});
        main.Document().WriteString(QStringLiteral("Options"), QStringLiteral("Pending"),
                                    QStringLiteral("here"));
        if (saveAs) {
            SetFileDialogAnswerForTesting([this](const FileDialogRequest&) { return m_doc; });
            main.SaveDocumentAs();
            SetFileDialogAnswerForTesting({});
        } else {
            main.sysUniqueOtherInstance({m_doc});
        }
        QCOMPARE(main.DocumentPath(), m_doc);
        QVERIFY(ReadBytes(m_doc).contains("Pending=here"));
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), TypeTitle(QStringLiteral("new")));
        driver.Forbid(); // no disk-change question
        main.actNoteAddExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(titleOf(m_doc, contentOf(m_doc).last()), QStringLiteral("new"));
        QCOMPARE(QDir(m_home->path()).entryList({QStringLiteral("doc (*")}), QStringList());
        main.FormClose();
    }

    // Exit from the tray menu while the disk-change question is open: the question's answer
    // is carried out on the document, and the program ends after it.
    void exitWaitsForTheQuestion() {
        TfrmMain main;
        main.FormCreate({m_doc});
        // A change here that no command describes note by note: the user decides.
        main.Document().WriteString(QStringLiteral("Options"), QStringLiteral("Pending"),
                                    QStringLiteral("here"));
        changeFile(m_doc, false);
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), TypeTitle(QStringLiteral("new")));
        bool stillOpen = false;
        answerDiskChange(driver, QStringLiteral("Keep both"), [&] {
            main.actApplicationExit->trigger();
            stillOpen = main.tmrBackup->isActive();
        });
        driver.Answer("TfrmDLGWarning", QString(), [](QWidget* w) { w->close(); });
        driver.Forbid();
        main.actNoteAddExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(stillOpen);
        QTRY_VERIFY(!main.tmrBackup->isActive()); // closed once the capture was done
        const QStringList ids = contentOf(m_doc);
        QCOMPARE(ids.first(), QStringLiteral("{T}"));
        QCOMPARE(titleOf(m_doc, ids.last()), QStringLiteral("new"));
    }

    // The timers' writes wait for the dialog: the backup check and the viewer's auto-save.
    void timersWait() {
        TfrmMain main;
        main.FormCreate({m_doc});
        bool backup = false, autoSave = false;
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), TypeTitle(QStringLiteral("new"), [&] {
                          main.Viewer()->tmrAutoSave->start(1);
                          TCommandGuard* guard = main.CommandGuard();
                          backup = QTest::qWaitFor(
                              [guard] { return guard->IsQueued(QStringLiteral("backup")); });
                          autoSave = QTest::qWaitFor(
                              [guard] { return guard->IsQueued(QStringLiteral("auto-save")); });
                          QCOMPARE(guard->QueuedCount(), 2); // each once, however often
                      }));
        main.actNoteAddExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(backup);
        QVERIFY(autoSave);
        main.Viewer()->tmrAutoSave->stop();
        waitForQueue(main);
        main.FormClose();
    }

    // A click on the tray icon while the viewer is open brings it to the front and keeps
    // a move that is not saved yet.
    void trayClickKeepsTheOpenViewer() {
        TfrmMain main;
        main.FormCreate({m_doc});
        main.actViewEditorExecute();
        TfrmViewer* viewer = main.Viewer();
        QVERIFY(viewer->isVisible());
        viewer->SelectRows({1});
        viewer->actNoteMoveUp->trigger();
        QVERIFY(viewer->RowOrderDiffers());
        main.actViewEditor->trigger();
        QVERIFY(viewer->RowOrderDiffers());
        QCOMPARE(RowIdsOf(viewer), (QStringList{"{B}", "{A}", "{C}", "{D}"}));
        main.FormClose();
    }

    // The session ends while an editor is open: the typed note is stored (a note without a
    // title takes its body's first line), nothing is asked (a change on disk that touches
    // other notes is merged in, note by note, with no copy), and the program closes.
    void sessionEndStoresTheEditor_data() {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("title");
        QTest::newRow("add") << QStringLiteral("add") << false << QStringLiteral("typed");
        QTest::newRow("add without a title") << QStringLiteral("add") << false << QString();
        QTest::newRow("add, file changed")
            << QStringLiteral("add") << true << QStringLiteral("typed");
        QTest::newRow("edit") << QStringLiteral("edit") << false << QStringLiteral("typed");
    }
    void sessionEndStoresTheEditor() {
        QFETCH(QString, flow);
        QFETCH(bool, changed);
        QFETCH(QString, title);
        TfrmMain main;
        main.FormCreate({m_doc});
        if (changed)
            changeFile(m_doc, false);
        main.Viewer()->SelectRows({0});
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->txtTitle->setText(title);
            editor->memNote->setPlainText(QStringLiteral("\n  first line  \nsecond"));
            main.EndSession();
        });
        driver.Forbid();
        if (flow == QLatin1String("add"))
            main.actNoteAddExecute();
        else
            main.Viewer()->actNoteEdit->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        SetMessagesToStandardError(false);
        QVERIFY(!main.tmrBackup->isActive());
        QVERIFY(!QApplication::activeModalWidget());
        const QStringList ids = contentOf(m_doc);
        const QString id = flow == QLatin1String("add") ? ids.last() : QStringLiteral("{A}");
        QCOMPARE(ids.size(), (flow == QLatin1String("add") ? 5 : 4) + (changed ? 1 : 0));
        QCOMPARE(titleOf(m_doc, id), title.isEmpty() ? QStringLiteral("first line") : title);
        TBigIniFile doc(m_doc);
        QCOMPARE(doc.ReadString(id, QStringLiteral("NoteLine2"), QString()),
                 QStringLiteral("second"));
        const QString copy = QFileInfo(m_doc).absolutePath() + QStringLiteral("/doc (") +
                             g_now.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) +
                             QStringLiteral(").Jotwell");
        QVERIFY(!QFileInfo::exists(copy));
        if (changed)
            QCOMPARE(ids.first(), QStringLiteral("{T}"));
    }

private:
    static QStringList RowIdsOf(TfrmViewer* viewer) {
        QStringList ids;
        for (const TNoteRow& row : viewer->Notes->Rows())
            ids << row.Cell(cellId);
        return ids;
    }
};

QTEST_MAIN(TestCommandGuard)
#include "tst_commandguard.moc"
