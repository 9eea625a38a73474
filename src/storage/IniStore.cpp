// The memory behind the INI engine: page blocks and the store of line bytes.

#include "storage/IniStore.h"
#include "storage/PageAllocator.h"

#include <QVarLengthArray>

#include <cstdlib>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t HugePage = size_t(2) << 20;
// Below this a block comes from the heap.
constexpr qsizetype MappedFrom = 256 * 1024;

// Rounds up to whole pages: with 4096-byte pages 5000 becomes 8192, and 4096 stays.
size_t pageRounded(size_t bytes) {
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// Fresh pages for `bytes` (page rounded), 2 MB aligned and advised for huge pages when at
// least that large. Pages never touched are not backed by memory.
char* mapPages(size_t bytes) {
    // The system aligns a mapping only to its own page size, so 2 MB more are asked for; an
    // aligned start then lies somewhere inside, and the excess on both sides is unmapped.
    const size_t slack = bytes >= HugePage ? HugePage : 0;
    void* raw = ::mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char* start = static_cast<char*>(raw);
    if (slack == 0)
        return start;
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<quintptr>(start) + HugePage - 1) &
                                            ~quintptr(HugePage - 1));
    if (aligned > start)
        ::munmap(start, size_t(aligned - start));
    // What remains of the slack behind the block. If the mapping starts at 3 MB, the aligned start
    // is 4 MB: 1 MB goes in front and 1 MB here.
    const size_t tail = size_t(start + bytes + slack - (aligned + bytes));
    if (tail > 0)
        ::munmap(aligned + bytes, tail);
    ::madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

size_t largePagesSize(size_t bytes) {
    return (bytes + HugePage - 1) / HugePage * HugePage;
}

} // namespace

char* MapLargePages(size_t bytes) {
    return mapPages(largePagesSize(bytes));
}

void UnmapLargePages(char* data, size_t bytes) {
    ::munmap(data, largePagesSize(bytes));
}

TByteBlock::TByteBlock(qsizetype capacity) {
    Grow(capacity);
}

TByteBlock::~TByteBlock() {
    Release();
}

void TByteBlock::Release() noexcept {
    if (m_mapped)
        ::munmap(m_data, size_t(m_capacity));
    else
        std::free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_mapped = false;
}

