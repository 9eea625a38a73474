// The file side of the INI engine: loading a file and writing the content back atomically.

#include "storage/uBigIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write that failed, with the system's error number.
struct WriteFailure {
    int Error;
};

QString systemReason(int error = errno) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The name a save gives the new content just before it is renamed over the target: the
// target's name, ".jw" and the writer's process id times 1000 plus a try count.
QByteArray pendingName(const QByteArray& target, quint64 attempt) {
    return target + ".jw" + QByteArray::number(quint64(::getpid()) * 1000 + attempt);
}

// A writer killed between naming its new content and the rename leaves that name behind.
// Such leftovers of processes that are gone (or of this one: it is not saving now) go.
void removeStaleSaves(const QString& target) {
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QStringLiteral(".jw");
    const QDir folder = info.absoluteDir();
    for (const QString& name :
         folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        bool ok = false;
        const quint64 stamp = QStringView(name).sliced(prefix.size()).toULongLong(&ok);
        if (!ok)
            continue;
        const pid_t writer = pid_t(stamp / 1000);
        if (writer == ::getpid() || (::kill(writer, 0) != 0 && errno == ESRCH))
            QFile::remove(folder.filePath(name));
    }
}

// The whole of a regular file, and its status. A file that is not there reads as empty
// (missing is then set). Only a regular file is a document: the open does not block, so a
// FIFO or a device named by mistake is refused instead of hanging the program.
TByteBlock readRegularFile(const QString& path, struct stat& st, bool& missing) {
    missing = false;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) { // no file yet (a link to no file included): empty content
            missing = true;
            return {};
        }
        throw EInOutError(QStringLiteral("Cannot open \"%1\": %2").arg(path, systemReason()));
    }
    const auto fail = [&](const QString& what) {
        const int error = errno;
        ::close(fd);
        throw EInOutError(what.arg(path, systemReason(error)));
    };
    if (::fstat(fd, &st) != 0)
        fail(QStringLiteral("Cannot open \"%1\": %2"));
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EInOutError(QStringLiteral("\u201C%1\u201D is not a regular file").arg(path));
    }
    // Read straight into the block; a file that grows meanwhile gets a larger one.
    TByteBlock data(qsizetype(st.st_size) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size()) {
            TByteBlock larger(data.size() * 2);
            std::memcpy(larger.data(), data.data(), size_t(used));
            data = std::move(larger);
        }
        const ssize_t got = ::read(fd, data.data() + used, size_t(data.size() - used));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("Cannot read \"%1\": %2"));
        }
        if (got == 0)
            break;
        used += got;
    }
    ::close(fd);
    data.Shrink(used);
    return data;
}

} // namespace

TByteBlock::TByteBlock(qsizetype size) : m_size(size) {
    if (size <= 0) {
        m_size = 0;
        return;
    }
    // Small blocks come from the heap; large ones 2 MB aligned and huge-page advised.
    constexpr size_t huge = size_t(2) << 20;
    if (size_t(size) < huge) {
        m_data = static_cast<char*>(std::malloc(size_t(size)));
    } else {
        const size_t rounded = (size_t(size) + huge - 1) / huge * huge;
        m_data = static_cast<char*>(std::aligned_alloc(huge, rounded));
        if (m_data)
            ::madvise(m_data, rounded, MADV_HUGEPAGE);
    }
    if (!m_data)
        throw std::bad_alloc();
}

TByteBlock::~TByteBlock() {
    std::free(m_data);
}

