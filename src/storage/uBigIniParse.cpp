// Loading a file into the INI engine: the bytes read into one block, then split into
// sections and line records in one pass that looks at 64 bytes at a time.

#include "storage/IniLines.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The line breaks (CR, LF) and equals signs among 64 bytes, one bit a byte.
struct TMasks {
    quint64 Breaks;
    quint64 Equals;
};

TMasks masksOf(const char* p) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i eq = _mm_set1_epi8('=');
    TMasks m{0, 0};
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const quint32 breaks =
            quint32(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        const quint32 equals = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, eq)));
        m.Breaks |= quint64(breaks) << (16 * k);
        m.Equals |= quint64(equals) << (16 * k);
    }
    return m;
#else
    TMasks m{0, 0};
    for (int i = 0; i < 64; ++i) {
        m.Breaks |= quint64(p[i] == '\r' || p[i] == '\n') << i;
        m.Equals |= quint64(p[i] == '=') << i;
    }
    return m;
#endif
}

// Bits from..to-1 (0 <= from <= to <= 63).
constexpr quint64 bitsBetween(int from, int to) {
    return ((quint64(1) << to) - 1) & ~((quint64(1) << from) - 1);
}

// The whole of a regular file, and its status. A file that is not there reads as empty
// (missing is then set). Only a regular file is a document: the open does not block, so a
// FIFO or a device named by mistake is refused instead of hanging the program. The block
// holds a line feed and spare bytes after the file's bytes.
TByteBlock readRegularFile(const QString& path, struct stat& st, bool& missing, qsizetype& size) {
    missing = false;
    size = 0;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) { // no file yet (a link to no file included): empty content
            missing = true;
            return {};
        }
        throw EInOutError(QStringLiteral("Cannot open \"%1\": %2").arg(path, SystemReason(errno)));
    }
    const auto fail = [&](const QString& what) {
        const int error = errno;
        ::close(fd);
        throw EInOutError(what.arg(path, SystemReason(error)));
    };
    if (::fstat(fd, &st) != 0)
        fail(QStringLiteral("Cannot open \"%1\": %2"));
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EInOutError(QStringLiteral("\u201C%1\u201D is not a regular file").arg(path));
    }
    // Read straight into the block; a file that grows meanwhile gets a larger one.
    constexpr qsizetype after = 1 + TIniStore::Spare;
    TByteBlock data(qsizetype(st.st_size) + 1 + after);
    for (;;) {
        if (size + after >= data.capacity())
            data.Grow(data.capacity() * 2);
        const ssize_t got = ::read(fd, data.data() + size, size_t(data.capacity() - size - after));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("Cannot read \"%1\": %2"));
        }
        if (got == 0)
            break;
        size += got;
    }
    ::close(fd);
    return data;
}

} // namespace

void TBigIniFile::LoadFromFile(const QString& path) {
    ForgetPlaces();
    struct stat st {};
    bool missing = false;
    qsizetype size = 0;
    TByteBlock data = readRegularFile(path, st, missing, size);
    if (path == m_fileName) { // the own file, not one merged into it
        auto hash = std::make_unique<TContentHash>();
        hash->Add(data.data(), size);
        m_stamp = missing ? TDiskStamp{} : StampOf(st, hash->Result());
        m_stamp.TakenAt = ClockNowNs();
    }
    if (path == m_fileName) {
        // The last section's empty line: CR LF CR LF as written here, or LF LF, or CR CR.
        const char* end = data.data() + size;
        const auto closedBy = [&](const char* tail) {
            const qsizetype n = qsizetype(std::strlen(tail));
            return size >= n && std::memcmp(end - n, tail, size_t(n)) == 0;
        };
        m_loadedClosed = !missing && (closedBy("\r\n\r\n") || closedBy("\n\n") || closedBy("\r\r"));
    }
    if (missing)
        return;
    RemoveStaleSaves(path);
    if (m_store.Empty()) {
        data.Trim(size + 1 + TIniStore::Spare);
        m_store.SetBase(std::move(data), size);
        Parse(m_store.At(0), size, 0);
        // The arrays grew by doubling: what they did not fill goes back.
        m_compact.Trim();
        m_sections.Trim();
    } else {
        // A file merged into loaded content joins the arena.
        const quint64 address = m_store.Append(QByteArrayView(data.data(), size));
        data = TByteBlock();
        Parse(m_store.At(address), size, address);
    }
}