TByteBlock::TByteBlock(TByteBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_mapped(std::exchange(other.m_mapped, false)) {}

// The block's own memory is released before the other's is taken over, so without the self check
// an assignment to itself would lose the bytes. The source is left empty and its destructor has
// nothing to free.
TByteBlock& TByteBlock::operator=(TByteBlock&& other) noexcept {
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void TByteBlock::Grow(qsizetype capacity) {
    if (capacity <= m_capacity)
        return;
    if (capacity < MappedFrom) {
        void* grown = std::realloc(m_data, size_t(capacity));
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<char*>(grown);
        m_capacity = capacity;
        return;
    }
    // Whole 2 MB pages: a block that grows a little at a time (the arena) faults in huge pages
    // too.
    const size_t bytes = largePagesSize(size_t(capacity));
    char* fresh = mapPages(bytes);
    if (m_mapped) {
        // The old pages move into the start of the new block: no byte is copied.
        void* moved = ::mremap(m_data, size_t(m_capacity), size_t(m_capacity),
                               MREMAP_MAYMOVE | MREMAP_FIXED, fresh);
        if (moved == MAP_FAILED) {
            ::munmap(fresh, bytes);
            throw std::bad_alloc();
        }
    } else if (m_data) {
        std::memcpy(fresh, m_data, size_t(m_capacity));
        std::free(m_data);
    }
    m_data = fresh;
    m_capacity = qsizetype(bytes);
    m_mapped = true;
}

void TByteBlock::Trim(qsizetype keep) {
    if (!m_mapped)
        return;
    // At least one page is kept even for keep = 0, so data() still points at mapped memory.
    const size_t kept = pageRounded(size_t(std::max<qsizetype>(keep, 1)));
    if (kept < size_t(m_capacity)) {
        ::munmap(m_data + kept, size_t(m_capacity) - kept);
        m_capacity = qsizetype(kept);
    }
}

// Rounds inward, so that a page shared with bytes outside the range stays. With 4096-byte pages,
// 5000 to 20000 gives up 8192 to 16384. The address range remains mapped and the capacity is
// unchanged; a heap block gives back nothing.
qsizetype TByteBlock::Release(qsizetype from, qsizetype to) {
    static const qsizetype page = qsizetype(::sysconf(_SC_PAGESIZE));
    if (!m_mapped)
        return 0;
    const qsizetype first = (from + page - 1) / page * page;
    const qsizetype last = std::min(to, m_capacity) / page * page;
    if (last <= first)
        return 0;
    ::madvise(m_data + first, size_t(last - first), MADV_DONTNEED);
    return last - first;
}

// ---------------------------------------------------------------------------------------
// TIniStore

qsizetype TIniStore::ReleaseDead(const std::vector<std::pair<quint64, qsizetype>>& live) {
    // Counts the whole pages in the gaps, including those an earlier call has already given up,
    // since no record of them is kept.
    qsizetype released = 0;
    quint64 baseAt = 0;  // the end of the last live range in the base
    quint64 arenaAt = 0; // the same in the arena
    // Handles the dead bytes between the last live end and the given address, in whichever block
    // the address names. Live ranges at 0 (100 bytes) and 20000 leave a gap from 100 to 20000, of
    // which 4096 to 16384 is released with 4096-byte pages.
    const auto gap = [&](quint64 address) {
        if (address & ArenaBit) {
            const quint64 offset = address & (ArenaBit - 1);
            if (offset > arenaAt)
                released += m_arena.Release(qsizetype(arenaAt), qsizetype(offset));
        } else if (address > baseAt) {
            released += m_base.Release(qsizetype(baseAt), qsizetype(address));
        }
    };
    for (const auto& [address, size] : live) {
        gap(address);
        const quint64 end = (address & (ArenaBit - 1)) + quint64(size);
        quint64& at = (address & ArenaBit) ? arenaAt : baseAt;
        // The maximum keeps a range nested in an earlier one from moving the end back, which would
        // release live bytes.
        at = std::max(at, end);
    }
    gap(quint64(m_baseSize)); // the page of the line feed after the base stays
    // The used end of each block acts as one more live address, so dead bytes after the last live
    // range are covered too.
    gap(ArenaBit | quint64(m_arenaSize));
    return released;
}

void TIniStore::SetBase(TByteBlock block, qsizetype size) {
    m_base = std::move(block);
    m_baseSize = size;
    // Ends a last line that has no break of its own. The block must come with room beyond size, as
    // nothing here grows it.
    m_base.data()[size] = '\n';
}

// Makes room for n bytes, their line feed and the spare bytes, but leaves m_arenaSize for Append
// to advance. Doubling keeps repeated appends from growing the block each time: from 64 KB it goes
// to 128 KB, then 256 KB.
char* TIniStore::Room(qsizetype n) {
    const qsizetype needed = m_arenaSize + n + 1 + Spare;
    if (needed > m_arena.capacity())
        m_arena.Grow(std::max<qsizetype>({needed, m_arena.capacity() * 2, 64 * 1024}));
    return m_arena.data() + m_arenaSize;
}

quint64 TIniStore::Append(QByteArrayView bytes) {
    // Bytes from the arena itself are copied out first: growing may move it.
    const char* arena = m_arena.data();
    if (!bytes.isEmpty() && bytes.data() >= arena && bytes.data() < arena + m_arenaSize) {
        // The copy lies outside the arena, so the second call goes straight to the append.
        const QByteArray copy = bytes.toByteArray();
        return Append(copy);
    }
    char* at = Room(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(at, bytes.data(), size_t(bytes.size()));
    at[bytes.size()] = '\n';
    // The address is an offset, not a pointer, and so outlives a move of the arena. A first line
    // of 5 bytes gets offset 0 and the next one 6, after the line feed.
    const quint64 address = ArenaBit | quint64(m_arenaSize);
    m_arenaSize += bytes.size() + 1;
    return address;
}

quint64 TIniStore::AppendLine(QByteArrayView key, QByteArrayView value) {
    // Bytes from the arena itself are copied out first (by Append): growing may move it.
    const char* arena = m_arena.data();
    const auto inArena = [&](QByteArrayView bytes) {
        return !bytes.isEmpty() && bytes.data() >= arena && bytes.data() < arena + m_arenaSize;
    };
    if (inArena(key) || inArena(value)) {
        QVarLengthArray<char, 512> line;
        line.append(key.data(), key.size());
        line.append('=');
        line.append(value.data(), value.size());
        return Append(QByteArrayView(line.constData(), line.size()));
    }
    const qsizetype size = key.size() + 1 + value.size();
    char* at = Room(size);
    if (!key.isEmpty())
        std::memcpy(at, key.data(), size_t(key.size()));
    at[key.size()] = '=';
    if (!value.isEmpty())
        std::memcpy(at + key.size() + 1, value.data(), size_t(value.size()));
    at[size] = '\n';
    const quint64 address = ArenaBit | quint64(m_arenaSize);
    m_arenaSize += size + 1;
    return address;
}

// Assigning empty blocks frees the old memory. Addresses handed out earlier become invalid, and
// the next append starts at arena offset 0 again.
void TIniStore::Clear() {
    m_base = TByteBlock();
    m_baseSize = 0;
    m_arena = TByteBlock();
    m_arenaSize = 0;
}

// Exchanges the blocks without copying their bytes. Addresses carry no mark of their store, so
// records must change sides together with it.
void TIniStore::Swap(TIniStore& other) noexcept {
    std::swap(m_base, other.m_base);
    std::swap(m_baseSize, other.m_baseSize);
    std::swap(m_arena, other.m_arena);
    std::swap(m_arenaSize, other.m_arenaSize);
}
