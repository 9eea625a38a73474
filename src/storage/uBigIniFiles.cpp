// The file side of the INI engine: loading a file and writing the content back atomically.

#include "storage/IniLines.h"
#include "storage/Parts.h"
#include "storage/PieceWriter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <stdio.h> // renameat2
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name a save gives the new content beside the target until the rename puts it in the
// target's place: a dot, the target's name, six random letters or digits and ".tmp". Sync
// tools and file managers take that form for a temporary file (they neither copy nor show
// it), and a leftover of a killed save is told apart from every other file by it.
constexpr int PendingLetters = 6;

QByteArray pendingName(const QByteArray& target) {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray name = target.left(slash + 1) + '.' + target.mid(slash + 1) + '.';
    for (int i = 0; i < PendingLetters; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name + ".tmp";
}

bool isAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// Whether a file's name is one pendingName gives for a file named targetName.
bool isPendingName(QStringView name, QStringView targetName) {
    const qsizetype letters = 1 + targetName.size() + 1;
    if (name.size() != letters + PendingLetters + 4 || name[0] != u'.' ||
        name.sliced(1, targetName.size()) != targetName || name[letters - 1] != u'.' ||
        !name.endsWith(QLatin1String(".tmp")))
        return false;
    return std::all_of(name.begin() + letters, name.begin() + letters + PendingLetters,
                       isAsciiLetterOrDigit);
}

// Earlier saves named it the target's name, ".jw" and the writer's process id times 1000
// plus a try count: such a file goes once its writer is gone.
bool isStaleOldPendingName(QStringView name, QStringView targetName) {
    if (!name.startsWith(targetName) || !name.sliced(targetName.size()).startsWith(u".jw"))
        return false;
    bool ok = false;
    const quint64 stamp = name.sliced(targetName.size() + 3).toULongLong(&ok);
    if (!ok || !std::all_of(name.begin() + targetName.size() + 3, name.end(),
                            [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    const pid_t writer = pid_t(stamp / 1000);
    return writer == ::getpid() || (::kill(writer, 0) != 0 && errno == ESRCH);
}

// A save holds an exclusive lock on its new file until the file is in the target's place
// (from before it has a name, or, where it is named at once, from before it is written: a
// save that finds its file taken away in between starts another), and the lock on the
// target (TWriteLock) covers the replaced file that briefly bears the temporary name after a
// swap. A leftover is a file of that form nobody holds a lock on. Where the file system
// keeps no locks, a file untouched for a minute is one, its inode's change time counting too
// (a rename sets it).
constexpr qint64 StaleWithoutLocksAfterNs = 60'000'000'000;

qint64 nanoseconds(const struct timespec& t) {
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void removeIfLeftover(const QByteArray& path) {
    const int fd =
        ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    bool locks = true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK || errno == EINTR)
            return; // a live save's
        locks = false;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) ||
        ::lstat(path.constData(), &named) != 0 || named.st_dev != held.st_dev ||
        named.st_ino != held.st_ino)
        return;
    if (!locks && ClockNowNs() - std::max(nanoseconds(held.st_mtim), nanoseconds(held.st_ctim)) <
                      StaleWithoutLocksAfterNs)
        return;
    ::unlink(path.constData()); // while the lock is held: no save can have taken it up
}

void removeLeftoversBeside(const QString& target) {
    const QFileInfo info(target);
    const QString name = info.fileName();
    if (name.isEmpty())
        return;
    // A save under way holds the document's lock from its check to its rename, and its new
    // file's lock while that stands at the document's name: the files it moves about are
    // not looked at then, but another time.
    const int document =
        ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct Closer {
        int Fd;
        ~Closer() {
            if (Fd >= 0)
                ::close(Fd);
        }
    } closer{document};
    if (document >= 0 && ::flock(document, LOCK_SH | LOCK_NB) != 0 &&
        (errno == EWOULDBLOCK || errno == EINTR))
        return;
    const QString folder = info.absolutePath();
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QString entry = entries.fileName();
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + entry);
        if (isPendingName(entry, name))
            removeIfLeftover(path);
        else if (isStaleOldPendingName(entry, name))
            ::unlink(path.constData());
    }
}

