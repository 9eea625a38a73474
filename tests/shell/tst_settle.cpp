// Another program that writes the document in place and stalls halfway (a sync tool over a
// slow network): the half-written file is never read in, a note captured meanwhile waits in
// memory and in the recovery file, and once the file is whole both come together. A folder
// or a pipe in the document's place gets one warning and no copies. A note whose OK was
// pressed survives the end of the session under an open question.

#include "dialogs/ModalResults.h"
#include "dialogs/uDLGDiskChange.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/AppFolders.h"
#include "document/Backups.h"
#include "document/Recovery.h"
#include "document/RegionalFormats.h"
#include "document/WholeDocument.h"
#include "editing/uDLGEditor.h"
#include "shell/uMain.h"
#include "storage/uBigIni.h"
#include "support/AskAnswers.h"
#include "support/DocumentReads.h"
#include "support/EditorAnswers.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QDateTime g_now(QDate(2026, 12, 15), QTime(21, 5, 7));
QDateTime clock() {
    return g_now;
}

QString noteId(int n) {
    return QStringLiteral("{%1-0000-0000-0000-000000000000}").arg(n, 8, 10, QLatin1Char('0'));
}

// A document of n notes, as Jotwell writes it.
QByteArray documentOf(int n, int firstNote = 0) {
    QByteArray bytes = "[Options]\r\nDoBackup=0\r\nDoNotifier=0\r\n\r\n[Content]\r\nCount=" +
                       QByteArray::number(n) + "\r\n";
    for (int i = 0; i < n; ++i)
        bytes += QByteArray::number(i + 1) + "=" + noteId(firstNote + i).toLatin1() + "\r\n";
    bytes += "\r\n";
    for (int i = 0; i < n; ++i)
        bytes += "[" + noteId(firstNote + i).toLatin1() + "]\r\nTitle=note " +
                 QByteArray::number(firstNote + i) +
                 "\r\nNoteCount=1\r\nNoteLine0=" + QByteArray(40, 'x') + "\r\n\r\n";
    return bytes;
}

QStringList recoveredTitles() {
    QStringList titles;
    if (!QFileInfo(RecoveryFileName()).isFile())
        return titles;
    TBigIniFile recovery(RecoveryFileName());
    for (const QString& id : RecoveredNotes(recovery))
        titles << recovery.ReadString(id, QStringLiteral("Title"), QString());
    return titles;
}

