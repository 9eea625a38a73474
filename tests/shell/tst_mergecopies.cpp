// "Merge conflict copies…" in the running program: what is offered and merged is told by
// what the files are and hold, not by their names alone, and opening a document removes
// what killed saves left beside it.

#include "dialogs/uDLGMerge.h"
#include "shell/uMain.h"
#include "support/DocumentReads.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString IdA = QStringLiteral("{0A0A0A0A-0000-4000-8000-00000000000A}");
const QString IdT = QStringLiteral("{0F0F0F0F-0000-4000-8000-00000000000F}");

const QByteArray Fixture = "[Options]\r\nDoBackup=0\r\nDoNotifier=0\r\nAutoSave=0\r\n\r\n"
                           "[Content]\r\nCount=1\r\n1=" +
                           IdA.toLatin1() + "\r\n\r\n[" + IdA.toLatin1() +
                           "]\r\nTitle=alpha\r\nNoteCount=1\r\nNoteLine0=a\r\n\r\n";

// Another machine's version: one note more.
const QByteArray Theirs =
    "[Options]\r\nDoBackup=0\r\nDoNotifier=0\r\nAutoSave=0\r\n\r\n"
    "[Content]\r\nCount=2\r\n1=" +
    IdA.toLatin1() + "\r\n2=" + IdT.toLatin1() + "\r\n\r\n[" + IdA.toLatin1() +
    "]\r\nTitle=alpha\r\nNoteCount=1\r\nNoteLine0=a\r\n\r\n[" + IdT.toLatin1() +
    "]\r\nTitle=theirs\r\nNoteCount=1\r\nNoteLine0=t\r\n\r\n";

// A settings file that a sync tool named as a conflict copy of the document.
const QByteArray Settings = "[Options]\r\nDoNotifier=1\r\n\r\n[MRU]\r\nCount=1\r\n1=/x.Jotwell"
                            "\r\n\r\n[Tags]\r\nCount=0\r\n\r\n";

