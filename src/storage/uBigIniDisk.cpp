// The INI engine's watch on its file: telling a change another program made from the
// program's own writes, and the ways out of such a change (reload, keep a copy, overwrite).

#include "storage/uBigIni.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// How far apart two writes of the file must be for its times to tell them apart. A file
// system that keeps nanoseconds takes a file's times from the kernel's clock tick, so a
// change one tick after the last one known shows in them; two ticks are allowed. A file
// whose times have no part of a second (a file system, or a copy, that keeps whole seconds)
// gets the coarse granularity whatever the file system.
qint64 timeGranularityNs(int fd, const struct stat& status) {
    if (status.st_mtim.tv_nsec == 0 && status.st_ctim.tv_nsec == 0)
        return TBigIniFile::TimeGranularityNs;
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return TBigIniFile::TimeGranularityNs;
    switch (quint64(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // XFS
    case 0x9123683E: // Btrfs
    case 0x01021994: // tmpfs
    case 0xF2F52010: // F2FS
    case 0x2FC12FC1: // ZFS
        break;
    default:
        return TBigIniFile::TimeGranularityNs;
    }
    static const qint64 tick = [] {
        struct timespec resolution {};
        if (::clock_getres(CLOCK_REALTIME_COARSE, &resolution) != 0)
            return TBigIniFile::FineTimeGranularityNs;
        return std::clamp<qint64>(qint64(resolution.tv_sec) * 1'000'000'000 + resolution.tv_nsec,
                                  1'000'000, TBigIniFile::FineTimeGranularityNs / 2);
    }();
    return 2 * tick;
}

qint64 nanoseconds(const struct timespec& t) {
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The hash of an open file's bytes, read from its start; false when it cannot be read.
bool hashOfFile(int fd, quint64& result) {
    auto hash = std::make_unique<TContentHash>();
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer.get(), 1 << 20, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        hash->Add(buffer.get(), n);
        at += n;
    }
    result = hash->Result();
    return true;
}

bool sameFile(const TDiskStamp& a, const TDiskStamp& b) {
    return a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size &&
           a.Modified == b.Modified && a.Changed == b.Changed;
}

} // namespace

void TContentHash::AddBlock(const char* data, qsizetype size) {
    m_state = quint64(qHashBits(data, size_t(size), size_t(m_state)));
}

void TContentHash::Add(const char* data, qsizetype size) {
    if (size <= 0)
        return; // nothing to add (and an empty block may have no bytes at all)
    m_total += size;
    if (m_pending > 0) {
        const qsizetype take = std::min(size, BlockSize - m_pending);
        std::memcpy(m_block + m_pending, data, size_t(take));
        m_pending += take;
        data += take;
        size -= take;
        if (m_pending < BlockSize)
            return;
        AddBlock(m_block, BlockSize);
        m_pending = 0;
    }
    for (; size >= BlockSize; data += BlockSize, size -= BlockSize)
        AddBlock(data, BlockSize);
    std::memcpy(m_block, data, size_t(size));
    m_pending = size;
}

quint64 TContentHash::Result() const {
    quint64 state = m_state;
    if (m_pending > 0)
        state = quint64(qHashBits(m_block, size_t(m_pending), size_t(state)));
    return quint64(qHashBits(&m_total, sizeof m_total, size_t(state)));
}

TDiskStamp StampOf(const struct stat& status, quint64 hash) {
    TDiskStamp stamp;
    stamp.Exists = true;
    stamp.Device = quint64(status.st_dev);
    stamp.Inode = quint64(status.st_ino);
    stamp.Size = qint64(status.st_size);
    stamp.Modified = nanoseconds(status.st_mtim);
    stamp.Changed = nanoseconds(status.st_ctim);
    stamp.Hash = hash;
    stamp.TakenAt = ClockNowNs();
    return stamp;
}

qint64 ClockNowNs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

// The file just written with these bytes: its status is taken at once, so that a change
// made after this moment tells from it.
void TBigIniFile::StampFile(const QString& path, quint64 hash) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        m_stamp = StampOf(st, hash);
    else
        m_stamp = TDiskStamp{}; // gone already: the next check says so
}

TDiskChange TBigIniFile::DiskChange() {
    if (m_fileName.isEmpty())
        return TDiskChange::None;
    const int fd = ::open(QFile::encodeName(m_fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return m_stamp.Exists ? TDiskChange::Missing : TDiskChange::None;
        // Unreadable now (permissions taken away): the write that follows tells its own
        // failure, if it fails.
        return TDiskChange::None;
    }
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return TDiskChange::None;
    if (!m_stamp.Exists || !S_ISREG(st.st_mode) || qint64(st.st_size) != m_stamp.Size)
        return TDiskChange::Changed;
    TDiskStamp now = StampOf(st, m_stamp.Hash);
    // A change within the granularity of the last known write would not show in the times:
    // then, and whenever anything but the size differs, the bytes tell.
    const bool recent = m_stamp.TakenAt - m_stamp.Modified < timeGranularityNs(fd, st);
    if (sameFile(now, m_stamp) && !recent)
        return TDiskChange::None;
    if (!hashOfFile(fd, now.Hash) || now.Hash != m_stamp.Hash)
        return TDiskChange::Changed;
    m_stamp = now; // the same bytes (a sync tool put them back): known right as of now
    return TDiskChange::None;
}

void TBigIniFile::AcceptDiskChange() {
    struct stat st {};
    const QByteArray path = QFile::encodeName(m_fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    quint64 hash = 0;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && hashOfFile(fd, hash))
        m_stamp = StampOf(st, hash);
    else {
        m_stamp = TDiskStamp{}; // nothing there: the next UpdateFile puts the whole file back
        MarkModified();
    }
    if (fd >= 0)
        ::close(fd);
}

void TBigIniFile::Reload() {
    if (m_fileName.isEmpty())
        return;
    // The file is read through a fresh engine first: a file that cannot be read leaves this
    // content as it was.
    TBigIniFile fresh(m_fileName);
    Reload(fresh);
}

void TBigIniFile::Reload(TBigIniFile& fresh) {
    SwapContent(fresh);
    m_stamp = fresh.m_stamp;
    m_loadedClosed = fresh.m_loadedClosed;
    m_modified = fresh.m_modified; // changes made to it before it came over still wait
    m_writeFailed = false;
    fresh.m_modified = false;
}
