#include "app/CommandLine.h"
#include "document/Merge.h"
#include "document/RegionalFormats.h"
#include "storage/uBigIni.h"
#include "support/DocumentReads.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The tables name notes "{A}", "{B}", …: in the files they stand for ids in the form Jotwell
// gives them ("{ab}" and "{AB}" for one id in two letter cases).
QByteArray withIds(QByteArray bytes) {
    static const std::pair<const char*, const char*> ids[] = {
        {"{A}", "{0A0A0A0A-0000-4000-8000-00000000000A}"},
        {"{B}", "{0B0B0B0B-0000-4000-8000-00000000000B}"},
        {"{C}", "{0C0C0C0C-0000-4000-8000-00000000000C}"},
        {"{T}", "{0F0F0F0F-0000-4000-8000-00000000000F}"},
        {"{GONE}", "{0D0D0D0D-0000-4000-8000-00000000000D}"},
        {"{ab}", "{0a0b0a0b-0000-4000-8000-0000000000ab}"},
        {"{AB}", "{0A0B0A0B-0000-4000-8000-0000000000AB}"},
        {"{c}", "{0c0c0c0c-0000-4000-8000-00000000000c}"},
    };
    for (const auto& [name, id] : ids)
        bytes.replace(name, id);
    return bytes;
}

// Items are numbered from 1 after the count: the ids {A} and {B} give "Count=2", "1={A}", "2={B}".
QByteArray content(std::initializer_list<const char*> ids) {
    QByteArray s = "[Content]\r\nCount=" + QByteArray::number(qsizetype(ids.size())) + "\r\n";
    int i = 0;
    for (const char* id : ids)
        s += QByteArray::number(++i) + "=" + id + "\r\n";
    return s + "\r\n";
}

struct TRun {
    int Code = -1;
    QByteArray Out, Err;
};

QByteArray readStream(std::FILE* stream) {
    std::rewind(stream);
    QByteArray bytes;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, stream)) > 0;)
        bytes.append(block, qsizetype(n));
    std::fclose(stream);
    return bytes;
}

TRun runCommandLine(const QStringList& words) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    TRun run;
    run.Code = RunCommandLine(words, out, err);
    run.Out = readStream(out);
    run.Err = readStream(err);
    return run;
}

// HOME and the data folder (with its trash) in a folder of the test's own.
void useHome(const QTemporaryDir& home) {
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
}

