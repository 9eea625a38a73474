// The engine's watch on its file: changes other programs make are told from its own writes,
// none is written over, and the ways out (accept, reload, copy) do what they say.

#include "storage/uBigIni.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <QTemporaryDir>
#include <QTest>
#include <utility>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets a file's modification time back to what it was, as a coarse file system would leave
// it after a second write within its time granularity.
void restoreTimes(const QString& path, const struct stat& before) {
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

const QByteArray Loaded = "[Content]\r\nCount=1\r\n1={A}\r\n\r\n[{A}]\r\nTitle=first\r\n\r\n";

} // namespace

class TestDiskChange : public QObject {
    Q_OBJECT

private slots:
    // What others do to the file, each seen right after the engine's own write (within the
    // time granularity, where only the bytes can tell) and after a plain load.
    void changes_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("afterOwnWrite");
        QTest::addColumn<int>("expected");
        const QStringList changes{"none",
                                  "appended by another engine",
                                  "replaced",
                                  "same size, times put back",
                                  "same bytes again",
                                  "permissions only",
                                  "deleted",
                                  "moved away"};
        const QList<TDiskChange> outcomes{
            TDiskChange::None, TDiskChange::Changed, TDiskChange::Changed, TDiskChange::Changed,
            TDiskChange::None, TDiskChange::None,    TDiskChange::Missing, TDiskChange::Missing};
        for (int own = 0; own < 2; ++own)
            for (qsizetype i = 0; i < changes.size(); ++i)
                QTest::newRow(qPrintable(changes[i] + (own ? " after a write" : " after a load")))
                    << changes[i] << bool(own) << int(outcomes[i]);
    }
    void changes() {
        QFETCH(QString, change);
        QFETCH(bool, afterOwnWrite);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.Jotwell"));
        WriteBytes(path, Loaded);
        if (!afterOwnWrite) { // loaded long after it was written
            const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0), 0);
        }
        TBigIniFile ini(path);
        if (afterOwnWrite) {
            ini.WriteString(QStringLiteral("{A}"), QStringLiteral("Title"), QStringLiteral("mine"));
            ini.UpdateFile();
        }
        const QByteArray ours = ReadBytes(path);
        const struct stat before = statOf(path);

        if (change == QLatin1String("appended by another engine")) {
            TBigIniFile other(path);
            other.WriteString(QStringLiteral("{B}"), QStringLiteral("Title"),
                              QStringLiteral("theirs"));
            other.UpdateFile();
        } else if (change == QLatin1String("replaced")) {
            const QString elsewhere = dir.filePath(QStringLiteral("other"));
            WriteBytes(elsewhere, "[{Z}]\r\nTitle=z\r\n\r\n");
            QCOMPARE(::rename(QFile::encodeName(elsewhere), QFile::encodeName(path)), 0);
        } else if (change == QLatin1String("same size, times put back")) {
            QByteArray edited = ours;
            edited[edited.indexOf("Title=") + 6] = 'X';
            WriteBytes(path, edited);
            restoreTimes(path, before);
        } else if (change == QLatin1String("same bytes again")) { // a sync tool's download
            const QString elsewhere = dir.filePath(QStringLiteral("same"));
            WriteBytes(elsewhere, ours);
            QCOMPARE(::rename(QFile::encodeName(elsewhere), QFile::encodeName(path)), 0);
        } else if (change == QLatin1String("permissions only")) {
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup));
        } else if (change == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(path));
        } else if (change == QLatin1String("moved away")) {
            QVERIFY(QFile::rename(path, dir.filePath(QStringLiteral("moved.Jotwell"))));
        }
        const QByteArray onDisk = ReadBytes(path);

        QCOMPARE(int(ini.DiskChange()), expected);
        ini.WriteString(QStringLiteral("{A}"), QStringLiteral("Comment"), QStringLiteral("next"));
        switch (TDiskChange(expected)) {
        case TDiskChange::Changed: {
            // Never written over: the write refuses, the file stays theirs, the change stays
            // in memory.
            QVERIFY_THROWS_EXCEPTION(EDiskChangeError, ini.UpdateFile());
            QCOMPARE(ReadBytes(path), onDisk);
            QVERIFY(ini.Modified());
            // The user's word: overwrite.
            ini.AcceptDiskChange();
            ini.UpdateFile();
            QVERIFY(ReadBytes(path).contains("Comment=next"));
            QVERIFY(!ReadBytes(path).contains("theirs"));
            break;
        }
        case TDiskChange::Missing: {
            // Written again, whole: what it held and the change.
            ini.AcceptDiskChange();
            ini.UpdateFile();
            QByteArray whole = ours;
            whole.insert(whole.indexOf("\r\n", whole.indexOf("Title=")) + 2, "Comment=next\r\n");
            QCOMPARE(ReadBytes(path), whole);
            break;
        }
        case TDiskChange::None:
            ini.UpdateFile();
            QVERIFY(ReadBytes(path).contains("Comment=next"));
            break;
        }
        // Its own write is never taken for another's.
        QCOMPARE(ini.DiskChange(), TDiskChange::None);
    }

    // A file that appears where there was none is another program's.
    void createdMeanwhile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.Jotwell"));
        TBigIniFile ini(path);
        QCOMPARE(ini.DiskChange(), TDiskChange::None);
        WriteBytes(path, "[X]\r\nA=1\r\n\r\n");
        QCOMPARE(ini.DiskChange(), TDiskChange::Changed);
        ini.WriteString(QStringLiteral("Y"), QStringLiteral("B"), QStringLiteral("2"));
        QVERIFY_THROWS_EXCEPTION(EDiskChangeError, ini.UpdateFile());
        QCOMPARE(ReadBytes(path), QByteArray("[X]\r\nA=1\r\n\r\n"));
        ini.DiscardChanges();
    }

    // Reload takes the file as it stands; a file that cannot be read leaves memory alone.
    void reload() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.Jotwell"));
        WriteBytes(path, Loaded);
        TBigIniFile ini(path);
        ini.WriteString(QStringLiteral("{A}"), QStringLiteral("Title"), QStringLiteral("unsaved"));
        {
            TBigIniFile other(path);
            other.WriteString(QStringLiteral("{B}"), QStringLiteral("Title"),
                              QStringLiteral("theirs"));
        }
        ini.Reload();
        QVERIFY(!ini.Modified());
        QCOMPARE(ini.DiskChange(), TDiskChange::None);
        QCOMPARE(ini.ReadString(QStringLiteral("{A}"), QStringLiteral("Title"), {}),
                 QStringLiteral("first"));
        QCOMPARE(ini.ReadString(QStringLiteral("{B}"), QStringLiteral("Title"), {}),
                 QStringLiteral("theirs"));
        ini.WriteString(QStringLiteral("{C}"), QStringLiteral("Title"), QStringLiteral("mine"));
        ini.UpdateFile();
        QVERIFY(ReadBytes(path).endsWith("[{C}]\r\nTitle=mine\r\n\r\n"));

        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path)); // a folder in its place: unreadable as a document
        QVERIFY_THROWS_EXCEPTION(EInOutError, ini.Reload());
        QCOMPARE(ini.ReadString(QStringLiteral("{C}"), QStringLiteral("Title"), {}),
                 QStringLiteral("mine"));
    }

    // Another program's write in the moment between the save's check and its replace is
    // caught by the replace: nothing of it is written over, the change stays in memory.
    void changeDuringSave_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("renamed over") << QStringLiteral("renamed over");
        QTest::newRow("rewritten in place") << QStringLiteral("rewritten in place");
        QTest::newRow("deleted") << QStringLiteral("deleted");
        QTest::newRow("created where there was none") << QStringLiteral("created");
    }
    void changeDuringSave() {
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.Jotwell"));
        if (change != QLatin1String("created"))
            WriteBytes(path, Loaded);
        TBigIniFile ini(path);
        ini.WriteString(QStringLiteral("{A}"), QStringLiteral("Title"), QStringLiteral("mine"));
        const QByteArray theirs = "[{Z}]\r\nTitle=theirs\r\n\r\n";
        // Reset also when a check below fails, so that no later test meets the hook.
        const auto unhook = qScopeGuard([] { TBigIniFile::BeforeReplaceHook = nullptr; });
        TBigIniFile::BeforeReplaceHook = [&](const QString& target) {
            QCOMPARE(target, path);
            if (change == QLatin1String("renamed over") || change == QLatin1String("created")) {
                const QString elsewhere = dir.filePath(QStringLiteral("theirs"));
                WriteBytes(elsewhere, theirs);
                QCOMPARE(::rename(QFile::encodeName(elsewhere), QFile::encodeName(path)), 0);
            } else if (change == QLatin1String("rewritten in place")) {
                WriteBytes(path, theirs);
            } else {
                QVERIFY(QFile::remove(path));
            }
        };
        QVERIFY_THROWS_EXCEPTION(EDiskChangeError, ini.UpdateFile());
        TBigIniFile::BeforeReplaceHook = nullptr;
        if (change == QLatin1String("deleted"))
            QVERIFY(!QFile::exists(path));
        else
            QCOMPARE(ReadBytes(path), theirs);
        QVERIFY(ini.Modified());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                 change == QLatin1String("deleted") ? 0 : 1); // no leftovers beside it
        QVERIFY(ini.DiskChange() != TDiskChange::None);
        ini.AcceptDiskChange();
        ini.UpdateFile();
        QVERIFY(ReadBytes(path).contains("Title=mine"));
    }

    // Two processes saving one file queue on its lock: the one that waited finds the file
    // replaced and refuses, rather than writing over the other's save.
    void writersQueue() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.Jotwell"));
        WriteBytes(path, Loaded);
        TBigIniFile first(path);
        first.WriteString(QStringLiteral("{A}"), QStringLiteral("Title"), QStringLiteral("one"));
        int pipes[2];
        QCOMPARE(::pipe(pipes), 0);
        int waiting[2]; // the other writer says when it waits on the lock
        QCOMPARE(::pipe(waiting), 0);
        pid_t child = -1;
        const pid_t parent = ::getpid();
        // Reset also when a check below fails, so that no later test meets the hook.
        const auto unhook = qScopeGuard([] { TBigIniFile::BeforeReplaceHook = nullptr; });
        TBigIniFile::BeforeReplaceHook = [&](const QString&) {
            if (::getpid() != parent)
                ::_exit(3); // the other writer got as far as its replace: wrong
            child = ::fork();
            if (child == 0) { // the other writer, which loaded the file before this save
                bool said = false;
                TBigIniFile::LockWaitHook = [&] {
                    char queued = 0;
                    if (!std::exchange(said, true))
                        (void)::write(waiting[1], &queued, 1);
                };
                TBigIniFile second(path);
                second.WriteString(QStringLiteral("{B}"), QStringLiteral("Title"),
                                   QStringLiteral("two"));
                char go = 0;
                (void)::write(pipes[1], &go, 1);
                int outcome = 1;
                try {
                    second.UpdateFile();
                } catch (const EDiskChangeError&) {
                    outcome = 0;
                } catch (...) {
                    outcome = 2;
                }
                second.DiscardChanges();
                ::_exit(outcome);
            }
            char go = 0;
            QCOMPARE(::read(pipes[0], &go, 1), ssize_t(1));
            QCOMPARE(::read(waiting[0], &go, 1), ssize_t(1)); // the other waits on the lock
        };
        first.UpdateFile();
        TBigIniFile::BeforeReplaceHook = nullptr;
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::close(pipes[0]);
        ::close(pipes[1]);
        ::close(waiting[0]);
        ::close(waiting[1]);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(ReadBytes(path).contains("Title=one"));
        QVERIFY(!ReadBytes(path).contains("Title=two"));
    }

    // A copy holds the content as in memory, byte for byte what a save would write, and
    // leaves the document's own file and state alone.
    void saveCopy() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.Jotwell"));
        WriteBytes(path, Loaded);
        TBigIniFile ini(path);
        ini.WriteString(QStringLiteral("{A}"), QStringLiteral("Title"), QStringLiteral("copied"));
        const QString copy = dir.filePath(QStringLiteral("doc (copy).Jotwell"));
        ini.SaveCopy(copy);
        QCOMPARE(ReadBytes(path), Loaded);
        QVERIFY(ini.Modified());
        QCOMPARE(ini.DiskChange(), TDiskChange::None);
        ini.UpdateFile();
        QCOMPARE(ReadBytes(copy), ReadBytes(path));
        QCOMPARE(statOf(copy).st_mode & 07777, mode_t(0600)); // a new file is the user's own
    }

    // The hash does not depend on how the bytes come in; any changed byte changes it.
    void contentHash() {
        QByteArray bytes(200'000, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 131 + 7);
        const auto hashOf = [&](const QByteArray& data, qsizetype piece) {
            auto hash = std::make_unique<TContentHash>();
            for (qsizetype at = 0; at < data.size(); at += piece)
                hash->Add(data.constData() + at, std::min(piece, data.size() - at));
            return hash->Result();
        };
        const quint64 whole = hashOf(bytes, bytes.size());
        for (qsizetype piece : {1, 7, 4096, 65536, 65537, 150'000})
            QCOMPARE(hashOf(bytes, piece), whole);
        QByteArray changed = bytes;
        changed[123'456] = char(changed[123'456] ^ 1);
        QVERIFY(hashOf(changed, 4096) != whole);
        QVERIFY(hashOf(bytes.left(bytes.size() - 1), 4096) != whole);
        QVERIFY(hashOf(QByteArray(), 1) != hashOf(QByteArray(1, '\0'), 1));
    }
};

QTEST_GUILESS_MAIN(TestDiskChange)
#include "tst_diskchange.moc"