EDiskChangeError changedMeanwhile(const QString& shown) {
    return EDiskChangeError(QStringLiteral("Cannot save \"%1\": another program changed the file "
                                           "since Jotwell last read or saved it.")
                                .arg(shown));
}

TExpectedFile ExpectedAt(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return {};
    return {true, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool operator==(const TExpectedFile& a, const TExpectedFile& b) {
    if (a.Exists != b.Exists)
        return false;
    return !a.Exists || (a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size &&
                         a.Modified == b.Modified);
}

// Puts the new content (named) at path. With what the save checked to compare, the replace
// verifies what it replaced: the new file is swapped in, the old one is looked at under the
// new one's name, and when it is not the file checked (another program wrote in between),
// the swap is undone and the save fails as a disk change. Where the file system swaps no
// files, the file is looked at once more just before a plain rename.
void ReplaceChecked(const QByteArray& named, const QByteArray& path, const TExpectedFile* expected,
                    const QString& shown) {
    const auto fail = [&](int error) {
        throw EInOutError(QStringLiteral("Cannot save \"%1\": %2").arg(shown, SystemReason(error)));
    };
    if (expected && !expected->Exists) {
        if (::renameat2(AT_FDCWD, named.constData(), AT_FDCWD, path.constData(),
                        RENAME_NOREPLACE) == 0)
            return;
        if (errno == EEXIST)
            throw changedMeanwhile(shown);
        if (errno != EINVAL && errno != ENOSYS)
            fail(errno);
    } else if (expected) {
        if (::renameat2(AT_FDCWD, named.constData(), AT_FDCWD, path.constData(), RENAME_EXCHANGE) ==
            0) {
            if (ExpectedAt(named) == *expected)
                return; // the caller removes the old file, now under the new one's name
            if (::renameat2(AT_FDCWD, named.constData(), AT_FDCWD, path.constData(),
                            RENAME_EXCHANGE) != 0)
                fail(errno);
            throw changedMeanwhile(shown);
        }
        if (errno == ENOENT)
            throw changedMeanwhile(shown); // it went since the check
        if (errno != EINVAL && errno != ENOSYS)
            fail(errno);
    }
    if (expected && !(ExpectedAt(path) == *expected))
        throw changedMeanwhile(shown);
    if (::rename(named.constData(), path.constData()) != 0)
        fail(errno);
}

// An exclusive lock on the file a save replaces, held from its check to its rename. Other
// Jotwell processes writing the same file queue on it; a writer that waited finds the file
// replaced under it and locks the one now there (its check then tells it changed). Programs
// that take no lock are caught by the replace itself.
class TWriteLock {
public:
    TWriteLock(const QString& target, const QString& shown) {
        const QByteArray path = QFile::encodeName(target);
        QDeadlineTimer deadline(TBigIniFile::LockWaitMs);
        for (;;) {
            m_fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (m_fd < 0)
                return; // no file (yet): the replace makes sure none came meanwhile
            struct stat held {
            }, now{};
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                if (::fstat(m_fd, &held) != 0 || ::stat(path.constData(), &now) != 0 ||
                    (held.st_dev == now.st_dev && held.st_ino == now.st_ino))
                    return;
            } else if (errno != EWOULDBLOCK && errno != EINTR) {
                return; // a file system without locks: the replace still checks
            }
            release();
            if (deadline.hasExpired())
                throw EInOutError(QStringLiteral("Cannot save \"%1\": another program kept the "
                                                 "file locked.")
                                      .arg(shown));
            if (TBigIniFile::LockWaitHook)
                TBigIniFile::LockWaitHook();
            ::usleep(5000);
        }
    }
    ~TWriteLock() { release(); }
    TWriteLock(const TWriteLock&) = delete;
    TWriteLock& operator=(const TWriteLock&) = delete;

private:
    // The lock goes with the descriptor. After a save it is the last hold on the replaced
    // file, whose cached pages the system frees as it closes (tens of ms for a large file):
    // that happens apart.
    void release() {
        if (m_fd < 0)
            return;
        RunApart([fd = m_fd] { ::close(fd); });
        m_fd = -1;
    }
    int m_fd = -1;
};

} // namespace

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Beside the file as named and, when that is a link, beside the file it leads to, where
// the saves of a document write.
void RemoveStaleSaves(const QString& target) {
    removeLeftoversBeside(target);
    QString resolved = target;
    for (int hops = 0; QFileInfo(resolved).isSymLink(); ++hops) {
        if (hops == 40)
            return;
        resolved = QFileInfo(resolved).symLinkTarget();
    }
    if (resolved != target)
        removeLeftoversBeside(resolved);
}

