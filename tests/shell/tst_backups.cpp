// Hourly backups, notices, the black box and restoring from a copy, with a clock the test
// moves across the hour.

#include "dialogs/uDLGRestore.h"
#include "dialogs/uWarning.h"
#include "document/AppFolders.h"
#include "document/Backups.h"
#include "document/CommandGuard.h"
#include "document/RegionalFormats.h"
#include "platform/FileDialogs.h"
#include "shell/uMain.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "support/ViewerSession.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include <csignal>
#include <sys/resource.h>

namespace {

QDateTime g_now;
QDateTime testClock() {
    return g_now;
}

const QByteArray Fixture = "[Content]\r\nCount=2\r\n1={A}\r\n2={B}\r\n\r\n"
                           "[{A}]\r\nTitle=alpha\r\n\r\n"
                           "[{B}]\r\nTitle=beta\r\n\r\n";

QString backup(int hour) {
    return BackupDir() + BackupFileName(hour);
}

// Runs body with writes of files larger than `limit` bytes failing, as on a full disk.
template <typename Body> void withFileSizeLimit(qint64 limit, Body body) {
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = rlim_t(limit);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace

class TestBackups : public QObject {
    Q_OBJECT

private:
    TViewerSession m_session;
    TfrmMain* main() { return m_session.Main.get(); }

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        SetClockForTesting(&testClock);
    }
    void init() {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        g_now = QDateTime(QDate(2026, 12, 15), QTime(14, 59, 30));
        m_session.Begin(QStringLiteral("notes.Jotwell"));
    }
    void cleanup() {
        m_session.End();
        SetFileDialogAnswerForTesting({});
        QLocale::setDefault(QLocale::c());
    }

    // Opening makes the hour's backup; the ticks of the same hour make none; the first tick
    // of the next hour makes that hour's, with its notice. A document nobody changed is
    // copied, not rewritten, and the copies keep its time stamps.
    void crossingTheHour() {
        m_session.Start(Fixture);
        main()->WaitForCopies();
        const QByteArray bytes = ReadBytes(m_session.Doc);
        QCOMPARE(ReadBytes(backup(14)), bytes);
        QCOMPARE(main()->LastNotice().Text, QStringLiteral("Backup Created @ 14:59"));
        QCOMPARE(main()->LastNotice().Title, QStringLiteral("Jotwell - notes.Jotwell"));
        QFile::remove(backup(14));
        main()->tmrBackupTimer();
        main()->WaitForCopies();
        QVERIFY(!QFile::exists(backup(14)));
        // The viewer (shown: there is no notification area) put away and its place stored
        // once: from here on nobody changes the document.
        m_session.Viewer()->hide();
        m_session.Viewer()->SaveDocument();
        main()->WaitForCopies();
        const QByteArray stored = ReadBytes(m_session.Doc);
        QVERIFY(stored.startsWith(bytes));

        g_now = QDateTime(QDate(2026, 12, 15), QTime(15, 0, 1));
        QTRY_COMPARE(main()->LastNotice().Text,
                     QStringLiteral("Backup Created @ 15:00")); // the timer's own tick
        QCOMPARE(ReadBytes(backup(15)), stored);
        QCOMPARE(ReadBytes(m_session.Doc), stored);
        QCOMPARE(QFileInfo(backup(15)).lastModified(), QFileInfo(m_session.Doc).lastModified());
        QCOMPARE(ReadBytes(BlackBoxDir() + QStringLiteral("notes.Jotwell")), stored);
    }

    // A list order the user changed reaches the backup; a file that is no document is copied
    // and never written.
    void whatABackupHolds() {
        m_session.Start(Fixture);
        m_session.Viewer()->SelectRows({1});
        m_session.Viewer()->actNoteMoveUp->trigger();
        g_now = g_now.addSecs(60);
        main()->tmrBackupTimer();
        main()->WaitForCopies();
        TBigIniFile copy(backup(15));
        QStringList order;
        copy.ReadList(QStringLiteral("Content"), order, QString());
        QCOMPARE(order, (QStringList{QStringLiteral("{B}"), QStringLiteral("{A}")}));

        const QByteArray foreign = "just some text\nnot a document\n";
        g_now = QDateTime(QDate(2026, 12, 15), QTime(16, 10, 0));
        m_session.Start(foreign);
        main()->WaitForCopies();
        QCOMPARE(ReadBytes(m_session.Doc), foreign);
        QCOMPARE(ReadBytes(backup(16)), foreign);
    }

    void optionsOff_data() {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("backups");
        QTest::addColumn<bool>("notices");
        QTest::newRow("backups off") << QByteArray("DoBackup=0\r\n") << false << true;
        QTest::newRow("notices off") << QByteArray("DoNotifier=0\r\n") << true << false;
    }
    // Whatever the settings say, the document's own options decide.
    void optionsOff() {
        QFETCH(QByteArray, options);
        QFETCH(bool, backups);
        QFETCH(bool, notices);
        m_session.Start("[Options]\r\n" + options + "\r\n" + Fixture);
        g_now = g_now.addSecs(60);
        main()->tmrBackupTimer();
        main()->WaitForCopies();
        QCOMPARE(QFile::exists(backup(14)), backups);
        QCOMPARE(QFile::exists(backup(15)), backups);
        QCOMPARE(main()->LastNotice().Text.startsWith(QStringLiteral("Backup Created @ ")),
                 backups && notices);
        m_session.Viewer()->actFileSave->trigger();
        QCOMPARE(main()->LastNotice().Text == QStringLiteral("File Saved @ ") + NowText(), notices);
    }

    // The black box follows every save: a changed order saved from the viewer is there.
    // Two documents of one file name in different folders share one black-box copy: the
    // copy follows the bytes of the one opened last, even at the same size and an older
    // time.
    void blackBoxOfTheSameNameElsewhere() {
        m_session.Start(Fixture);
        main()->WaitForCopies();
        const QString box = BlackBoxDir() + QStringLiteral("notes.Jotwell");
        QCOMPARE(ReadBytes(box), Fixture);
        QByteArray other = Fixture;
        other.replace("alpha", "ALPHA");
        QCOMPARE(other.size(), Fixture.size());
        const QString elsewhere = m_session.Home->filePath(QStringLiteral("other/notes.Jotwell"));
        QVERIFY(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
        WriteBytes(elsewhere, other);
        QFile file(elsewhere);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                 QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(main()->OpenDocumentFile(elsewhere));
        main()->WaitForCopies();
        QCOMPARE(ReadBytes(box), other);
    }

    // The automatic saves compare every key the viewer writes: a column made wider reaches
    // the file with the hour's backup; and the black box follows a note stored elsewhere
    // even when the viewer has nothing to write.
    void automaticSavesMissNothing() {
        m_session.Start(Fixture);
        TfrmViewer* viewer = m_session.Viewer();
        viewer->hide();
        viewer->SaveDocument(); // the viewer's state stored once
        main()->WaitForCopies();
        viewer->lvNotes->setColumnWidth(0, 321);
        g_now = g_now.addSecs(60); // the next hour's tick
        main()->tmrBackupTimer();
        main()->WaitForCopies();
        QVERIFY(ReadBytes(m_session.Doc).contains("\r\nColumn0=321\r\n"));
        QVERIFY(ReadBytes(backup(15)).contains("\r\nColumn0=321\r\n"));

        main()->Document().WriteString(QStringLiteral("{A}"), QStringLiteral("Title"),
                                       QStringLiteral("stored elsewhere"));
        main()->Document().UpdateFile(); // as a note form's edit writes it
        const QByteArray stored = ReadBytes(m_session.Doc);
        QMetaObject::invokeMethod(viewer->tmrAutoSave, "timeout"); // as the timer fires
        QTRY_COMPARE(main()->CommandGuard()->QueuedCount(), 0);
        main()->WaitForCopies();
        QCOMPARE(ReadBytes(m_session.Doc), stored); // nothing to write
        QCOMPARE(ReadBytes(BlackBoxDir() + QStringLiteral("notes.Jotwell")), stored);
    }

    void blackBoxHoldsTheLatestSave() {
        m_session.Start(Fixture);
        main()->WaitForCopies();
        const QString box = BlackBoxDir() + QStringLiteral("notes.Jotwell");
        QCOMPARE(ReadBytes(box), ReadBytes(m_session.Doc));
        const QDateTime copied = QFileInfo(box).lastModified();
        main()->CopyToBlackBox(); // the document has not changed: the copy stays as it is
        main()->WaitForCopies();
        QCOMPARE(QFileInfo(box).lastModified(), copied);
        m_session.Viewer()->SelectRows({1});
        m_session.Viewer()->actNoteMoveUp->trigger();
        m_session.Viewer()->actFileSave->trigger();
        main()->WaitForCopies();
        QVERIFY(ReadBytes(m_session.Doc).contains("1={B}\r\n2={A}"));
        QCOMPARE(ReadBytes(box), ReadBytes(m_session.Doc));
    }

    // A copy that cannot be written whole keeps the one there was, and says so once.
    void aFailedCopyKeepsTheOldOne() {
        m_session.Start(Fixture);
        m_session.Viewer()->hide(); // its place stored once: the ticks below write nothing
        m_session.Viewer()->SaveDocument();
        main()->WaitForCopies();
        const QByteArray old = "[Content]\r\nCount=0\r\n\r\n";
        WriteBytes(backup(15), old);
        const QString box = BlackBoxDir() + QStringLiteral("notes.Jotwell");
        WriteBytes(box, old);
        const qint64 size = QFileInfo(m_session.Doc).size();
        QString first;
        QString blackBox;
        withFileSizeLimit(size - 1, [&] {
            main()->CopyToBlackBox();
            main()->WaitForCopies();
            blackBox = main()->LastNotice().Text;
            g_now = g_now.addSecs(60);
            main()->tmrBackupTimer(); // its black-box copy fails again: said once already
            main()->WaitForCopies();
            first = main()->LastNotice().Text;
        });
        QCOMPARE(ReadBytes(backup(15)), old);
        QCOMPARE(ReadBytes(box), old);
        QVERIFY2(first.startsWith(QStringLiteral("The backup of 15:00 could not be made: ")) &&
                     first.endsWith(QStringLiteral("The earlier backup of that hour is kept.")),
                 qPrintable(first));
        QVERIFY2(blackBox.startsWith(QStringLiteral("The black-box copy")), qPrintable(blackBox));
        main()->ShowNotice(QStringLiteral("marker"));
        withFileSizeLimit(size - 1, [&] {
            main()->CopyToBlackBox(); // the same failure again: no second notice
            main()->WaitForCopies();
        });
        QCOMPARE(main()->LastNotice().Text, QStringLiteral("marker"));
        QVERIFY(QDir(BackupDir())
                    .entryList({QStringLiteral(".jwcopy*")}, QDir::Hidden | QDir::Files)
                    .isEmpty());
        main()->CopyToBlackBox();
        main()->WaitForCopies();
        QCOMPARE(ReadBytes(box), ReadBytes(m_session.Doc));
    }

    // Backups made of another document of another name are not offered; the chosen copy
    // opens under the new name, and the open document or a copy is never the target.
    void restoreOpensTheCopyUnderANewName() {
        m_session.Start(Fixture);
        main()->WaitForCopies();
        const QByteArray saved = ReadBytes(m_session.Doc);
        RecordBackupSource(BackupDir(), 3, QStringLiteral("/elsewhere/other.Jotwell"));
        WriteBytes(backup(3), "[Content]\r\nCount=0\r\n\r\n");
        WriteBytes(backup(4), "[Content]\r\nCount=1\r\n1={X}\r\n\r\n"); // made by nobody known

        const QList<TBackupCopy> copies =
            ListBackupCopies(BackupDir(), BlackBoxDir(), m_session.Doc);
        QStringList kinds;
        for (const TBackupCopy& c : copies)
            kinds << c.Kind + QLatin1Char('/') + QString::number(c.Notes);
        kinds.sort();
        QCOMPARE(kinds,
                 (QStringList{QStringLiteral("Backup 04:00/1"), QStringLiteral("Backup 14:00/2"),
                              QStringLiteral("Black box/2")}));

        const auto chooseBackup14 = [](QWidget* w) {
            auto* dialog = static_cast<TfrmDLGRestore*>(w);
            for (int i = 0; i < dialog->lvCopies->topLevelItemCount(); ++i)
                if (dialog->lvCopies->topLevelItem(i)->text(0) == QStringLiteral("Backup 14:00"))
                    dialog->lvCopies->setCurrentItem(dialog->lvCopies->topLevelItem(i));
            ModalDriver::ClickButton(dialog, QStringLiteral("Restore..."));
        };
        ModalDriver driver;
        driver.Answer("TfrmDLGRestore", QString(), chooseBackup14);
        driver.Answer("TfrmDLGWarning", QString(), [](QWidget* w) { ModalDriver::CloseBox(w); });
        QString target = m_session.Doc;
        SetFileDialogAnswerForTesting([&](const FileDialogRequest&) { return target; });
        main()->RestoreFromBackupCommand();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(main()->DocumentPath(), m_session.Doc);

        target = m_session.Home->filePath(QStringLiteral("restored.Jotwell"));
        driver.Answer("TfrmDLGRestore", QString(), chooseBackup14);
        main()->RestoreFromBackupCommand();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(main()->DocumentPath(), target);
        QCOMPARE(ReadBytes(target), saved);
        QCOMPARE(RowIds(m_session.Viewer()),
                 (QStringList{QStringLiteral("{A}"), QStringLiteral("{B}")}));
        QCOMPARE(ReadBytes(backup(14)), saved);
    }
};

QTEST_MAIN(TestBackups)
#include "tst_backups.moc"