// Writes bytes into the file in place, as one descriptor: truncated first, then a part.
class TInPlaceWriter {
public:
    explicit TInPlaceWriter(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC)) {}
    ~TInPlaceWriter() { Close(); }
    bool Ok() const { return m_fd >= 0; }
    void Write(const QByteArray& bytes) {
        QCOMPARE(::write(m_fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    void Close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace

class TestSettle : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_doc;
    QString blackBox() const { return BlackBoxDir() + QStringLiteral("doc.Jotwell"); }
    int filesBeside() const {
        return int(QDir(m_home->path()).entryList(QDir::Files | QDir::Hidden).size());
    }

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        SetClockForTesting(&clock);
    }
    void init() {
        m_home = UseFreshHome();
        m_doc = m_home->filePath(QStringLiteral("doc.Jotwell"));
        WriteBytes(m_doc, documentOf(200));
    }

    // The writer stalls at 30 % with the file open; the user captures a note. Nothing of the
    // half file is taken in, written over or copied; the note waits and is written, beside
    // the writer's own new notes, once the writer is done.
    void stalledWriterAndACapture() {
        TfrmMain main;
        main.FormCreate({m_doc});
        main.WaitForCopies();
        QCOMPARE(main.Viewer()->Notes->rowCount(), 200);
        QCOMPARE(contentOf(blackBox()).size(), 200);

        const QByteArray next = documentOf(250); // the other machine's version: 50 new notes
        TInPlaceWriter writer(m_doc);
        QVERIFY(writer.Ok());
        writer.Write(next.left(next.size() * 3 / 10));
        // The follow timer looks, finds the file open for writing, and keeps what it has.
        QTRY_VERIFY(main.Viewer()->StatusText().contains(
            QStringLiteral("doc.Jotwell is being changed by another program")));
        QTest::qWait(2 * TfrmMain::FollowRetryMs);
        QCOMPARE(main.Viewer()->Notes->rowCount(), 200);

        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), TypeTitle(QStringLiteral("typed meanwhile")));
        driver.Forbid(); // no question, no copy message
        main.actNoteAddExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        // Not written into the half file: held in memory and in the recovery file.
        QCOMPARE(ReadBytes(m_doc), next.left(next.size() * 3 / 10));
        QCOMPARE(recoveredTitles(), QStringList{QStringLiteral("typed meanwhile")});
        QCOMPARE(main.Viewer()->Notes->rowCount(), 201);
        main.WaitForCopies();
        QCOMPARE(contentOf(blackBox()).size(), 200);
        QCOMPARE(QDir(m_home->path()).entryList({QStringLiteral("doc (*")}), QStringList());

        writer.Write(next.mid(next.size() * 3 / 10));
        writer.Close();
        // Whole again: the writer's 250 notes and the one typed here, written once.
        QTRY_COMPARE(contentOf(m_doc).size(), 251);
        const QStringList ids = contentOf(m_doc);
        for (int i = 0; i < 250; ++i)
            QCOMPARE(ids[i], noteId(i));
        QCOMPARE(titleOf(m_doc, ids.last()), QStringLiteral("typed meanwhile"));
        QCOMPARE(titleOf(m_doc, noteId(249)), QStringLiteral("note 249"));
        QTRY_COMPARE(main.Viewer()->Notes->rowCount(), 251);
        QCOMPARE(recoveredTitles(), QStringList()); // in the document now
        main.WaitForCopies();
        QTRY_COMPARE(contentOf(blackBox()).size(), 251);
        QCOMPARE(QDir(m_home->path()).entryList({QStringLiteral("doc (*")}), QStringList());
        main.FormClose();
    }

    // An edit made while the file is being written is held the same way, and lands on its
    // note in the version the writer finished.
    void editWhileBeingWritten() {
        TfrmMain main;
        main.FormCreate({m_doc});
        const QByteArray next = documentOf(230);
        TInPlaceWriter writer(m_doc);
        writer.Write(next.left(next.size() / 2));
        QTRY_VERIFY(main.Viewer()->StatusText().contains(
            QStringLiteral("is being changed by another program")));
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), TypeTitle(QStringLiteral("edited meanwhile")));
        driver.Forbid();
        main.Viewer()->SelectRows({0});
        main.Viewer()->actNoteEdit->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(ReadBytes(m_doc), next.left(next.size() / 2));
        QCOMPARE(recoveredTitles(), QStringList{QStringLiteral("edited meanwhile")});
        writer.Write(next.mid(next.size() / 2));
        writer.Close();
        QTRY_COMPARE(titleOf(m_doc, noteId(0)), QStringLiteral("edited meanwhile"));
        QCOMPARE(contentOf(m_doc).size(), 230);
        QCOMPARE(titleOf(m_doc, noteId(229)), QStringLiteral("note 229"));
        QCOMPARE(recoveredTitles(), QStringList());
        main.FormClose();
    }

    // Exit while the file is still being written: the note typed meanwhile is kept for the
    // next start, and only it (told against the half file, every note would look unsaved).
    void exitWhileBeingWritten() {
        TfrmMain main;
        main.FormCreate({m_doc});
        const QByteArray next = documentOf(210);
        TInPlaceWriter writer(m_doc);
        writer.Write(next.left(next.size() / 3));
        QTRY_VERIFY(main.Viewer()->StatusText().contains(
            QStringLiteral("is being changed by another program")));
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), TypeTitle(QStringLiteral("typed")));
        QString told;
        driver.Answer("TfrmDLGWarning", QString(), [&](QWidget* w) {
            told = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
            w->close();
        });
        driver.Forbid();
        main.actNoteAddExecute();
        main.FormClose();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY2(told.startsWith(QStringLiteral("A note could not be saved in doc.Jotwell.")),
                 qPrintable(told));
        QCOMPARE(recoveredTitles(), QStringList{QStringLiteral("typed")});
        QCOMPARE(ReadBytes(m_doc), next.left(next.size() / 3));
        writer.Close();
    }

    // A writer that stops halfway for good: after a minute the user is asked, once, and Yes
    // keeps the notes as Jotwell has them in a copy beside the file.
    void writerThatNeverFinishes() {
        TfrmMain main;
        main.FormCreate({m_doc});
        const QByteArray before = ReadBytes(m_doc);
        TInPlaceWriter writer(m_doc);
        writer.Write(before.left(before.size() / 3));
        QTRY_VERIFY(main.Viewer()->StatusText().contains(
            QStringLiteral("is being changed by another program")));
        QVERIFY(main.tmrIncomplete->isActive());
        QString question;
        ModalDriver driver;
        AnswerAsk(driver, mrYes, &question);
        driver.Answer("TfrmDLGWarning", QString(), [](QWidget* w) { w->close(); });
        driver.Forbid();
        main.tmrIncomplete->setInterval(1);
        main.tmrIncomplete->start();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY2(question.contains(QStringLiteral("incomplete for a minute")),
                 qPrintable(question));
        const QStringList copies = QDir(m_home->path()).entryList({QStringLiteral("doc (*")});
        QCOMPARE(copies.size(), 1);
        QCOMPARE(ReadBytes(m_home->filePath(copies.first())), before);
        main.FormClose();
        writer.Close();
    }

    // A file the writer left short but closed (a copy cut off) is not taken in either.
    void closedButCutShort_data() {
        QTest::addColumn<int>("percent");
        QTest::newRow("within a line") << 30;
        QTest::newRow("empty") << 0;
        QTest::newRow("all but the last note") << -1;
    }
    void closedButCutShort() {
        QFETCH(int, percent);
        TfrmMain main;
        main.FormCreate({m_doc});
        const QByteArray next = documentOf(220);
        QByteArray cut = percent >= 0 ? next.left(next.size() * percent / 100)
                                      : next.left(next.lastIndexOf("\r\n\r\n[") + 4);
        QVERIFY(cut.size() < next.size());
        WriteBytes(m_doc, cut);
        QTRY_VERIFY(main.Viewer()->StatusText().contains(
            QStringLiteral("is being changed by another program")));
        QCOMPARE(main.Viewer()->Notes->rowCount(), 200);
        main.FormClose();
        QCOMPARE(ReadBytes(m_doc), cut); // nothing written over it on the way out either
    }

    // A pipe or a folder in the document's place: one warning, and no copies, however often
    // the user captures.
    void notAFile_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("pipe") << false;
        QTest::newRow("folder") << true;
    }
    void notAFile() {
        QFETCH(bool, folder);
        TfrmMain main;
        main.FormCreate({m_doc});
        QVERIFY(QFile::remove(m_doc));
        if (folder)
            QVERIFY(QDir().mkdir(m_doc));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(m_doc).constData(), 0600), 0);
        const int files = filesBeside();
        int warned = 0;
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), TypeTitle(QStringLiteral("first")));
        driver.Answer("TfrmDLGWarning", QString(), [&](QWidget* w) {
            ++warned;
            w->close();
        });
        driver.Answer("TfrmDLGEditor", QString(), TypeTitle(QStringLiteral("second")));
        driver.Forbid();
        main.actNoteAddExecute();
        main.actNoteAddExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QTest::qWait(3 * TfrmMain::FollowRetryMs);
        QCOMPARE(warned, 1);
        QCOMPARE(filesBeside(), files);
        QCOMPARE(recoveredTitles(), (QStringList{"first", "second"}));
        main.FormClose();
    }

    // The black box never gives way to a copy with fewer notes unkept, and takes no half
    // file at all.
    void blackBoxKeepsTheFullerCopy() {
        const QString box = m_home->filePath(QStringLiteral("box/doc.Jotwell"));
        QVERIFY(QDir().mkpath(QFileInfo(box).absolutePath()));
        QString reason;
        QVERIFY(CheckedCopy(m_doc, box, false, &reason, TCopyCheck::NoFewerNotes));
        const QByteArray full = ReadBytes(box);
        const QByteArray half = full.left(full.size() / 2);
        WriteBytes(m_doc, half);
        QVERIFY(!CheckedCopy(m_doc, box, false, &reason, TCopyCheck::NoFewerNotes));
        QVERIFY2(reason.contains(QStringLiteral("incomplete")), qPrintable(reason));
        QCOMPARE(ReadBytes(box), full);
        QVERIFY(CheckedCopy(m_doc, box, false, &reason, TCopyCheck::Bytes)); // as the user asks
        WriteBytes(box, full);
        WriteBytes(m_doc, documentOf(10));
        QVERIFY(CheckedCopy(m_doc, box, false, &reason, TCopyCheck::NoFewerNotes));
        QCOMPARE(ReadBytes(box), documentOf(10));
        const QStringList kept =
            QDir(QFileInfo(box).absolutePath()).entryList({QStringLiteral("doc (*).Jotwell")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(ReadBytes(QFileInfo(box).absolutePath() + QLatin1Char('/') + kept.first()), full);
    }

    // The session ends while the disk-change question is open over a note whose OK was
    // pressed: the note is in the document or in the recovery file, never lost.
    void sessionEndsUnderTheQuestion() {
        TfrmMain main;
        main.FormCreate({m_doc});
        // A change here that no command describes note by note, so that the user is asked.
        main.Document().WriteString(QStringLiteral("Options"), QStringLiteral("Pending"),
                                    QStringLiteral("here"));
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), TypeTitle(QStringLiteral("owed"), [&] {
                          WriteBytes(m_doc + QStringLiteral(".new"), documentOf(3, 500));
                          QFile::remove(m_doc);
                          QFile::rename(m_doc + QStringLiteral(".new"), m_doc);
                      }));
        driver.Answer("TfrmDLGDiskChange", QString(), [&](QWidget*) { main.EndSession(); });
        main.actNoteAddExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        SetMessagesToStandardError(false);
        const bool inDocument = ReadBytes(m_doc).contains("Title=owed");
        QVERIFY(inDocument || recoveredTitles().contains(QStringLiteral("owed")));
    }
};

QTEST_MAIN(TestSettle)
#include "tst_settle.moc"