void TBigIniFile::UpdateFile() {
    if (!m_modified)
        return;
    if (m_fileName.isEmpty()) {
        m_modified = false;
        return;
    }
    // Write through a symbolic link to the file it names, so the link stays a link. A chain
    // of links that never ends is an error, not a file to put in the link's place.
    QString target = m_fileName;
    for (int hops = 0; QFileInfo(target).isSymLink(); ++hops) {
        if (hops == 40)
            throw EInOutError(
                QStringLiteral("Cannot save \"%1\": %2").arg(m_fileName, SystemReason(ELOOP)));
        target = QFileInfo(target).symLinkTarget();
    }
    // From the check to the replace, another Jotwell writing this file waits for this one.
    const TWriteLock lock(target, m_fileName);
    if (DiskChange() == TDiskChange::Changed)
        throw changedMeanwhile(m_fileName);
    const TExpectedFile expected = ExpectedAt(QFile::encodeName(target));
    qsizetype written = 0;
    auto hash = std::make_unique<TContentHash>();
    try {
        if (!WriteUnnamed(target, m_fileName, written, *hash, &expected)) {
            hash = std::make_unique<TContentHash>();
            WriteSaveFile(target, m_fileName, written, *hash, &expected);
        }
    } catch (const EDiskChangeError&) {
        throw; // nothing was written: the change stays in memory for the user's answer
    } catch (...) {
        m_writeFailed = true;
        throw;
    }
    m_modified = false;
    m_writeFailed = false;
    StampFile(target, hash->Result());
    CompactStorage(written);
    ReleaseDeadBytes(written);
}

void TBigIniFile::SaveCopy(const QString& path) const {
    qsizetype written = 0;
    auto hash = std::make_unique<TContentHash>();
    if (!WriteUnnamed(path, path, written, *hash, nullptr))
        WriteSaveFile(path, path, written, *hash, nullptr);
}

namespace {

// Gives the new content (named, open as fd and locked) the target's place, removes what it
// replaced and the leftovers of killed saves beside it, and lets the folder reach the disk
// with the rename.
void putInPlace(int fd, const QByteArray& named, const QString& target,
                const TExpectedFile* expected, const QString& shown) {
    const QByteArray path = QFile::encodeName(target);
    if (TBigIniFile::BeforeReplaceHook)
        TBigIniFile::BeforeReplaceHook(target);
    try {
        ReplaceChecked(named, path, expected, shown);
    } catch (...) {
        ::unlink(named.constData());
        throw;
    }
    // In place, it is the document: the next writer locks it as such (even one that shares
    // this descriptor, a process forked meanwhile).
    ::flock(fd, LOCK_UN);
    ::unlink(named.constData()); // the replaced file, after a swap
    RemoveStaleSaves(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

// The new content is written to a file that has no name yet (O_TMPFILE), synced, given a
// name of the temporary form beside the target and renamed over it. A crash before the
// naming leaves nothing behind; one before the rename leaves a file of that form, which the
// next load of the document removes. False when the file system has no unnamed files; the
// caller then writes a named temporary file.
bool TBigIniFile::WriteUnnamed(const QString& target, const QString& shown, qsizetype& written,
                               TContentHash& hash, const TExpectedFile* expected) const {
    const auto fail = [&](const QString& reason) {
        throw EInOutError(QStringLiteral("Cannot save \"%1\": %2").arg(shown, reason));
    };
    const QByteArray path = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    struct stat old {};
    const bool existed = ::stat(path.constData(), &old) == 0;
    if (!UnnamedFiles)
        return false;
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return false;
        fail(SystemReason(errno));
    }
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    ::flock(fd, LOCK_EX | LOCK_NB); // the file is this save's until it is in place
    try {
        WriteContent(fd, written, hash);
    } catch (const TWriteFailure& failure) {
        fail(SystemReason(failure.Error));
    }
    // A new file is the user's own; an existing one keeps its permissions.
    if (::fchmod(fd, existed ? (old.st_mode & 07777) : 0600) != 0 || ::fsync(fd) != 0)
        fail(SystemReason(errno));
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray named;
    for (int attempt = 0;; ++attempt) {
        named = pendingName(path);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, named.constData(), AT_SYMLINK_FOLLOW) ==
            0)
            break;
        if (errno == EEXIST && attempt < 100)
            continue;
        if (errno == ENOENT || errno == EXDEV || errno == EPERM)
            return false; // no /proc, or a file system that will not link it: a named file
        fail(SystemReason(errno));
    }
    putInPlace(fd, named, target, expected, shown);
    return true;
}