TByteBlock::TByteBlock(TByteBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

TByteBlock& TByteBlock::operator=(TByteBlock&& other) noexcept {
    if (this != &other) {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void TBigIniFile::LoadFromFile(const QString& path) {
    m_current = nullptr;
    struct stat st {};
    bool missing = false;
    TByteBlock data = readRegularFile(path, st, missing);
    if (path == m_fileName) { // the own file, not one merged into it
        auto hash = std::make_unique<TContentHash>();
        hash->Add(data.data(), data.size());
        m_stamp = missing ? TDiskStamp{} : StampOf(st, hash->Result());
        m_stamp.TakenAt = ClockNowNs();
    }
    if (missing)
        return;
    removeStaleSaves(path);
    Parse(std::move(data));
}

void TBigIniFile::Parse(TByteBlock data) {
    // A line ends at CR, LF or CR LF; since empty lines are dropped, every run of bytes
    // between two line-break characters is a line. A section's lines gather in one reused
    // list and move into the section in one allocation of the exact size when it ends.
    const char* p = data.data();
    const char* const end = p + data.size();
    TIniSection* current = nullptr;
    std::vector<TIniLine> pending;
    pending.reserve(64);
    const auto close = [&] {
        if (current)
            current->Lines.insert(current->Lines.end(), pending.begin(), pending.end());
        pending.clear();
    };
    bool anyLine = false;
    bool anySection = false;
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = lf ? lf : end;
        while (p < stop) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(stop - p)));
            const char* lineEnd = cr ? cr : stop;
            const qsizetype n = lineEnd - p;
            if (n == 1 && *p == '\x1A') {
                // Ctrl-Z alone counts as an empty line.
            } else if (n >= 2 && p[0] == '[' && p[n - 1] == ']') {
                anySection = true;
                close();
                const QByteArrayView name(p + 1, n - 2);
                // Of sections with the same name only the first keeps its place and its
                // lines; the lines of a later one are dropped.
                current = m_sections.Find(name) ? nullptr : m_sections.Add(name);
            } else if (n > 0) {
                anyLine = true;
                if (current)
                    pending.emplace_back(QByteArrayView(p, n));
            }
            p = lineEnd + 1;
        }
        p = stop + 1;
    }
    close();
    m_loaded.push_back(std::move(data));
    m_foreign = anyLine && !anySection;
}

void TBigIniFile::UpdateFile() {
    if (!m_modified)
        return;
    if (m_fileName.isEmpty()) {
        m_modified = false;
        return;
    }
    if (DiskChange() == TDiskChange::Changed)
        throw EDiskChangeError(
            QStringLiteral("Cannot save \"%1\": another program changed the file since Jotwell "
                           "last read or saved it.")
                .arg(m_fileName));
    // Write through a symbolic link to the file it names, so the link stays a link. A chain
    // of links that never ends is an error, not a file to put in the link's place.
    QString target = m_fileName;
    for (int hops = 0; QFileInfo(target).isSymLink(); ++hops) {
        if (hops == 40)
            throw EInOutError(
                QStringLiteral("Cannot save \"%1\": %2").arg(m_fileName, systemReason(ELOOP)));
        target = QFileInfo(target).symLinkTarget();
    }
    qsizetype written = 0;
    auto hash = std::make_unique<TContentHash>();
    if (!WriteUnnamed(target, m_fileName, written, *hash)) {
        hash = std::make_unique<TContentHash>();
        WriteSaveFile(target, m_fileName, written, *hash);
    }
    m_modified = false;
    StampFile(target, hash->Result());
    CompactStorage(written);
}

void TBigIniFile::SaveCopy(const QString& path) const {
    qsizetype written = 0;
    auto hash = std::make_unique<TContentHash>();
    if (!WriteUnnamed(path, path, written, *hash))
        WriteSaveFile(path, path, written, *hash);
}

