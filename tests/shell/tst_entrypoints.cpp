// Every way a command reaches the program (each tray-menu item, which the desktop's panel
// also calls over D-Bus, the tray clicks, the hot keys, a later start's hand-over, the
// timers) waits while a dialog is open, and what waits is shown. The hour's backup copy,
// which writes nothing into the document, is made on the hour all the same.

#include "document/AppFolders.h"
#include "document/Backups.h"
#include "document/CommandGuard.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"
#include "platform/TrayIcon.h"
#include "shell/uMain.h"
#include "storage/uBigIni.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

QDateTime g_now(QDate(2026, 12, 15), QTime(14, 59, 30));
QDateTime clock() {
    return g_now;
}

const QByteArray Fixture = "[Options]\r\nDoBackup=1\r\nDoNotifier=0\r\n\r\n"
                           "[Content]\r\nCount=1\r\n1={A}\r\n\r\n"
                           "[{A}]\r\nTitle=alpha\r\nNoteCount=1\r\nNoteLine0=a\r\n\r\n";
const QByteArray Other = "[Options]\r\nDoBackup=0\r\nDoNotifier=0\r\n\r\n";

// Every item of a menu and its sub-menus, each sub-menu filled as it is when it opens.
QList<QAction*> itemsOf(QMenu* menu) {
    emit menu->aboutToShow();
    QList<QAction*> items;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isEnabled())
            continue;
        if (QMenu* sub = action->menu())
            items << itemsOf(sub);
        else
            items << action;
    }
    return items;
}

void cancel(QWidget* dialog) {
    static_cast<QDialog*>(dialog)->reject();
}

} // namespace

class TestEntryPoints : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_doc;
    QString m_other;

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        SetClockForTesting(&clock);
    }
    void init() {
        g_now = QDateTime(QDate(2026, 12, 15), QTime(14, 59, 30));
        m_home = UseFreshHome();
        m_doc = m_home->filePath(QStringLiteral("doc.Jotwell"));
        m_other = m_home->filePath(QStringLiteral("other.Jotwell"));
        WriteBytes(m_doc, Fixture);
        WriteBytes(m_other, Other);
        QDir().mkpath(AppDataDir());
        TBigIniFile settings(ConfigFilePath());
        settings.WriteList(QStringLiteral("MRU"), {m_doc, m_other});
        settings.UpdateFile();
    }

    void nothingRunsUnderADialog() {
        TfrmMain main;
        main.FormCreate({m_doc});
        const QByteArray before = ReadBytes(m_doc);
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        QStringList fired;
        QWidget* dialog = nullptr;
        bool onlyDialog = false;
        QString path, clip, shown, status;
        QByteArray bytes;
        int queued = 0;
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* editor) {
            dialog = editor;
            for (QAction* item : itemsOf(main.popMain)) {
                fired << item->text();
                item->trigger();
            }
            for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::MiddleClick,
                                      QSystemTrayIcon::DoubleClick})
                emit main.sysTray->activated(reason);
            main.HotKeyMessage(TfrmMain::HotKeyAddNote);
            main.HotKeyMessage(TfrmMain::HotKeyAddFromClipboard);
            main.sysUniqueOtherInstance({m_other});
            main.sysUniqueOtherInstance({QStringLiteral("--add-note")});
            main.tmrBackup->start(1);
            main.Viewer()->tmrAutoSave->start(1);
            QTest::qWait(300);
            onlyDialog = QApplication::activeModalWidget() == dialog;
            path = main.DocumentPath();
            bytes = ReadBytes(m_doc);
            clip = QApplication::clipboard()->text();
            queued = main.CommandGuard()->QueuedCount();
            shown = main.sysTray->toolTip();
            status = main.Viewer()->StatusText();
            main.CommandGuard()->Clear(); // nothing of it is to run in this test
            cancel(editor);
        });
        driver.Forbid();
        main.actNoteAddExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        // The editor stayed the only dialog; the document is the same and unchanged.
        QVERIFY(onlyDialog);
        QCOMPARE(path, m_doc);
        QCOMPARE(bytes, before);
        QCOMPARE(clip, QStringLiteral("untouched"));
        QVERIFY(queued > 0);
        QVERIFY2(shown.contains(QStringLiteral("\nWaiting for the open dialog: ")),
                 qPrintable(shown));
        for (const char* label : {"Add Note", "Add Note from Clipboard", "Exit", "Recent", "New",
                                  "Open", "Settings", "Send to Clipboard", "Viewer"})
            QVERIFY2(shown.contains(QLatin1String(label)), qPrintable(shown));
        QVERIFY2(status.startsWith(QStringLiteral("Waiting for the open dialog: ")),
                 qPrintable(status));
        // Each menu item was tried, the recent document among them.
        for (const char* item : {"&New", "&Open", "other.Jotwell", "&Add", "alpha", "&Exit"})
            QVERIFY2(fired.contains(QLatin1String(item)), qPrintable(fired.join(u'|')));
        QCOMPARE(main.DocumentPath(), m_doc);
        QVERIFY(!main.sysTray->toolTip().contains(QStringLiteral("Waiting")));
        main.FormClose();
    }

    // The hour strikes while a dialog is open: the backup copy is made then; the document
    // is not written until the dialog closes.
    void backupOnTheHourUnderADialog() {
        TfrmMain main;
        main.FormCreate({m_doc});
        main.WaitForCopies();
        const QString backup = BackupDir() + BackupFileName(15);
        QVERIFY(!QFileInfo::exists(backup));
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* editor) {
            g_now = QDateTime(QDate(2026, 12, 15), QTime(15, 0, 1));
            main.tmrBackup->start(1);
            QTRY_VERIFY(QFileInfo::exists(backup));
            main.WaitForCopies();
            QCOMPARE(ReadBytes(backup), Fixture);
            QVERIFY(QApplication::activeModalWidget() == editor);
            cancel(editor);
        });
        driver.Forbid();
        main.actNoteAddExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        main.FormClose();
    }
};

QTEST_MAIN(TestEntryPoints)
#include "tst_entrypoints.moc"