// Where the file system has no unnamed files, the new content goes into a file of the
// temporary form at once, locked from the moment it is created, and is put in place as the
// unnamed one is.
void TBigIniFile::WriteSaveFile(const QString& target, const QString& shown, qsizetype& written,
                                TContentHash& hash, const TExpectedFile* expected) const {
    const auto fail = [&](const QString& reason) {
        throw EInOutError(QStringLiteral("Cannot save \"%1\": %2").arg(shown, reason));
    };
    const QByteArray path = QFile::encodeName(target);
    struct stat old {};
    const bool existed = ::stat(path.constData(), &old) == 0;
    QByteArray named;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        if (attempt == 100)
            fail(SystemReason(EEXIST));
        named = pendingName(path);
        fd = ::open(named.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST)
                fail(SystemReason(errno));
            continue;
        }
        // Between its creation and the lock, a removal of leftovers may have taken it: then
        // it is that removal's, and another name is tried.
        struct stat held {};
        struct stat now {};
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (!locked || ::fstat(fd, &held) != 0 || ::lstat(named.constData(), &now) != 0 ||
            held.st_dev != now.st_dev || held.st_ino != now.st_ino) {
            ::close(fd);
            fd = -1;
        }
    }
    struct Pending {
        int Fd;
        const QByteArray& Name;
        bool Placed = false;
        ~Pending() {
            if (!Placed)
                ::unlink(Name.constData());
            ::close(Fd);
        }
    } pending{fd, named};
    written = 0;
    try {
        WriteContent(fd, written, hash);
    } catch (const TWriteFailure& failure) {
        fail(SystemReason(failure.Error));
    }
    // A new file is the user's own (created so); an existing one keeps its permissions where
    // the file system keeps any.
    if (existed && ::fchmod(fd, old.st_mode & 07777) != 0 && errno != EPERM && errno != ENOTSUP)
        fail(SystemReason(errno));
    if (::fsync(fd) != 0)
        fail(SystemReason(errno));
    pending.Placed = true; // from here on, putInPlace removes it when it fails
    putInPlace(fd, named, target, expected, shown);
}

// Throws TWriteFailure when the system refuses a write. A pristine section is written
// straight from the loaded bytes, and neighbours that lie side by side there as one run; the
// others are put together line by line.
void TBigIniFile::WriteContent(int fd, qsizetype& written, TContentHash& hash) const {
    // A small file needs no buffer of the full size.
    qsizetype estimate = 0;
    m_sections.ForEach([&](const TIniSection& s) {
        if (s.Count > 0 && !s.Is(TIniSection::Pristine))
            estimate += s.NameSize + 6 + qsizetype(s.Count) * 64;
    });
    TPieceWriter out(fd, std::max<qsizetype>(64, std::min<qsizetype>(m_bufferSize, estimate)),
                     written, hash);
    const char* run = nullptr;
    qsizetype runSize = 0;
    m_sections.ForEach([&](const TIniSection& s) {
        if (s.Count == 0)
            return;
        if (s.Is(TIniSection::Pristine)) {
            const char* begin = m_store.At(s.NameAddress()) - 1;
            const char* end = begin + PristineSize(s);
            if (runSize > 0 && run + runSize == begin) {
                runSize = end - run;
            } else {
                out.Run(run, runSize);
                run = begin;
                runSize = end - begin;
            }
            return;
        }
        out.Run(run, runSize);
        runSize = 0;
        out.Put("[", 1);
        out.Put(m_store.At(s.NameAddress()), s.NameSize);
        out.Put("]\r\n", 3);
        for (qsizetype i = 0; i < qsizetype(s.Count); ++i) {
            const char* line = LineData(s, i);
            out.Put(line, IniLineEnd(line) - line);
            out.Put("\r\n", 2);
        }
        out.Put("\r\n", 2);
    });
    out.Run(run, runSize);
    out.Flush();
}