// A line ends at CR, LF or CR LF; since empty lines are dropped, every run of bytes between
// two line-break characters is a line. A section is pristine when its bytes are exactly what
// writing it back gives.
void TBigIniFile::Parse(const char* data, qsizetype size, quint64 address) {
    qsizetype current = -1;
    bool pristine = false;
    qsizetype expect = 0; // where the next line starts when the section is pristine
    std::vector<quint64> pending;
    pending.reserve(64);
    bool anyLine = false;
    bool anySection = false;
    qsizetype header = 0; // where the open section's header starts
    const auto close = [&](qsizetype at) {
        if (current >= 0) {
            const bool exact =
                pristine && expect + 2 == at && data[expect] == '\r' && data[expect + 1] == '\n';
            CloseSection(current, pending.data(), qsizetype(pending.size()),
                         exact ? at - header : 0);
        }
        pending.clear();
    };
    const auto line = [&](qsizetype start, qsizetype end, qsizetype equals) {
        const qsizetype n = end - start;
        const char* p = data + start;
        if (n == 0 || (n == 1 && *p == '\x1A'))
            return; // empty lines, and Ctrl-Z alone, count as nothing
        const bool crlf = end + 1 < size && data[end] == '\r' && data[end + 1] == '\n';
        if (n >= 2 && p[0] == '[' && p[n - 1] == ']') {
            anySection = true;
            close(start);
            const QByteArrayView name(p + 1, n - 2);
            // Of sections with the same name only the first keeps its place and its lines;
            // the lines of a later one are dropped.
            current = m_sections.Find(name) >= 0 ? -1 : m_sections.Add(address + start + 1, n - 2);
            pristine = crlf;
            expect = end + 2;
            header = start;
            return;
        }
        anyLine = true;
        if (current < 0)
            return;
        const qsizetype nameSize = equals >= 0 ? equals - start : -1;
        pending.push_back(
            IniRecord::Wide(address + quint64(start), IniRecord::WideName(p, nameSize)));
        if (start == expect && crlf)
            expect = end + 2;
        else
            pristine = false;
    };

    qsizetype lineStart = 0;
    qsizetype equals = -1; // the first "=" of the line being read
    for (qsizetype base = 0; base < size; base += 64) {
        TMasks masks;
        if (size - base >= 64) {
            masks = masksOf(data + base);
        } else {
            char tail[64] = {};
            std::memcpy(tail, data + base, size_t(size - base));
            masks = masksOf(tail);
        }
        quint64 breaks = masks.Breaks;
        int from = 0;
        while (breaks) {
            const int at = qCountTrailingZeroBits(breaks);
            if (equals < 0) {
                const quint64 found = masks.Equals & bitsBetween(from, at);
                if (found)
                    equals = base + qCountTrailingZeroBits(found);
            }
            line(lineStart, base + at, equals);
            lineStart = base + at + 1;
            equals = -1;
            from = at + 1;
            breaks &= breaks - 1;
        }
        if (equals < 0 && from < 64) {
            const quint64 found = masks.Equals >> from << from;
            if (found)
                equals = base + qCountTrailingZeroBits(found);
        }
    }
    if (lineStart < size)
        line(lineStart, size, equals);
    close(size);
    m_foreign = anyLine && !anySection;
}

// The lines of a section read from a file: compact records when they all lie within reach
// of its name, wide ones otherwise.
void TBigIniFile::CloseSection(qsizetype section, const quint64* pending, qsizetype n,
                               qsizetype pristineSize) {
    TIniSection& s = m_sections[section];
    const quint64 name = s.NameAddress();
    if (n > 0 && IniRecord::WideAddress(pending[n - 1]) - name < quint64(IniRecord::CompactReach)) {
        s.First = quint32(m_compact.size());
        quint32* out = m_compact.Extend(n);
        for (qsizetype i = 0; i < n; ++i)
            out[i] = IniRecord::Compact(quint32(IniRecord::WideAddress(pending[i]) - name),
                                        IniRecord::WideNameBits(pending[i]));
        // Kept when it fits (a compact section is 64 KB and its last line); else counted anew.
        s.Capacity = pristineSize <= qsizetype(0xFFFFFFFF) ? quint32(pristineSize) : 0;
    } else {
        s.First = quint32(m_wide.size());
        s.Capacity = quint32(n);
        if (n > 0)
            std::memcpy(m_wide.Extend(n), pending, size_t(n) * sizeof(quint64));
        s.Set(TIniSection::Wide, true);
    }
    s.Count = quint32(n);
    s.Set(TIniSection::Pristine, pristineSize > 0 && n > 0);
}