QStringList trashed(const QTemporaryDir& home) {
    return QDir(home.filePath(QStringLiteral("data/Trash/files")))
        .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A file locked as a save locks its new content while it writes it.
class THeldFile {
public:
    explicit THeldFile(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            qFatal("cannot lock %s", qPrintable(path));
    }
    ~THeldFile() { ::close(m_fd); }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

private:
    int m_fd;
};

const char* const Stamp = "2026-12-16 10:00";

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
        QTest::newRow("only here, only there, the same in both")
            << options + content({"{A}", "{B}"}) + a + b
            << QByteArray("[Options]\r\nDoNotifier=1\r\n\r\n") + content({"{C}", "{B}"}) + c + b
            << options + "[Content]\r\nCount=3\r\n1={A}\r\n2={B}\r\n3={C}\r\n\r\n" + a + b + c
            << QList<int>{1, 1, 0};

        const QByteArray older = note("{A}", "alpha", "typed here", "2026-12-16 09:00");
        const QByteArray newer = note("{A}", "alpha", "typed there", "2026-12-16 11:00");
        QTest::newRow("differs, theirs newer: theirs keeps the id")
            << content({"{A}"}) + older << content({"{A}"}) + newer
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={NEW1}\r\n\r\n" + newer +
                   note("{NEW1}", "(conflict) alpha", "typed here", "2026-12-16 09:00")
            << QList<int>{0, 0, 1};
        QTest::newRow("differs, ours newer: ours keeps the id")
            << content({"{A}"}) + newer << content({"{A}"}) + older
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={NEW1}\r\n\r\n" + newer +
                   note("{NEW1}", "(conflict) alpha", "typed here", "2026-12-16 09:00")
            << QList<int>{0, 0, 1};
        const QByteArray unstamped = note("{A}", "alpha", "no stamp", "");
        QTest::newRow("no stamp there: ours keeps the id")
            << content({"{A}"}) + older << content({"{A}"}) + unstamped
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={NEW1}\r\n\r\n" + older +
                   note("{NEW1}", "(conflict) alpha", "no stamp", "")
            << QList<int>{0, 0, 1};
        const QByteArray unreadable = note("{A}", "alpha", "bad stamp", "bad");
        QTest::newRow("unreadable stamp here: theirs keeps the id")
            << content({"{A}"}) + unreadable << content({"{A}"}) + older
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={NEW1}\r\n\r\n" + older +
                   note("{NEW1}", "(conflict) alpha", "bad stamp", "bad")
            << QList<int>{0, 0, 1};
        QTest::newRow("ids in another letter case are the same note")
            << content({"{ab}"}) + note("{ab}", "x", "same", "2026-12-16 10:00")
            << content({"{AB}"}) + note("{AB}", "x", "same", "2026-12-16 10:00")
            << content({"{ab}"}) + note("{ab}", "x", "same", "2026-12-16 10:00")
            << QList<int>{1, 0, 0};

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

        QTest::newRow("a damaged count there: the notes it lists")
            << content({"{A}"}) + a
            << QByteArray("[Content]\r\nCount=9\r\n1={A}\r\n2={C}\r\n\r\n") + a + c
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={C}\r\n\r\n" + a + c << QList<int>{1, 1, 0};
        QTest::newRow("listed there without a note: nothing comes")
            << content({"{A}"}) + a << content({"{A}", "{GONE}"}) + a << content({"{A}"}) + a
            << QList<int>{1, 0, 0};

        // A damaged or foreign Content list names sections that are not notes: they stay the
        // document's, whatever the other holds under those names.
        const QByteArray ours = "[Options]\r\nDoNotifier=0\r\nFontName=Ours\r\n\r\n"
                                "[Properties]\r\nTitle=ours\r\n\r\n";
        const QByteArray forms = "[NoteForms]\r\nCount=1\r\n1={A}\r\n\r\n";
        QTest::newRow("their Content names sections that are no notes: they stay ours")
            << ours + content({"{A}"}) + a + forms
            << QByteArray("[Options]\r\nDoNotifier=1\r\nFontName=Theirs\r\nInitials=Th\r\n\r\n"
                          "[Properties]\r\nTitle=theirs\r\nAuthor=them\r\n\r\n"
                          "[NoteForms]\r\nCount=1\r\n1={C}\r\n\r\n"
                          "[UDF]\r\nVersion=9\r\n\r\n[{A}x]\r\nTitle=odd\r\n\r\n") +
                   content({"Options", "Properties", "NoteForms", "content", "UDF", "Form_{A}",
                            "{A}x", "{C}", "{A}"}) +
                   a + c + "[Form_{A}]\r\nTop=9\r\nLeft=9\r\n\r\n"
            << ours + "[Content]\r\nCount=2\r\n1={A}\r\n2={C}\r\n\r\n" + a + forms + c
            << QList<int>{1, 1, 0};
        QTest::newRow("a note id in small letters is a note")
            << content({"{A}"}) + a << content({"{A}", "{c}"}) + a + note("{c}", "small", "s", "")
            << "[Content]\r\nCount=2\r\n1={A}\r\n2={c}\r\n\r\n" + a + note("{c}", "small", "s", "")
            << QList<int>{1, 1, 0};
    }

    void isNoteId_data() {
        QTest::addColumn<QByteArray>("id"); // UTF-8
        QTest::addColumn<bool>("note");
        QTest::newRow("as Jotwell writes it")
            << QByteArray("{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}") << true;
        QTest::newRow("small letters")
            << QByteArray("{0a1b2c3d-4e5f-6789-abcd-ef0123456789}") << true;
        QTest::newRow("mixed letters")
            << QByteArray("{0a1B2c3D-4e5F-6789-aBcD-eF0123456789}") << true;
        QTest::newRow("no braces") << QByteArray("0A1B2C3D-4E5F-6789-ABCD-EF0123456789") << false;
        QTest::newRow("one brace") << QByteArray("{0A1B2C3D-4E5F-6789-ABCD-EF0123456789") << false;
        QTest::newRow("not hexadecimal")
            << QByteArray("{0A1B2C3G-4E5F-6789-ABCD-EF0123456789}") << false;
        QTest::newRow("groups of other lengths")
            << QByteArray("{0A1B2C3-D4E5F-6789-ABCD-EF0123456789}") << false;
        QTest::newRow("a digit short")
            << QByteArray("{0A1B2C3D-4E5F-6789-ABCD-EF012345678}") << false;
        QTest::newRow("a digit more")
            << QByteArray("{0A1B2C3D-4E5F-6789-ABCD-EF01234567890}") << false;
        QTest::newRow("no dashes")
            << QByteArray("{0A1B2C3D04E5F0678900ABCD0EF0123456789}") << false;
        QTest::newRow("blank around")
            << QByteArray(" {0A1B2C3D-4E5F-6789-ABCD-EF0123456789}") << false;
        QTest::newRow("a note-form section")
            << QByteArray("Form_{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}") << false;
        QTest::newRow("Options") << QByteArray("Options") << false;
        QTest::newRow("Content") << QByteArray("Content") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("wide digits")
            << QByteArray("{\uFF10A1B2C3D-4E5F-6789-ABCD-EF0123456789}") << false;
    }
    void isNoteId() {
        QFETCH(QByteArray, id);
        QFETCH(bool, note);
        QCOMPARE(IsNoteId(QString::fromUtf8(id)), note);
    }

    // What a file holds as notes: the merge's own view of it.
    void countNotes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("notes");
        const QByteArray a = note("{A}", "alpha", "a", "");
        QTest::newRow("a document") << content({"{A}", "{B}"}) + a + note("{B}", "b", "b", "") << 2;
        QTest::newRow("a settings file")
            << QByteArray("[Options]\r\nDoNotifier=1\r\n\r\n[MRU]\r\nCount=1\r\n1=/x.Jotwell"
                          "\r\n\r\n[Tags]\r\nCount=0\r\n\r\n")
            << 0;
        QTest::newRow("a list of sections that are no notes")
            << QByteArray("[Options]\r\nDoNotifier=1\r\n\r\n") + content({"Options", "Content"})
            << 0;
        QTest::newRow("listed notes without sections") << content({"{A}", "{B}"}) << 0;
        QTest::newRow("notes no list names") << QByteArray(a) << 0;
        QTest::newRow("one note listed twice, in two letter cases")
            << content({"{AB}", "{ab}"}) + note("{AB}", "x", "x", "") << 1;
        QTest::newRow("an empty file") << QByteArray() << 0;
    }
    void countNotes() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, notes);
        const QString path = m_dir.filePath(QStringLiteral("count.Jotwell"));
        writeAll(path, withIds(bytes));
        TBigIniFile ini(path);
        QCOMPARE(CountNotes(ini), qsizetype(notes));
    }

    void merge() {
        QFETCH(QByteArray, here);
        QFETCH(QByteArray, there);
        QFETCH(QByteArray, merged);
        QFETCH(QList<int>, report);
        here = withIds(here);
        there = withIds(there);
        merged = withIds(merged);
        const QString path = m_dir.filePath(QStringLiteral("here.Jotwell"));
        const QString otherPath = m_dir.filePath(QStringLiteral("there.Jotwell"));
        writeAll(path, here);
        writeAll(otherPath, there);
        TBigIniFile document(path);
        TBigIniFile other(otherPath);
        const TMergeReport done = MergeDocument(document, other);
        document.UpdateFile();
        QByteArray bytes = readAll(path);
        // The conflict notes' new ids, in the order they appear.
        static const QRegularExpression uuid(
            QStringLiteral("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}"));
        QString text = QString::fromUtf8(bytes);
        QStringList seen;
        for (auto it = uuid.globalMatch(text); it.hasNext();) {
            const QString id = it.next().captured();
            if (!seen.contains(id) && !here.contains(id.toUtf8()) && !there.contains(id.toUtf8()))
                seen << id;
        }
        for (qsizetype i = 0; i < seen.size(); ++i)
            text.replace(seen[i], QStringLiteral("{NEW%1}").arg(i + 1));
        QCOMPARE(text.toUtf8(), merged);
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
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        const QString path = home.filePath(QStringLiteral("notes.Jotwell"));
        const QString copy =
            home.filePath(QStringLiteral("notes.sync-conflict-20261216-002106-AB.Jotwell"));
        const QByteArray here =
            withIds(content({"{A}"}) + note("{A}", "alpha", "a", "2026-12-16 10:00"));
        writeAll(path, here);
        writeAll(copy,
                 withIds(content({"{A}", "{T}"}) + note("{A}", "alpha", "a", "2026-12-16 10:00") +
                         note("{T}", "theirs", "t", "")));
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
        QCOMPARE(run({QStringLiteral("merge"), path}, said), 2);
        QCOMPARE(run({QStringLiteral("merge"), path, path}, said), 2);
        QCOMPARE(run({QStringLiteral("merge"), path, copy + QStringLiteral(".gone")}, said), 1);
        QCOMPARE(readAll(path), here);
        QCOMPARE(run({QStringLiteral("merge"), path, copy}, said), 0);
        QCOMPARE(said, QByteArray("notes.sync-conflict-20261216-002106-AB.Jotwell: 1 added, 0 kept "
                                  "twice as conflicts, 1 the same\n"));
        QCOMPARE(readAll(path),
                 withIds(content({"{A}", "{T}"}) + note("{A}", "alpha", "a", "2026-12-16 10:00") +
                         note("{T}", "theirs", "t", "")));
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("data/Trash/files/")) +
                                  QFileInfo(copy).fileName()));
    }

    // Beside "Notes.Jotwell": the names each tool gives its copies, and the names the same
    // tools give copies of other documents (another name, another letter case, a name that
    // goes on in brackets).
    void conflictCopyNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("belongs");
        const auto row = [](const char* name, bool belongs) {
            QTest::newRow(name) << QString::fromUtf8(name) << belongs;
        };
        row("Notes.sync-conflict-20261216-002106-D5MD7HX.Jotwell", true);
        row("Notes (conflicted copy 2026-12-16 002106).Jotwell", true);
        row("Notes (Work-laptop's conflicted copy 2026-12-16).Jotwell", true);
        row("Notes (Anna's MacBook's conflicted copy 2026-12-16) (1).Jotwell", true);
        row("Notes (2026-12-16 00.21.06).Jotwell", true);
        row("Notes (2026-12-16 00.21.06 2).Jotwell", true);
        // Copies of "Notes (work).Jotwell"
        row("Notes (work) (Work-laptop's conflicted copy 2026-12-16).Jotwell", false);
        row("Notes (work) (Anna's conflicted copy 2026-12-16) (1).Jotwell", false);
        row("Notes (work).sync-conflict-20261216-002106-D5MD7HX.Jotwell", false);
        row("Notes (work) (conflicted copy 2026-12-16 002106).Jotwell", false);
        row("Notes (work) (2026-12-16 00.21.06).Jotwell", false);
        // of "Notes (a (b.Jotwell", whose name leaves a bracket open
        row("Notes (a (b (Anna's conflicted copy 2026-12-16).Jotwell", false);
        // of "notes.Jotwell" and "NOTES.Jotwell"
        row("notes.sync-conflict-20261216-002106-D5MD7HX.Jotwell", false);
        row("notes (conflicted copy 2026-12-16 002106).Jotwell", false);
        row("notes (Work-laptop's conflicted copy 2026-12-16).Jotwell", false);
        row("NOTES (2026-12-16 00.21.06).Jotwell", false);
        // of "Notes.old.Jotwell", "Notes.jotwell" and "Notes.Jotwell.txt"
        row("Notes.old.sync-conflict-20261216-002106-D5MD7HX.Jotwell", false);
        row("Notes (Anna's conflicted copy 2026-12-16).jotwell", false);
        row("Notes.Jotwell.sync-conflict-20261216-002106-D5MD7HX.txt", false);
        // not conflict copies at all
        row("Notes (notes).Jotwell", false);
        row("Notes.Jotwell.bak", false);
        row("Notes (Anna's conflicted copy 2026-12-16)x.Jotwell", false);
        row("Notes (conflicted copy 2026-12-16 0021).Jotwell", false);
        row(".Notes.Jotwell.Ab3dE9.tmp", false);
    }
    void conflictCopyNames() {
        QFETCH(QString, name);
        QFETCH(bool, belongs);
        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("Notes.Jotwell"));
        writeAll(document, withIds(content({"{A}"}) + note("{A}", "a", "a", "")));
        writeAll(dir.filePath(name), withIds(content({"{B}"}) + note("{B}", "b", "b", "")));
        const QStringList expected{dir.filePath(name)};
        QCOMPARE(ConflictCopies(document), belongs ? expected : QStringList());
    }

    // A file named like a copy that is the document itself (a link to it) is no copy of it.
    void aLinkToTheDocumentIsNoCopy_data() {
        QTest::addColumn<bool>("hard");
        QTest::newRow("a hard link") << true;
        QTest::newRow("a symbolic link") << false;
    }
    void aLinkToTheDocumentIsNoCopy() {
        QFETCH(bool, hard);
        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("Notes.Jotwell"));
        writeAll(document, withIds(content({"{A}"}) + note("{A}", "a", "a", "")));
        const QByteArray link =
            QFile::encodeName(dir.filePath(QStringLiteral("Notes (2026-12-16 00.21.06).Jotwell")));
        const QString copy = dir.filePath(QStringLiteral("Notes (conflicted copy 2026-12-16 "
                                                         "002106).Jotwell"));
        writeAll(copy, withIds(content({"{B}"}) + note("{B}", "b", "b", "")));
        QCOMPARE(hard ? ::link(QFile::encodeName(document).constData(), link.constData())
                      : ::symlink("Notes.Jotwell", link.constData()),
                 0);
        QCOMPARE(ConflictCopies(document), QStringList{copy});
        QVERIFY(IsSameFile(QFile::decodeName(link), document));
        QVERIFY(!IsSameFile(copy, document));
    }

    // The document named again as another version, however: refused as a command line that
    // cannot be followed, before anything is merged, written or moved.
    void mergeRefusesTheDocumentItself_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("the same path") << "same";
        QTest::newRow("through a linked folder") << "folder";
        QTest::newRow("a hard link") << "hard";
        QTest::newRow("a symbolic link to the file") << "link";
        QTest::newRow("after a copy that merges") << "after a copy";
    }
    void mergeRefusesTheDocumentItself() {
        QFETCH(QString, how);
        QTemporaryDir home;
        useHome(home);
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("sync")));
        const QString document = home.filePath(QStringLiteral("sync/Notes.Jotwell"));
        const QByteArray here = withIds(content({"{A}"}) + note("{A}", "a", "a", Stamp));
        writeAll(document, here);
        const QString copy =
            home.filePath(QStringLiteral("sync/Notes (conflicted copy 2026-12-16 002106).Jotwell"));
        const QByteArray there = withIds(content({"{B}"}) + note("{B}", "b", "b", Stamp));
        writeAll(copy, there);
        QString itself = document;
        if (how == QLatin1String("folder")) {
            QCOMPARE(::symlink(".", QFile::encodeName(home.filePath(QStringLiteral("alias")))), 0);
            itself = home.filePath(QStringLiteral("alias/sync/Notes.Jotwell"));
        } else if (how == QLatin1String("hard")) {
            itself = home.filePath(QStringLiteral("Notes (hard).Jotwell"));
            QCOMPARE(::link(QFile::encodeName(document), QFile::encodeName(itself)), 0);
        } else if (how == QLatin1String("link")) {
            itself = home.filePath(QStringLiteral("Notes (link).Jotwell"));
            QCOMPARE(::symlink(QFile::encodeName(document), QFile::encodeName(itself)), 0);
        }
        QStringList words{QStringLiteral("merge"), document};
        if (how == QLatin1String("after a copy"))
            words << copy;
        words << itself;
        const TRun run = runCommandLine(words);
        QCOMPARE(run.Code, 2);
        QVERIFY2(run.Err.contains("is the document itself: a document is not merged into itself"),
                 run.Err.constData());
        QCOMPARE(run.Out, QByteArray());
        QCOMPARE(readAll(document), here);
        QCOMPARE(readAll(copy), there);
        QCOMPARE(trashed(home), QStringList());
        QVERIFY(QFileInfo(itself).isFile());
    }

    // An INI file without notes beside the document or on the command line: named, left where
    // it is; the other versions are merged all the same, and the status says not all were.
    void filesWithoutNotesStay_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a settings file")
            << QByteArray("[Options]\r\nDoNotifier=1\r\n\r\n[MRU]\r\nCount=1\r\n1=/n.Jotwell"
                          "\r\n\r\n[Categories]\r\nCount=0\r\n\r\n");
        QTest::newRow("a list of sections that are no notes")
            << QByteArray("[Options]\r\nDoNotifier=1\r\n\r\n") + content({"Options"});
        QTest::newRow("notes listed, none there") << content({"{T}"});
        QTest::newRow("an empty file") << QByteArray();
    }
    void filesWithoutNotesStay() {
        QFETCH(QByteArray, bytes);
        bytes = withIds(bytes);
        QTemporaryDir home;
        useHome(home);
        const QString document = home.filePath(QStringLiteral("Notes.Jotwell"));
        const QByteArray here = withIds(content({"{A}"}) + note("{A}", "a", "a", Stamp));
        writeAll(document, here);
        const QString empty =
            home.filePath(QStringLiteral("Notes (conflicted copy 2026-12-16 002106).Jotwell"));
        writeAll(empty, bytes);
        const QString copy =
            home.filePath(QStringLiteral("Notes.sync-conflict-20261216-002106-AB.Jotwell"));
        writeAll(copy, withIds(content({"{B}"}) + note("{B}", "b", "b", Stamp)));

        TRun run = runCommandLine({QStringLiteral("merge"), document, empty});
        QCOMPARE(run.Code, 1);
        QCOMPARE(run.Err, QByteArray("jotwell: \u201CNotes (conflicted copy 2026-12-16 "
                                     "002106).Jotwell\u201D holds no notes: it is left where it "
                                     "is\n"));
        QCOMPARE(run.Out, QByteArray());
        QCOMPARE(readAll(document), here);
        QCOMPARE(readAll(empty), bytes);
        QCOMPARE(trashed(home), QStringList());

        run = runCommandLine({QStringLiteral("merge"), document, empty, copy});
        QCOMPARE(run.Code, 1);
        QVERIFY2(run.Err.contains("holds no notes"), run.Err.constData());
        QCOMPARE(run.Out, QByteArray("Notes.sync-conflict-20261216-002106-AB.Jotwell: 1 added, 0 "
                                     "kept twice as conflicts, 0 the same\n"));
        QCOMPARE(contentOf(document), (QStringList{QString::fromLatin1(withIds("{A}")),
                                                   QString::fromLatin1(withIds("{B}"))}));
        QCOMPARE(readAll(empty), bytes);
        QCOMPARE(trashed(home), QStringList{QFileInfo(copy).fileName()});
    }

    // A copy a sync tool made while the file was being written holds only its start: it is
    // left where it is. A document that is itself incomplete is not merged into at all.
    void incompleteFilesAreNotMerged() {
        QTemporaryDir home;
        useHome(home);
        const QString document = home.filePath(QStringLiteral("Notes.Jotwell"));
        const QByteArray here = withIds(content({"{A}"}) + note("{A}", "a", "a", Stamp));
        writeAll(document, here);
        const QByteArray whole =
            withIds(content({"{A}", "{B}", "{C}"}) + note("{A}", "a", "a", Stamp) +
                    note("{B}", "b", "b", Stamp) + note("{C}", "c", "c", Stamp));
        const QByteArray cut = whole.left(whole.lastIndexOf("NoteLine0="));
        const QString copy =
            home.filePath(QStringLiteral("Notes.sync-conflict-20261216-002106-AB.Jotwell"));
        writeAll(copy, cut);
        TRun run = runCommandLine({QStringLiteral("merge"), document, copy});
        QCOMPARE(run.Code, 1);
        QVERIFY2(run.Err.contains("is incomplete"), run.Err.constData());
        QCOMPARE(readAll(document), here);
        QCOMPARE(readAll(copy), cut);
        QCOMPARE(trashed(home), QStringList());

        writeAll(copy, whole);
        writeAll(document, cut);
        run = runCommandLine({QStringLiteral("merge"), document, copy});
        QCOMPARE(run.Code, 1);
        QVERIFY2(run.Err.contains("Notes.Jotwell\u201D is incomplete"), run.Err.constData());
        QCOMPARE(readAll(document), cut);
        QCOMPARE(readAll(copy), whole);
    }

    // Two copies with the same bytes (a sync tool that relayed one version twice), or one
    // merged again: the other version of a note is kept beside it once, whichever is newer.
    void theSameVersionTwiceKeepsOneConflict_data() {
        QTest::addColumn<bool>("theirsNewer");
        QTest::newRow("ours newer") << false;
        QTest::newRow("theirs newer") << true;
    }
    void theSameVersionTwiceKeepsOneConflict() {
        QFETCH(bool, theirsNewer);
        QTemporaryDir home;
        useHome(home);
        const char* const earlier = "2026-12-16 09:00";
        const char* const later = "2026-12-16 11:00";
        const QString document = home.filePath(QStringLiteral("Notes.Jotwell"));
        writeAll(document, withIds(content({"{A}"}) +
                                   note("{A}", "ours", "o", theirsNewer ? earlier : later)));
        const QByteArray theirs =
            withIds(content({"{A}"}) + note("{A}", "theirs", "t", theirsNewer ? later : earlier));
        const QString one =
            home.filePath(QStringLiteral("Notes.sync-conflict-20261216-002106-AB.Jotwell"));
        const QString two =
            home.filePath(QStringLiteral("Notes.sync-conflict-20261216-002107-CD.Jotwell"));
        writeAll(one, theirs);
        writeAll(two, theirs);
        QCOMPARE(runCommandLine({QStringLiteral("merge"), document, one, two}).Code, 0);
        const QStringList ids = contentOf(document);
        QCOMPARE(ids.size(), 2);
        TBigIniFile doc(document);
        QStringList titles;
        for (const QString& id : ids)
            titles << doc.ReadString(id, QStringLiteral("Title"), QString());
        QCOMPARE(titles, theirsNewer ? (QStringList{"theirs", "(conflict) ours"})
                                     : (QStringList{"ours", "(conflict) theirs"}));
        // Merged again later (a copy that came back): still once.
        writeAll(one, theirs);
        doc.DiscardChanges();
        QCOMPARE(runCommandLine({QStringLiteral("merge"), document, one}).Code, 0);
        QCOMPARE(contentOf(document).size(), 2);
    }

    // A save killed before its rename leaves its temporary file beside the document: the next
    // command that names the document removes it, and none that a save may still be writing.
    void commandsRemoveLeftoversOfSaves_data() {
        QTest::addColumn<QStringList>("words"); // DOC: the document
        QTest::newRow("list") << QStringList{QStringLiteral("list"), QStringLiteral("DOC")};
        QTest::newRow("export") << QStringList{QStringLiteral("export"), QStringLiteral("urls"),
                                               QStringLiteral("DOC"), QStringLiteral("OUT")};
        QTest::newRow("merge") << QStringList{QStringLiteral("merge"), QStringLiteral("DOC"),
                                              QStringLiteral("COPY")};
    }
    void commandsRemoveLeftoversOfSaves() {
        QFETCH(QStringList, words);
        QTemporaryDir home;
        useHome(home);
        const QString document = home.filePath(QStringLiteral("Notes.Jotwell"));
        writeAll(document, withIds(content({"{A}"}) + note("{A}", "a", "a", Stamp)));
        const QString copy =
            home.filePath(QStringLiteral("Notes (conflicted copy 2026-12-16 002106).Jotwell"));
        writeAll(copy, withIds(content({"{B}"}) + note("{B}", "b", "b", Stamp)));
        const QString killed = home.filePath(QStringLiteral(".Notes.Jotwell.k1LLd9.tmp"));
        const QString writing = home.filePath(QStringLiteral(".Notes.Jotwell.wR1t3s.tmp"));
        writeAll(killed, "[Content]\r\nCount=1\r\n1=");
        writeAll(writing, "[Content]\r\nCount=1\r\n1=");
        const THeldFile held(writing); // as a save that lives holds it
        words.replaceInStrings(QStringLiteral("DOC"), document)
            .replaceInStrings(QStringLiteral("COPY"), copy)
            .replaceInStrings(QStringLiteral("OUT"), home.filePath(QStringLiteral("urls.txt")));
        QCOMPARE(runCommandLine(words).Code, 0);
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFileInfo::exists(writing));
    }
};

QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