// The new content is written to a file that has no name yet (O_TMPFILE), synced, given a
// name beside the target and renamed over it. A crash before the rename leaves nothing
// behind: no half-written file and no temporary file. False when the file system has no
// unnamed files; the caller then writes through QSaveFile.
bool TBigIniFile::WriteUnnamed(const QString& target, const QString& shown, qsizetype& written,
                               TContentHash& hash) const {
    const auto fail = [&](const QString& reason) {
        throw EInOutError(QStringLiteral("Cannot save \"%1\": %2").arg(shown, reason));
    };
    const QByteArray path = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    struct stat old {};
    const bool existed = ::stat(path.constData(), &old) == 0;
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return false;
        fail(systemReason());
    }
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    try {
        WriteContent(fd, written, hash);
    } catch (const WriteFailure& failure) {
        fail(systemReason(failure.Error));
    }
    // A new file is the user's own; an existing one keeps its permissions.
    if (::fchmod(fd, existed ? (old.st_mode & 07777) : 0600) != 0 || ::fsync(fd) != 0)
        fail(systemReason());
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray named;
    for (int attempt = 0;; ++attempt) {
        named = pendingName(path, quint64(attempt));
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, named.constData(), AT_SYMLINK_FOLLOW) ==
            0)
            break;
        if (errno == EEXIST && attempt < 100)
            continue;
        if (errno == ENOENT || errno == EXDEV || errno == EPERM)
            return false; // no /proc, or a file system that will not link it: QSaveFile's way
        fail(systemReason());
    }
    if (::rename(named.constData(), path.constData()) != 0) {
        const int error = errno;
        ::unlink(named.constData());
        fail(systemReason(error));
    }
    removeStaleSaves(target);
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void TBigIniFile::WriteSaveFile(const QString& target, const QString& shown, qsizetype& written,
                                TContentHash& hash) const {
    const bool existed = QFileInfo::exists(target);
    QSaveFile file(target);
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw EInOutError(QStringLiteral("Cannot save \"%1\": %2").arg(shown, reason));
    };
    // Unbuffered, written with plain system calls: a failure then carries the system's own
    // reason ("No space left on device") rather than a buffered "Unknown error".
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(file.errorString());
    // A new file is the user's own; an existing one keeps its permissions (QSaveFile).
    if (!existed && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(file.errorString());
    written = 0;
    try {
        WriteContent(file.handle(), written, hash);
    } catch (const WriteFailure& failure) {
        fail(systemReason(failure.Error));
    }
    if (::fsync(file.handle()) != 0)
        fail(systemReason());
    if (!file.commit())
        fail(file.errorString());
}

// Throws WriteFailure when the system refuses a write.
void TBigIniFile::WriteContent(int fd, qsizetype& written, TContentHash& hash) const {
    // A small file needs no buffer of the full size.
    qsizetype total = 0;
    m_sections.ForEach([&](const TIniSection& s) {
        if (s.Lines.empty())
            return;
        total += s.Name.size() + 6;
        for (const TIniLine& line : s.Lines)
            total += line.Size + 2;
    });
    const qsizetype capacity = std::max<qsizetype>(1, std::min<qsizetype>(m_bufferSize, total));
    std::unique_ptr<char[]> buffer(new char[size_t(capacity)]);
    qsizetype used = 0;
    const auto writeOut = [&](const char* data, qsizetype n) {
        hash.Add(data, n);
        while (n > 0) {
            const ssize_t done = ::write(fd, data, size_t(n));
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                throw WriteFailure{errno};
            }
            data += done;
            n -= done;
            written += done;
        }
    };
    const auto put = [&](const char* data, qsizetype n) {
        if (used + n > capacity) {
            writeOut(buffer.get(), used);
            used = 0;
            if (n > capacity) {
                writeOut(data, n);
                return;
            }
        }
        std::memcpy(buffer.get() + used, data, size_t(n));
        used += n;
    };
    m_sections.ForEach([&](const TIniSection& s) {
        if (s.Lines.empty())
            return;
        put("[", 1);
        put(s.Name.constData(), s.Name.size());
        put("]\r\n", 3);
        for (const TIniLine& line : s.Lines) {
            put(line.Data, line.Size);
            put("\r\n", 2);
        }
        put("\r\n", 2);
    });
    if (used > 0)
        writeOut(buffer.get(), used);
}

// Replaced lines leave dead bytes behind in the loaded buffer and the arena. When they
// outweigh the live ones, the live lines move into one fresh buffer.
void TBigIniFile::CompactStorage(qsizetype liveBytes) {
    qsizetype held = m_arenaBytes;
    for (const TByteBlock& b : m_loaded)
        held += b.size();
    if (held <= 2 * liveBytes + (qsizetype(1) << 20))
        return;
    qsizetype total = 0;
    m_sections.ForEach([&](const TIniSection& s) {
        for (const TIniLine& line : s.Lines)
            total += line.Size;
    });
    TByteBlock fresh(total);
    char* out = fresh.data();
    for (qsizetype i = 0, n = m_sections.Count(); i < n; ++i) {
        for (TIniLine& line : m_sections.At(i)->Lines) {
            std::memcpy(out, line.Data, size_t(line.Size));
            line.Data = out;
            out += line.Size;
        }
    }
    m_loaded.clear();
    m_loaded.push_back(std::move(fresh));
    m_arena.clear();
    m_arenaNext = nullptr;
    m_arenaFree = 0;
    m_arenaBytes = 0;
}
