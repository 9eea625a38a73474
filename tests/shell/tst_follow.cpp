// The open document's file followed while Jotwell runs: another program's change is read in
// quietly when nothing is unsaved here, asked about at once when something is, and conflict
// copies beside it are reported and merged back.

#include "dialogs/uDLGDiskChange.h"
#include "dialogs/uDLGMerge.h"
#include "editing/uNote.h"
#include "shell/uMain.h"
#include "storage/uBigIni.h"
#include "support/DocumentReads.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QByteArray Fixture =
    "[Options]\r\nDoBackup=0\r\nDoNotifier=0\r\nAutoSave=0\r\n\r\n"
    "[Content]\r\nCount=2\r\n1={0A0A0A0A-0000-4000-8000-00000000000A}\r\n2={0B0B0B0B-0000-4000-"
    "8000-00000000000B}\r\n\r\n"
    "[{0A0A0A0A-0000-4000-8000-00000000000A}]\r\nTitle=alpha\r\nNoteCount=1\r\nNoteLine0=a\r\n\r\n"
    "[{0B0B0B0B-0000-4000-8000-00000000000B}]\r\nTitle=beta\r\nNoteCount=1\r\nNoteLine0=b\r\n\r\n";

// What another machine's Jotwell wrote, synced in: the first note (...0A) retitled and its
// form moved, the second (...0B) gone, a new one (...0F).
const QByteArray Theirs =
    "[Options]\r\nDoBackup=0\r\nDoNotifier=0\r\nAutoSave=0\r\n\r\n"
    "[Content]\r\nCount=2\r\n1={0A0A0A0A-0000-4000-8000-00000000000A}\r\n2={0F0F0F0F-0000-4000-"
    "8000-00000000000F}\r\n\r\n"
    "[{0A0A0A0A-0000-4000-8000-00000000000A}]\r\nTitle=alpha "
    "there\r\nNoteCount=1\r\nNoteLine0=a\r\n\r\n"
    "[Form_{0A0A0A0A-0000-4000-8000-00000000000A}]\r\nTop=140\r\nLeft=130\r\n\r\n"
    "[{0F0F0F0F-0000-4000-8000-00000000000F}]\r\nTitle=theirs\r\nNoteCount=1\r\nNoteLine0="
    "t\r\n\r\n";

void writeInPlace(const QString& path, const QByteArray& bytes) {
    WriteBytes(path, bytes);
}

void writeByRename(const QString& path, const QByteArray& bytes) {
    const QString temporary = QFileInfo(path).absolutePath() + QStringLiteral("/.syncing.tmp");
    WriteBytes(temporary, bytes);
    QCOMPARE(std::rename(QFile::encodeName(temporary), QFile::encodeName(path)), 0);
}

void touchOnly(const QString& path) {
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0), 0);
}

QStringList titles(TfrmViewer* viewer) {
    QStringList all;
    for (int row = 0; row < viewer->lvNotes->model()->rowCount(); ++row)
        all << viewer->lvNotes->model()->index(row, 0).data().toString();
    return all;
}

bool reloaded(TfrmViewer* viewer) {
    return viewer->StatusText().endsWith(QLatin1String("(changed by another program)"));
}

} // namespace

class TestFollow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_doc;

