// Notes a session could not save are kept in a recovery document: exactly the notes the file
// lacks, and they go back into a document whole, listed once.

#include "document/Recovery.h"
#include "support/DocumentReads.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Two notes listed in order, each with a one-line body. {C} and {D} are used below as ids this
// text lacks, so they stand for new notes and {B} for a changed one.
const QByteArray Stored = "[Content]\r\nCount=2\r\n1={A}\r\n2={B}\r\n\r\n"
                          "[{A}]\r\nTitle=alpha\r\nNoteCount=1\r\nNoteLine0=a\r\n\r\n"
                          "[{B}]\r\nTitle=beta\r\nNoteCount=1\r\nNoteLine0=b\r\n\r\n";

// The body is derived from the title: "new" gives the single line "new body", the text
// backIntoADocument looks for in the written file.
NoteRecord noteOf(const QString& id, const QString& title) {
    NoteRecord note;
    note.NoteId = id;
    note.Title = title;
    note.Note = {title + QStringLiteral(" body")};
    return note;
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

private slots:
    // UpdateFile is not called here, so the file at path keeps the stored {A} and {B} while doc
    // holds an edited {B} and a new {C} in memory.
    void unsavedNotesOnly() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.Jotwell"));
        // The data folder does not exist yet; keeping the notes has to create it.
        const QString kept = dir.filePath(QStringLiteral("data/Recovered.Jotwell"));
        WriteBytes(path, Stored);
        TBigIniFile doc(path);
        ApplyNote(doc, noteOf(QStringLiteral("{C}"), QStringLiteral("new")), TStoreMode::Add);
        ApplyNote(doc, noteOf(QStringLiteral("{B}"), QStringLiteral("beta edited")),
                  TStoreMode::Edit);
        // A changed section that is no note must be neither counted nor copied.
        doc.WriteString(QStringLiteral("Options"), QStringLiteral("X"), QStringLiteral("1"));
        QCOMPARE(KeepUnsavedNotes(doc, kept), qsizetype(2)); // the new and the edited one
        QCOMPARE(contentOf(kept), (QStringList{QStringLiteral("{B}"), QStringLiteral("{C}")}));
        QCOMPARE(titleOf(kept, QStringLiteral("{B}")), QStringLiteral("beta edited"));
        QVERIFY(!ReadBytes(kept).contains("Options"));

        // Kept again later: a note kept before is replaced, the others stay.
        KeepForRecovery(noteOf(QStringLiteral("{C}"), QStringLiteral("newer")), kept);
        KeepForRecovery(noteOf(QStringLiteral("{D}"), QStringLiteral("typed")), kept);
        // {B} from the first call, {C} replaced in place, {D} added: three, not four.
        QCOMPARE(contentOf(kept).size(), 3);
        QCOMPARE(titleOf(kept, QStringLiteral("{C}")), QStringLiteral("newer"));

        // A file that cannot be read any more: every note counts as unsaved.
        QVERIFY(QFile::remove(path));
        // {A} now counts too, and a fresh target keeps the earlier recovery file out of the
        // number.
        QCOMPARE(KeepUnsavedNotes(doc, dir.filePath(QStringLiteral("all.Jotwell"))), qsizetype(3));
        doc.DiscardChanges();
    }

    void backIntoADocument() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.Jotwell"));
        const QString kept = dir.filePath(QStringLiteral("Recovered.Jotwell"));
        WriteBytes(path, Stored);
        // One note the document already lists and one it lacks, so both replacing and adding are
        // covered.
        KeepForRecovery(noteOf(QStringLiteral("{B}"), QStringLiteral("beta edited")), kept);
        KeepForRecovery(noteOf(QStringLiteral("{C}"), QStringLiteral("new")), kept);
        TBigIniFile recovery(kept);
        QCOMPARE(RecoveredNotes(recovery),
                 (QStringList{QStringLiteral("{B}"), QStringLiteral("{C}")}));
        TBigIniFile doc(path);
        // The notes enter doc in memory only; UpdateFile has to follow before path is read again.
        ApplyRecoveredNotes(recovery, doc);
        doc.UpdateFile();
        QCOMPARE(contentOf(path), (QStringList{QStringLiteral("{A}"), QStringLiteral("{B}"),
                                               QStringLiteral("{C}")}));
        QCOMPARE(titleOf(path, QStringLiteral("{B}")), QStringLiteral("beta edited"));
        QCOMPARE(titleOf(path, QStringLiteral("{C}")), QStringLiteral("new"));
        QVERIFY(ReadBytes(path).contains("NoteLine0=new body"));
    }
};

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