QStringList trashed() {
    return QDir(QDir::homePath() + QStringLiteral("/data/Trash/files"))
        .entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The file's modification time set that many seconds back.
void age(const QString& path, int seconds) {
    struct timespec times[2] = {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

class TestMergeCopies : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_doc;
    QString inSync(const QString& name) const {
        return m_home->filePath(QStringLiteral("sync/") + name);
    }

    // Runs the command, ticks every copy the dialog offers and merges; the rows it showed
    // ("name|notes").
    QStringList mergeAllOffered(TfrmMain& main) {
        ModalDriver driver;
        QStringList listed;
        driver.Answer("TfrmDLGMerge", QString(), [&](QWidget* w) {
            auto* dialog = static_cast<TfrmDLGMerge*>(w);
            for (int i = 0; i < dialog->lvCopies->topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = dialog->lvCopies->topLevelItem(i);
                // A copy without notes is offered unticked; ticked here, so that the merge
                // meets it.
                listed << row->text(0) + QLatin1Char('|') + row->text(2) +
                              (row->checkState(0) == Qt::Checked ? QString()
                                                                 : QStringLiteral("|unticked"));
                row->setCheckState(0, Qt::Checked);
            }
            ModalDriver::ClickButton(w, QStringLiteral("Merge"));
        });
        main.Viewer()->actFileMergeConflictCopies->trigger();
        if (!driver.Finish())
            QTest::qFail(qPrintable(driver.Failure()), __FILE__, __LINE__);
        return listed;
    }

private slots:
    void initTestCase() { SilencePlatformNoise(); }
    void init() {
        m_home = UseFreshHome();
        QDir().mkpath(m_home->filePath(QStringLiteral("sync")));
        m_doc = inSync(QStringLiteral("doc.Jotwell"));
        WriteBytes(m_doc, Fixture);
    }

    // A file named like a copy that is the document itself (a link to it) is not offered:
    // only the real copy is merged and moved to the trash.
    void aLinkToTheDocumentIsNotOffered_data() {
        QTest::addColumn<bool>("hard");
        QTest::newRow("a hard link") << true;
        QTest::newRow("a symbolic link") << false;
    }
    void aLinkToTheDocumentIsNotOffered() {
        QFETCH(bool, hard);
        const QString link = inSync(QStringLiteral("doc (2026-12-16 00.21.06).Jotwell"));
        QCOMPARE(
            hard ? ::link(QFile::encodeName(m_doc).constData(), QFile::encodeName(link).constData())
                 : ::symlink("doc.Jotwell", QFile::encodeName(link).constData()),
            0);
        const QString copy = inSync(QStringLiteral("doc.sync-conflict-20261216-002106-AB.Jotwell"));
        WriteBytes(copy, Theirs);
        TfrmMain main;
        main.FormCreate({m_doc});
        main.Viewer()->LoadDocument();
        QCOMPARE(mergeAllOffered(main),
                 QStringList{QStringLiteral("doc.sync-conflict-20261216-002106-AB.Jotwell|2")});
        QCOMPARE(contentOf(m_doc), (QStringList{IdA, IdT}));
        QCOMPARE(trashed(), QStringList{QFileInfo(copy).fileName()});
        QVERIFY(QFileInfo(link).isFile());
        if (hard)
            QCOMPARE(ReadBytes(link), Fixture); // the saved document is a new file
        else
            QCOMPARE(titleOf(link, IdT), QStringLiteral("theirs")); // still the document
    }

    // A copy that holds no notes is offered as such and, merged with the others, stays where
    // it is, as the result says.
    void aCopyWithoutNotesStays() {
        const QString copy = inSync(QStringLiteral("doc.sync-conflict-20261216-002106-AB.Jotwell"));
        WriteBytes(copy, Theirs);
        const QString settings = inSync(QStringLiteral("doc (conflicted copy 2026-12-16 "
                                                       "002106).Jotwell"));
        WriteBytes(settings, Settings);
        age(settings, 60); // the older: listed first
        TfrmMain main;
        main.FormCreate({m_doc});
        main.Viewer()->LoadDocument();
        QCOMPARE(
            mergeAllOffered(main),
            (QStringList{
                QStringLiteral("doc (conflicted copy 2026-12-16 002106).Jotwell|no notes|unticked"),
                QStringLiteral("doc.sync-conflict-20261216-002106-AB.Jotwell|2")}));
        QCOMPARE(contentOf(m_doc), (QStringList{IdA, IdT}));
        QCOMPARE(ReadBytes(settings), Settings);
        QCOMPARE(trashed(), QStringList{QFileInfo(copy).fileName()});
        const QString status = main.Viewer()->StatusText();
        QVERIFY2(status.startsWith(QStringLiteral("1 copy merged: 1 notes added")) &&
                     status.endsWith(QStringLiteral(
                         " Left where it is, as it holds no notes: doc (conflicted copy "
                         "2026-12-16 002106).Jotwell.")),
                 qPrintable(status));
    }

    // A copy cut short (a sync tool copied a file still being written) is offered unticked
    // as incomplete and, chosen all the same, stays where it is, as the result says.
    void anIncompleteCopyStays() {
        const QString copy = inSync(QStringLiteral("doc.sync-conflict-20261216-002106-AB.Jotwell"));
        const QByteArray cut = Theirs.left(Theirs.size() - 8);
        WriteBytes(copy, cut);
        TfrmMain main;
        main.FormCreate({m_doc});
        main.Viewer()->LoadDocument();
        const QByteArray before = ReadBytes(m_doc);
        QCOMPARE(mergeAllOffered(main),
                 QStringList{QStringLiteral(
                     "doc.sync-conflict-20261216-002106-AB.Jotwell|2, incomplete|unticked")});
        QCOMPARE(ReadBytes(m_doc), before);
        QCOMPARE(ReadBytes(copy), cut);
        QCOMPARE(trashed(), QStringList());
        QVERIFY2(main.Viewer()->StatusText().contains(
                     QStringLiteral("Left where it is, as it is incomplete: "
                                    "doc.sync-conflict-20261216-002106-AB.Jotwell.")),
                 qPrintable(main.Viewer()->StatusText()));
    }

    // Only copies without notes chosen: nothing is written or moved, and the result says why.
    void onlyCopiesWithoutNotes() {
        const QString settings = inSync(QStringLiteral("doc (conflicted copy 2026-12-16 "
                                                       "002106).Jotwell"));
        WriteBytes(settings, Settings);
        TfrmMain main;
        main.FormCreate({m_doc});
        main.Viewer()->LoadDocument();
        const QByteArray before = ReadBytes(m_doc);
        QCOMPARE(mergeAllOffered(main),
                 QStringList{QStringLiteral(
                     "doc (conflicted copy 2026-12-16 002106).Jotwell|no notes|unticked")});
        QCOMPARE(ReadBytes(m_doc), before);
        QCOMPARE(ReadBytes(settings), Settings);
        QCOMPARE(trashed(), QStringList());
        QCOMPARE(main.Viewer()->StatusText(),
                 QStringLiteral("No copy merged. Left where it is, as it holds no notes: doc "
                                "(conflicted copy 2026-12-16 002106).Jotwell."));
    }

    // Opening a document, at start or later, removes what killed saves left beside it, and
    // not a temporary file a save is writing still (it holds its lock).
    void openingRemovesLeftoversOfSaves() {
        const QString killed = inSync(QStringLiteral(".doc.Jotwell.k1LLd9.tmp"));
        const QString writing = inSync(QStringLiteral(".doc.Jotwell.wR1t3s.tmp"));
        WriteBytes(killed, "[Content]\r\nCount=1\r\n1=");
        WriteBytes(writing, "[Content]\r\nCount=1\r\n1=");
        const int held = ::open(QFile::encodeName(writing).constData(), O_RDONLY | O_CLOEXEC);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        const QString other = inSync(QStringLiteral("other.Jotwell"));
        WriteBytes(other, Fixture);
        const QString otherKilled = inSync(QStringLiteral(".other.Jotwell.k1LLd9.tmp"));
        WriteBytes(otherKilled, "[Content]\r\nCount=1\r\n1=");
        TfrmMain main;
        main.FormCreate({m_doc});
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFileInfo::exists(writing));
        ::close(held);
        QVERIFY(QFileInfo::exists(otherKilled));
        QVERIFY(main.OpenDocumentFile(other));
        QVERIFY(!QFileInfo::exists(otherKilled));
    }
};

QTEST_MAIN(TestMergeCopies)
#include "tst_mergecopies.moc"