// Replaced lines leave dead bytes behind in the loaded block and the arena. When they
// outweigh the live ones, the content moves into one fresh block laid out as the file just
// written, so that every section is pristine again.
void TBigIniFile::CompactStorage(qsizetype liveBytes) {
    if (m_store.Held() - m_released <= 2 * liveBytes + (qsizetype(1) << 20))
        return;
    m_sections.Count(); // erased sections out
    qsizetype total = liveBytes;
    m_sections.ForEach([&](const TIniSection& s) {
        if (s.Count == 0)
            total += s.NameSize; // kept by name alone: it is not written
    });
    TByteBlock fresh(total + 1 + TIniStore::Spare);
    char* const start = fresh.data();
    char* out = start;
    const auto put = [&](const char* data, qsizetype n) {
        std::memcpy(out, data, size_t(n));
        out += n;
    };
    std::vector<quint64> names;
    std::vector<qsizetype> sizes; // each section's bytes as written
    std::vector<quint64> records;
    names.reserve(size_t(m_sections.RawCount()));
    for (qsizetype raw = 0; raw < m_sections.RawCount(); ++raw) {
        const TIniSection& s = m_sections[raw];
        const char* name = m_store.At(s.NameAddress());
        const char* header = out;
        if (s.Count == 0) {
            names.push_back(quint64(out - start));
            sizes.push_back(0);
            put(name, s.NameSize);
            continue;
        }
        put("[", 1);
        names.push_back(quint64(out - start));
        put(name, s.NameSize);
        put("]\r\n", 3);
        for (qsizetype i = 0; i < qsizetype(s.Count); ++i) {
            const char* line = LineData(s, i);
            records.push_back(IniRecord::Wide(quint64(out - start),
                                              IniRecord::WideName(line, LineNameSize(s, i))));
            put(line, IniLineEnd(line) - line);
            put("\r\n", 2);
        }
        put("\r\n", 2);
        sizes.push_back(out - header);
    }
    const qsizetype size = out - start;
    m_store.Clear();
    m_store.SetBase(std::move(fresh), size);
    m_compact.clear();
    m_wide.clear();
    m_wideDead = 0;
    m_released = 0;
    qsizetype next = 0;
    for (qsizetype raw = 0; raw < m_sections.RawCount(); ++raw) {
        TIniSection& s = m_sections[raw];
        s.Name = names[size_t(raw)];
        const qsizetype n = s.Count;
        CloseSection(raw, records.data() + next, n, sizes[size_t(raw)]);
        next += n;
    }
}

// Lines replaced since the load (a list written in a new order replaces all of its lines)
// leave their bytes behind until the content is compacted. When megabytes of them lie
// between the live ones, their whole pages go back to the system: a pristine section is one
// live run, any other section a run per line and its name.
void TBigIniFile::ReleaseDeadBytes(qsizetype liveBytes) {
    constexpr qsizetype worth = qsizetype(2) << 20;
    if (m_store.Held() - m_released - liveBytes < worth)
        return;
    // Runs side by side (sections in file order, lines appended one after another) join.
    std::vector<std::pair<quint64, qsizetype>> live;
    const auto keep = [&](quint64 address, qsizetype size) {
        if (!live.empty() && live.back().first + quint64(live.back().second) == address)
            live.back().second += size;
        else
            live.emplace_back(address, size);
    };
    m_sections.ForEach([&](const TIniSection& s) {
        if (s.Is(TIniSection::Pristine)) {
            keep(s.NameAddress() - 1, PristineSize(s));
            return;
        }
        keep(s.NameAddress(), qsizetype(s.NameSize));
        for (qsizetype i = 0; i < qsizetype(s.Count); ++i) {
            const char* line = LineData(s, i);
            keep(LineAddress(s, i), IniLineEnd(line) - line + 1);
        }
    });
    std::sort(live.begin(), live.end());
    m_released = m_store.ReleaseDead(live);
}
