// The temporary file a save writes beside its target: named so that sync tools and file
// managers see it for what it is, locked while the save lives, and removed as a leftover
// once the save that wrote it is gone, never while one may still be writing it.

#include "storage/uBigIni.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray Loaded = "[S]\r\nk=loaded\r\n\r\n";

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The file's modification time set that many seconds back.
void age(const QString& path, int seconds) {
    struct timespec times[2] = {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW),
             0);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The temporary form for a target named name.
QRegularExpression temporaryFormOf(const QString& name) {
    return QRegularExpression(
        QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}\\.tmp$").arg(QRegularExpression::escape(name)));
}

// Whether another open of the file could take its lock now.
bool lockedByAnother(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

} // namespace

class TestSaveLeftovers : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name = QStringLiteral("doc.Jotwell")) const {
        return m_dir->filePath(name);
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        TBigIniFile::BeforeReplaceHook = nullptr;
        TBigIniFile::UnnamedFiles = true;
    }

    // The save of a file system without unnamed files: the same bytes, the file's mode kept,
    // nothing left beside it; a write that fails halfway (the file size limit, as a full disk
    // would) leaves the old file and the change in memory, and no temporary file.
    void namedTemporaryFilePath() {
        TBigIniFile::UnnamedFiles = false;
        const QString doc = path();
        WriteBytes(doc, "[Options]\r\nA=1\r\n\r\n");
        QVERIFY(QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup));
        {
            TBigIniFile ini(doc);
            ini.WriteString(QStringLiteral("Options"), QStringLiteral("B"), QStringLiteral("2"));
            ini.UpdateFile();
        }
        QCOMPARE(ReadBytes(doc), QByteArray("[Options]\r\nA=1\r\nB=2\r\n\r\n"));
        QCOMPARE(QFile::permissions(doc), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"doc.Jotwell"});

        const QByteArray before = ReadBytes(doc);
        TBigIniFile ini(doc);
        ini.WriteString(QStringLiteral("Options"), QStringLiteral("Big"), QString(64 * 1024, u'x'));
        struct rlimit old {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto restore = qScopeGuard([&] {
            ::setrlimit(RLIMIT_FSIZE, &old);
            ::signal(SIGXFSZ, SIG_DFL);
        });
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 16 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QVERIFY_THROWS_EXCEPTION(EInOutError, ini.UpdateFile());
        ::setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(ReadBytes(doc), before);
        QVERIFY(ini.Modified());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"doc.Jotwell"});
        ini.UpdateFile(); // room again: the change kept in memory is written
        QVERIFY(ReadBytes(doc).contains("Big=xxxx"));
    }

    // Until the rename, the new content bears a hidden ".tmp" name of the target's and the
    // save's lock; afterwards nothing but the target is left.
    void theNewContentIsNamedAsTemporary_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("a save over the file") << "save";
        QTest::newRow("the first save of a new file") << "new";
        QTest::newRow("a copy") << "copy";
    }
    void theNewContentIsNamedAsTemporary() {
        QFETCH(QString, how);
        if (how != QLatin1String("new"))
            writeBytes(path(), Loaded);
        TBigIniFile ini(path());
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
        const QString target =
            how == QLatin1String("copy") ? path(QStringLiteral("copy.Jotwell")) : path();
        QStringList beside;
        bool locked = false;
        TBigIniFile::BeforeReplaceHook = [&](const QString& at) {
            QCOMPARE(at, target);
            beside = entries(m_dir->path());
            beside.removeAll(QStringLiteral("doc.Jotwell"));
            locked = beside.size() == 1 && lockedByAnother(m_dir->filePath(beside.first()));
        };
        if (how == QLatin1String("copy"))
            ini.SaveCopy(target);
        else
            ini.UpdateFile();
        TBigIniFile::BeforeReplaceHook = nullptr;
        ini.DiscardChanges(); // a copy leaves the change unsaved: not written at the end
        QCOMPARE(beside.size(), 1);
        QVERIFY2(temporaryFormOf(QFileInfo(target).fileName()).match(beside.first()).hasMatch(),
                 qPrintable(beside.first()));
        QVERIFY(locked);
        QStringList expected{QStringLiteral("doc.Jotwell")};
        if (how == QLatin1String("copy"))
            expected.prepend(QStringLiteral("copy.Jotwell"));
        QCOMPARE(entries(m_dir->path()), expected);
        QCOMPARE(readBytes(target), QByteArray("[S]\r\nk=new\r\n\r\n"));
    }

    // Loading the document removes what killed saves left: exactly the temporary form of
    // this document's name that no save holds. Everything else stays.
    void leftoversGoAtLoad_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("seconds");  // since it was last written
        QTest::addColumn<QString>("held"); // whose lock is held meanwhile: "leftover", "document"
        QTest::addColumn<bool>("removed");
        QTest::newRow("a leftover") << ".doc.Jotwell.Ab3dE9.tmp" << 60 << "" << true;
        QTest::newRow("an hour old") << ".doc.Jotwell.000000.tmp" << 3600 << "" << true;
        QTest::newRow("just written, held by no one")
            << ".doc.Jotwell.Ab3dE9.tmp" << 0 << "" << true;
        QTest::newRow("locked: a save that lives")
            << ".doc.Jotwell.Ab3dE9.tmp" << 60 << "leftover" << false;
        QTest::newRow("just written and locked")
            << ".doc.Jotwell.Ab3dE9.tmp" << 0 << "leftover" << false;
        QTest::newRow("five letters") << ".doc.Jotwell.Ab3dE.tmp" << 60 << "" << false;
        QTest::newRow("seven letters") << ".doc.Jotwell.Ab3dE9x.tmp" << 60 << "" << false;
        QTest::newRow("not a letter") << ".doc.Jotwell.Ab-dE9.tmp" << 60 << "" << false;
        QTest::newRow("another document's") << ".other.Jotwell.Ab3dE9.tmp" << 60 << "" << false;
        QTest::newRow("another letter case") << ".Doc.Jotwell.Ab3dE9.tmp" << 60 << "" << false;
        QTest::newRow("a longer name's") << ".doc.Jotwell.old.Ab3dE9.tmp" << 60 << "" << false;
        QTest::newRow("not hidden") << "doc.Jotwell.Ab3dE9.tmp" << 60 << "" << false;
        QTest::newRow("rsync's") << ".doc.Jotwell.Ab3dE9" << 60 << "" << false;
        QTest::newRow("Syncthing's") << ".syncthing.doc.Jotwell.tmp" << 60 << "" << false;
        QTest::newRow("the document locked: a save under way")
            << ".doc.Jotwell.Ab3dE9.tmp" << 60 << "document" << false;
        QTest::newRow("more after it") << ".doc.Jotwell.Ab3dE9.tmp.part" << 60 << "" << false;
    }
    void leftoversGoAtLoad() {
        QFETCH(QString, name);
        QFETCH(int, seconds);
        QFETCH(QString, held);
        QFETCH(bool, removed);
        writeBytes(path(), Loaded);
        const QString leftover = path(name);
        writeBytes(leftover, "[S]\r\nk=half");
        if (seconds > 0)
            age(leftover, seconds);
        int hold = -1;
        if (!held.isEmpty()) {
            hold = ::open(QFile::encodeName(held == QLatin1String("document") ? path() : leftover)
                              .constData(),
                          O_RDONLY | O_CLOEXEC);
            QCOMPARE(::flock(hold, LOCK_EX | LOCK_NB), 0);
        }
        {
            TBigIniFile ini(path());
            QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()),
                     QStringLiteral("loaded"));
        }
        if (hold >= 0)
            ::close(hold);
        QCOMPARE(!QFileInfo::exists(leftover), removed);
        QCOMPARE(readBytes(path()), Loaded);
    }

    // A link named like a leftover is not followed and stays, as does what it leads to,
    // while a leftover beside it goes.
    void aLinkNamedLikeALeftoverStays() {
        writeBytes(path(), Loaded);
        writeBytes(path(QStringLiteral("kept.txt")), "mine");
        const QString link = path(QStringLiteral(".doc.Jotwell.Ab3dE9.tmp"));
        QCOMPARE(::symlink("kept.txt", QFile::encodeName(link).constData()), 0);
        age(link, 60);
        age(path(QStringLiteral("kept.txt")), 60);
        const QString leftover = path(QStringLiteral(".doc.Jotwell.Zz9yY8.tmp"));
        writeBytes(leftover, "[S]\r\nk=half");
        age(leftover, 60);
        TBigIniFile ini(path());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(path(QStringLiteral("kept.txt"))), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(leftover));
    }

    // Opened through a link, the document's leftovers are beside the file the link leads
    // to, where its saves write.
    void leftoversOfALinkedDocument() {
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("real")));
        writeBytes(path(QStringLiteral("real/doc.Jotwell")), Loaded);
        QCOMPARE(::symlink("real/doc.Jotwell",
                           QFile::encodeName(path(QStringLiteral("link.Jotwell"))).constData()),
                 0);
        const QString leftover = path(QStringLiteral("real/.doc.Jotwell.Ab3dE9.tmp"));
        writeBytes(leftover, "[S]\r\nk=half");
        age(leftover, 60);
        TBigIniFile ini(path(QStringLiteral("link.Jotwell")));
        QVERIFY(!QFileInfo::exists(leftover));
    }

    // A save removes the leftovers beside its target once it is done.
    void aSaveRemovesLeftovers() {
        writeBytes(path(), Loaded);
        TBigIniFile ini(path());
        const QString leftover = path(QStringLiteral(".doc.Jotwell.Ab3dE9.tmp"));
        writeBytes(leftover, "[S]\r\nk=half");
        age(leftover, 60);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
        ini.UpdateFile();
        QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("doc.Jotwell")});
    }

    // A save killed between naming its new content and the rename: the document is as it
    // was, the leftover bears the temporary form, and the next load removes it.
    void aKilledSaveLeavesWhatTheNextLoadRemoves() {
        writeBytes(path(), Loaded);
        const pid_t child = ::fork();
        if (child == 0) {
            TBigIniFile ini(path());
            ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QString(100000, u'x'));
            TBigIniFile::BeforeReplaceHook = [](const QString&) {
                ::raise(SIGKILL);
            };
            try {
                ini.UpdateFile();
            } catch (...) {
            }
            ::_exit(1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QCOMPARE(readBytes(path()), Loaded);
        QStringList left = entries(m_dir->path());
        left.removeAll(QStringLiteral("doc.Jotwell"));
        QCOMPARE(left.size(), 1);
        QVERIFY2(temporaryFormOf(QStringLiteral("doc.Jotwell")).match(left.first()).hasMatch(),
                 qPrintable(left.first()));
        TBigIniFile ini(path());
        QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("doc.Jotwell")});
    }

    // Another process's save of the same document, still under way: its temporary file
    // stays whatever its times say, and the save ends as it would have.
    void aLiveSaveOfAnotherProcessIsLeftAlone() {
        writeBytes(path(), Loaded);
        int ready[2], go[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(go), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            TBigIniFile ini(path());
            ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("theirs"));
            TBigIniFile::BeforeReplaceHook = [&](const QString&) {
                char byte = 0;
                if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1)
                    ::_exit(3);
            };
            try {
                ini.UpdateFile();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        // However this test ends, the other process goes on (or ends) and is waited for.
        struct TOther {
            pid_t Pid;
            int Ready, Go;
            int Status = -1;
            void Finish() {
                if (Go >= 0)
                    ::close(Go);
                Go = -1;
                if (Status == -1 && ::waitpid(Pid, &Status, 0) != Pid)
                    Status = -2;
            }
            ~TOther() {
                Finish();
                ::close(Ready);
            }
        } other{child, ready[0], go[1]};
        char byte = 0;
        QCOMPARE(::read(other.Ready, &byte, 1), ssize_t(1));
        QStringList writing = entries(m_dir->path());
        writing.removeAll(QStringLiteral("doc.Jotwell"));
        QCOMPARE(writing.size(), 1);
        QVERIFY2(temporaryFormOf(QStringLiteral("doc.Jotwell")).match(writing.first()).hasMatch(),
                 qPrintable(writing.first()));
        const QString temporary = path(writing.first());
        age(temporary, 3600); // a slow save, say
        {
            TBigIniFile reader(path());
            QCOMPARE(reader.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()),
                     QStringLiteral("loaded"));
        }
        QVERIFY(QFileInfo::exists(temporary));
        QCOMPARE(::write(other.Go, &byte, 1), ssize_t(1));
        other.Finish();
        QVERIFY(WIFEXITED(other.Status));
        QCOMPARE(WEXITSTATUS(other.Status), 0);
        QCOMPARE(readBytes(path()), QByteArray("[S]\r\nk=theirs\r\n\r\n"));
        QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("doc.Jotwell")});
    }
};

QTEST_GUILESS_MAIN(TestSaveLeftovers)
#include "tst_saveleftovers.moc"
