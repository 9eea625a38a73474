/*
 * Merges pairs of small note documents and checks the saved result byte for byte, so the order of
 * sections and keys counts as much as their values. Helper functions build the INI text of notes
 * and lists; each table row writes two files, merges the second into the first and compares both
 * files and the counts. Ids made during a merge cannot be known beforehand, so they are swapped
 * for numbered placeholders first. The other tests cover which file names count as conflict
 * copies, and the same merge run through RunCommandLine with its exit codes, its output and the
 * trash.
 */
#include "app/CommandLine.h"
#include "document/Merge.h"
#include "document/RegionalFormats.h"
#include "storage/uBigIni.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty, so a comparison with real content fails instead of
// stopping the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns only from this helper: a failure is recorded, but the calling test carries on.
// The file is closed when the function ends, so the bytes are on disk before the caller opens the
// path again.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A note's section; stamp: "2026-12-16 10:00" style, empty for none, "bad" for an unreadable
// one.
QByteArray note(const char* id, const char* title, const char* line, const char* stamp) {
    // The first piece has to be a QByteArray, since two plain char pointers cannot be added with
    // "+".
    QByteArray s = QByteArray("[") + id + "]\r\nTitle=" + title +
                   "\r\nNoteCount=1\r\nNoteLine0=" + line + "\r\n";
    const QByteArray when(stamp);
    // Both keys are there but hold neither a date nor a time, a different case from the empty
    // stamp, which writes no keys at all.
    if (when == "bad") {
        s += "ModifiedDate=31.02.20x6\r\nModifiedTime=99:99\r\n";
    } else if (!when.isEmpty()) {
        // DateToText and TimeToText write the stamp, so the fixture follows the default locale at
        // the moment the row is built.
        const QDateTime at =
            QDateTime::fromString(QString::fromLatin1(when), QStringLiteral("yyyy-MM-dd HH:mm"));
        s += "ModifiedDate=" + DateToText(at.date()).toUtf8() +
             "\r\nModifiedTime=" + TimeToText(at.time()).toUtf8() + "\r\n";
    }
    return s + "\r\n";
}

// Items are numbered from 1 after the count: the ids {A} and {B} give "Count=2", "1={A}", "2={B}".
QByteArray content(std::initializer_list<const char*> ids) {
    QByteArray s = "[Content]\r\nCount=" + QByteArray::number(qsizetype(ids.size())) + "\r\n";
    int i = 0;
    for (const char* id : ids)
        s += QByteArray::number(++i) + "=" + id + "\r\n";
    return s + "\r\n";
}

} // namespace

class TestMerge : public QObject {
    Q_OBJECT

private:
    // Shared by the rows of the merge table. Both files are truncated and written anew for each
    // row, so nothing carries over from the row before.
    QTemporaryDir m_dir;

private slots:
    // The fixtures' stamps are made in the table, before init(): the locale is set once.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }

    // here, there: the two files; then what the document holds after the merge, with the ids
    // of the notes kept as conflicts shown as {NEW1}, {NEW2}, and the counts reported.
    void merge_data() {
        QTest::addColumn<QByteArray>("here");
        QTest::addColumn<QByteArray>("there");
        QTest::addColumn<QByteArray>("merged");
        QTest::addColumn<QList<int>>("report"); // same, added, conflicts

        const QByteArray a = note("{A}", "alpha", "a", "2026-12-16 10:00");
        const QByteArray b = note("{B}", "beta", "b", "2026-12-16 10:00");
        const QByteArray c = note("{C}", "gamma", "c", "2026-12-16 10:00");
        const QByteArray options = "[Options]\r\nDoNotifier=0\r\n\r\n";
        // {B} is equal in both and counts as the same, {C} is added at the end of the list, and
        // {A}, found only here, is not counted: 1, 1, 0. The other file's DoNotifier=1 is not
        // taken over.
        QTest::newRow("only here, only there, the same in both")
            << options + content({"{A}", "{B}"}) + a + b
            << QByteArray("[Options]\r\nDoNotifier=1\r\n\r\n") + content({"{C}", "{B}"}) + c + b
            << options + "[Content]\r\nCount=3\r\n1={A}\r\n2={B}\r\n3={C}\r\n\r\n" + a + b + c
            << QList<int>{1, 1, 0};

        const QByteArray older = note("{A}", "alpha", "typed here", "2026-12-16 09:00");
        const QByteArray newer = note("{A}", "alpha", "typed there", "2026-12-16 11:00");
        // 11:00 there beats 09:00 here, so their text takes the place of ours under {A}. Ours
        // moves to a new id with "(conflict) " before its title. The pair counts as one conflict
        // and not as an added note.
        QTest::newRow("differs, theirs newer: theirs keeps the id")
            << content({"{A}"}) + older << content({"{A}"}) + newer
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={NEW1}\r\n\r\n" + newer +
                   note("{NEW1}", "(conflict) alpha", "typed here", "2026-12-16 09:00")
            << QList<int>{0, 0, 1};
        // The same two files swapped, with the same result expected: the newer stamp decides, not
        // the side it is on.
        QTest::newRow("differs, ours newer: ours keeps the id")
            << content({"{A}"}) + newer << content({"{A}"}) + older
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={NEW1}\r\n\r\n" + newer +
                   note("{NEW1}", "(conflict) alpha", "typed here", "2026-12-16 09:00")
            << QList<int>{0, 0, 1};
        const QByteArray unstamped = note("{A}", "alpha", "no stamp", "");
        // A note with a stamp wins over one without, however old that stamp is.
        QTest::newRow("no stamp there: ours keeps the id")
            << content({"{A}"}) + older << content({"{A}"}) + unstamped
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={NEW1}\r\n\r\n" + older +
                   note("{NEW1}", "(conflict) alpha", "no stamp", "")
            << QList<int>{0, 0, 1};
        const QByteArray unreadable = note("{A}", "alpha", "bad stamp", "bad");
        // A stamp that cannot be read ranks below a readable one. The conflict note still keeps
        // its unreadable text as it was.
        QTest::newRow("unreadable stamp here: theirs keeps the id")
            << content({"{A}"}) + unreadable << content({"{A}"}) + older
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={NEW1}\r\n\r\n" + older +
                   note("{NEW1}", "(conflict) alpha", "bad stamp", "bad")
            << QList<int>{0, 0, 1};
        // The merged file keeps our spelling, {ab}, and gets no second entry for {AB}.
        QTest::newRow("ids in another letter case are the same note")
            << content({"{ab}"}) + note("{ab}", "x", "same", "2026-12-16 10:00")
            << content({"{AB}"}) + note("{AB}", "x", "same", "2026-12-16 10:00")
            << content({"{ab}"}) + note("{ab}", "x", "same", "2026-12-16 10:00")
            << QList<int>{1, 0, 0};

        // {A} has a form section on both sides and ours, Top=1, stays. {C} is new, so its form
        // section comes along after the note, but the NoteForms list still holds {A} alone.
        QTest::newRow("note forms: the list stays ours, places come for new notes")
            << content({"{A}"}) + a + "[Form_{A}]\r\nTop=1\r\nLeft=2\r\n\r\n" +
                   "[NoteForms]\r\nCount=1\r\n1={A}\r\n\r\n"
            << content({"{A}", "{C}"}) + a + c + "[Form_{A}]\r\nTop=50\r\nLeft=60\r\n\r\n" +
                   "[Form_{C}]\r\nTop=7\r\nLeft=8\r\n\r\n" +
                   "[NoteForms]\r\nCount=2\r\n1={A}\r\n2={C}\r\n\r\n"
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={C}\r\n\r\n" + a +
                   "[Form_{A}]\r\nTop=1\r\nLeft=2\r\n\r\n" +
                   "[NoteForms]\r\nCount=1\r\n1={A}\r\n\r\n" + c +
                   "[Form_{C}]\r\nTop=7\r\nLeft=8\r\n\r\n"
            << QList<int>{1, 1, 0};

        // Numbers 3 to 9 have no entry and add nothing. The count written afterwards is the true
        // one, 2.
        QTest::newRow("a damaged count there: the notes it lists")
            << content({"{A}"}) + a
            << QByteArray("[Content]\r\nCount=9\r\n1={A}\r\n2={C}\r\n\r\n") + a + c
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={C}\r\n\r\n" + a + c << QList<int>{1, 1, 0};
        // {GONE} has an entry but no section, so it is neither listed here nor counted as added.
        QTest::newRow("listed there without a note: nothing comes")
            << content({"{A}"}) + a << content({"{A}", "{GONE}"}) + a << content({"{A}"}) + a
            << QList<int>{1, 0, 0};
    }