private slots:
    void initTestCase() { SilencePlatformNoise(); }
    void init() {
        m_home = UseFreshHome();
        QDir().mkpath(m_home->filePath(QStringLiteral("sync")));
        m_doc = m_home->filePath(QStringLiteral("sync/doc.Jotwell"));
        WriteBytes(m_doc, Fixture);
    }

    // Written in place or by a rename: the viewer, the selection and the note forms follow
    // without a question. A touch or the same bytes again read nothing.
    void quietReload_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("reads");
        QTest::newRow("in place") << "in place" << true;
        QTest::newRow("by rename") << "by rename" << true;
        QTest::newRow("touched only") << "touched" << false;
        QTest::newRow("the same bytes again") << "same bytes" << false;
    }
    void quietReload() {
        QFETCH(QString, how);
        QFETCH(bool, reads);
        TfrmMain main;
        main.FormCreate({m_doc});
        TfrmViewer* viewer = main.Viewer();
        viewer->LoadDocument();
        viewer->SelectRows(
            viewer->RowsOfIds({QStringLiteral("{0A0A0A0A-0000-4000-8000-00000000000A}")}));
        main.OpenNoteForm(QStringLiteral("{0A0A0A0A-0000-4000-8000-00000000000A}"));
        main.OpenNoteForm(QStringLiteral("{0B0B0B0B-0000-4000-8000-00000000000B}"));
        ModalDriver driver;
        driver.Forbid(); // no question, no message
        QSignalSpy looked(main.tmrFollow, &QTimer::timeout);
        if (how == QLatin1String("in place"))
            writeInPlace(m_doc, Theirs);
        else if (how == QLatin1String("by rename"))
            writeByRename(m_doc, Theirs);
        else if (how == QLatin1String("touched"))
            touchOnly(m_doc);
        else
            writeInPlace(m_doc, Fixture);
        if (reads) {
            QTRY_VERIFY(reloaded(viewer));
            QCOMPARE(titles(viewer),
                     (QStringList{QStringLiteral("alpha there"), QStringLiteral("theirs")}));
            QCOMPARE(viewer->SelectedIds(),
                     QStringList{QStringLiteral("{0A0A0A0A-0000-4000-8000-00000000000A}")});
            // The second note's form closed: its note is gone there.
            QCOMPARE(main.NoteForms().size(), 1);
            TfrmNote* form = main.NoteForms().first();
            QCOMPARE(form->stCaption->text(), QStringLiteral("alpha there"));
            QCOMPARE(form->Place(), QPoint(130, 140));
            // The file is followed still, whichever way it was written.
            WriteBytes(m_doc, Fixture);
            QTRY_COMPARE(titles(viewer),
                         (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
        } else {
            // The follow has looked at the change (its settle timer ran) and read nothing.
            QTRY_VERIFY(looked.count() > 0 && !main.tmrFollow->isActive());
            QVERIFY(!reloaded(viewer));
            QCOMPARE(main.NoteForms().size(), 2);
        }
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(ReadBytes(m_doc).isEmpty(), false);
    }

    // Something unsaved here: the question comes at once, with no write asked for.
    void unsavedChangeAsksAtOnce() {
        TfrmMain main;
        main.FormCreate({m_doc});
        TfrmViewer* viewer = main.Viewer();
        viewer->LoadDocument();
        // A change in memory not written yet.
        main.Document().WriteString(QStringLiteral("{0A0A0A0A-0000-4000-8000-00000000000A}"),
                                    QStringLiteral("Title"), QStringLiteral("changed here"));
        ModalDriver driver;
        int asked = 0;
        driver.Answer("TfrmDLGDiskChange", QString(), [&](QWidget* w) {
            ++asked;
            ModalDriver::ClickButton(w, QStringLiteral("Overwrite"));
        });
        writeInPlace(m_doc, Theirs);
        QTRY_COMPARE(asked, 1);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(!reloaded(viewer));
    }

    // Jotwell's own writes are never taken for another program's.
    void ownWritesAreNotFollowed() {
        TfrmMain main;
        main.FormCreate({m_doc});
        TfrmViewer* viewer = main.Viewer();
        viewer->LoadDocument();
        ModalDriver driver;
        driver.Forbid();
        viewer->SelectRows(
            viewer->RowsOfIds({QStringLiteral("{0B0B0B0B-0000-4000-8000-00000000000B}")}));
        QSignalSpy looked(main.tmrFollow, &QTimer::timeout);
        viewer->actNoteMoveUp->trigger();
        viewer->actFileSave->trigger();
        // The save's own rename is seen, looked at once settled, and taken for Jotwell's own.
        QTRY_VERIFY(looked.count() > 0 && !main.tmrFollow->isActive());
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(!reloaded(viewer));
        QCOMPARE(contentOf(m_doc),
                 (QStringList{QStringLiteral("{0B0B0B0B-0000-4000-8000-00000000000B}"),
                              QStringLiteral("{0A0A0A0A-0000-4000-8000-00000000000A}")}));
    }

    // A sync tool's conflict copy is reported, merged on the user's word with nothing lost,
    // and moved to the trash.
    void conflictCopiesAreMerged() {
        TfrmMain main;
        main.FormCreate({m_doc});
        TfrmViewer* viewer = main.Viewer();
        viewer->LoadDocument();
        const QString copy = m_home->filePath(
            QStringLiteral("sync/doc.sync-conflict-20261216-002106-D5MD7HX.Jotwell"));
        WriteBytes(copy, Theirs);
        QTRY_VERIFY(
            viewer->StatusText().startsWith(QLatin1String("1 conflict copy of doc.Jotwell")));
        ModalDriver driver;
        QStringList listed;
        driver.Answer("TfrmDLGMerge", QString(), [&](QWidget* w) {
            auto* dialog = static_cast<TfrmDLGMerge*>(w);
            for (int i = 0; i < dialog->lvCopies->topLevelItemCount(); ++i)
                listed << dialog->lvCopies->topLevelItem(i)->text(0) + QLatin1Char('|') +
                              dialog->lvCopies->topLevelItem(i)->text(2);
            ModalDriver::ClickButton(w, QStringLiteral("Merge"));
        });
        viewer->actFileMergeConflictCopies->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(listed, QStringList{QStringLiteral(
                             "doc.sync-conflict-20261216-002106-D5MD7HX.Jotwell|2")});
        // {0A0A0A0A-0000-4000-8000-00000000000A} differs on both sides (no stamps: ours keeps the
        // id): theirs is kept too, in its place among their notes.
        const QStringList ids = contentOf(m_doc);
        QCOMPARE(ids.size(), 4);
        QCOMPARE(ids[0] + ids[1] + ids[3],
                 QStringLiteral("{0A0A0A0A-0000-4000-8000-00000000000A}{0B0B0B0B-0000-4000-8000-"
                                "00000000000B}{0F0F0F0F-0000-4000-8000-00000000000F}"));
        QCOMPARE(titleOf(m_doc, ids[2]), QStringLiteral("(conflict) alpha there"));
        QCOMPARE(titleOf(m_doc, QStringLiteral("{0A0A0A0A-0000-4000-8000-00000000000A}")),
                 QStringLiteral("alpha"));
        QVERIFY(!QFileInfo::exists(copy));
        QDirIterator trash(QDir::homePath(), {QFileInfo(copy).fileName() + QLatin1Char('*')},
                           QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(trash.hasNext(), "the copy is in the trash");
        QCOMPARE(titles(viewer).size(), 4);
    }
};

QTEST_MAIN(TestFollow)
#include "tst_follow.moc"