    void merge() {
        QFETCH(QByteArray, here);
        QFETCH(QByteArray, there);
        QFETCH(QByteArray, merged);
        QFETCH(QList<int>, report);
        const QString path = m_dir.filePath(QStringLiteral("here.Jotwell"));
        const QString otherPath = m_dir.filePath(QStringLiteral("there.Jotwell"));
        writeAll(path, here);
        writeAll(otherPath, there);
        TBigIniFile document(path);
        TBigIniFile other(otherPath);
        const TMergeReport done = MergeDocument(document, other);
        // The comparison reads the file back from disk, so the merged document has to be saved
        // first.
        document.UpdateFile();
        QByteArray bytes = readAll(path);
        // The conflict notes' new ids, in the order they appear.
        static const QRegularExpression uuid(
            QStringLiteral("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}"));
        QString text = QString::fromUtf8(bytes);
        // A new id stands both in the Content list and at the head of its section, so it is
        // collected once and numbered by where it first appears. The fixtures' own ids, such as
        // {A}, are too short for the pattern and stay as they are.
        QStringList seen;
        for (auto it = uuid.globalMatch(text); it.hasNext();) {
            const QString id = it.next().captured();
            if (!seen.contains(id))
                seen << id;
        }
        for (qsizetype i = 0; i < seen.size(); ++i)
            text.replace(seen[i], QStringLiteral("{NEW%1}").arg(i + 1));
        QCOMPARE(text.toUtf8(), merged);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QList<int>{done.Same, done.Added, done.Conflicts}), report);
        QCOMPARE(readAll(otherPath), there); // the other version is only read
    }

    void conflictCopiesAreFound() {
        QTemporaryDir dir;
        // The document itself comes first, then six copies, then four names that must not be
        // found. The expected list is cut out by position, so a new copy's name belongs among the
        // six and changes the count passed to mid() below.
        const QStringList names = {
            QStringLiteral("Jotwell.Jotwell"),
            QStringLiteral("Jotwell.sync-conflict-20261216-002106-D5MD7HX.Jotwell"),
            QStringLiteral("Jotwell (conflicted copy 2026-12-16 002106).Jotwell"),
            QStringLiteral("Jotwell (Anna's conflicted copy 2026-12-16).Jotwell"),
            QStringLiteral("Jotwell (Anna's conflicted copy 2026-12-16) (1).Jotwell"),
            QStringLiteral("Jotwell (2026-12-16 00.21.06).Jotwell"),
            QStringLiteral("Jotwell (2026-12-16 00.21.06 2).Jotwell"),
            // not copies of this document
            QStringLiteral("Other.sync-conflict-20261216-002106-D5MD7HX.Jotwell"),
            QStringLiteral("Jotwell.sync-conflict-20261216-002106-D5MD7HX.txt"),
            QStringLiteral("Jotwell (notes).Jotwell"), QStringLiteral("Jotwell.Jotwell.bak")};
        for (const QString& name : names)
            writeAll(dir.filePath(name), "[Content]\r\n");
        QStringList found;
        for (const QString& path : ConflictCopies(dir.filePath(QStringLiteral("Jotwell.Jotwell"))))
            found << QFileInfo(path).fileName();
        // Both lists are sorted, so the order in which ConflictCopies returns its paths is left
        // open.
        found.sort();
        QStringList expected = names.mid(1, 6);
        expected.sort();
        QCOMPARE(found, expected);
    }

    // jotwell merge DOCUMENT OTHER...: one write, a line of what came from each, the others
    // in the trash; a command line it cannot follow changes nothing.
    void mergeFromTheCommandLine() {
        QTemporaryDir home;
        // Both variables point into the temporary directory before anything runs, so that the
        // trash used is the one below "data" and not the user's own. They stay set for the rest of
        // the process.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        const QString path = home.filePath(QStringLiteral("notes.Jotwell"));
        const QString copy =
            home.filePath(QStringLiteral("notes.sync-conflict-20261216-002106-AB.Jotwell"));
        const QByteArray here = content({"{A}"}) + note("{A}", "alpha", "a", "2026-12-16 10:00");
        writeAll(path, here);
        writeAll(copy, content({"{A}", "{T}"}) + note("{A}", "alpha", "a", "2026-12-16 10:00") +
                           note("{T}", "theirs", "t", ""));
        // Runs one command line with normal and error output going to the same temporary file,
        // then reads that back into "said". The buffer takes up to 511 characters at a time, and
        // longer lines are put together again by the appending.
        const auto run = [](const QStringList& words, QByteArray& said) {
            std::FILE* out = std::tmpfile();
            const int code = RunCommandLine(words, out, out);
            std::rewind(out);
            char line[512] = {};
            said.clear();
            while (std::fgets(line, sizeof line, out))
                said += line;
            std::fclose(out);
            return code;
        };
        QByteArray said;
        // Exit code 2 stands for a command line that cannot be followed: no other file named, or
        // the document named as its own other version. A file that does not exist gives 1.
        QCOMPARE(run({QStringLiteral("merge"), path}, said), 2);
        QCOMPARE(run({QStringLiteral("merge"), path, path}, said), 2);
        QCOMPARE(run({QStringLiteral("merge"), path, copy + QStringLiteral(".gone")}, said), 1);
        // Checked after all three refusals together: none of them may have touched the document.
        QCOMPARE(readAll(path), here);
        QCOMPARE(run({QStringLiteral("merge"), path, copy}, said), 0);
        QCOMPARE(said, QByteArray("notes.sync-conflict-20261216-002106-AB.Jotwell: 1 added, 0 kept "
                                  "twice as conflicts, 1 the same\n"));
        QCOMPARE(readAll(path), content({"{A}", "{T}"}) +
                                    note("{A}", "alpha", "a", "2026-12-16 10:00") +
                                    note("{T}", "theirs", "t", ""));
        // The merged copy has left its folder and lies in the trash under its old file name.
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("data/Trash/files/")) +
                                  QFileInfo(copy).fileName()));
    }
};

QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
