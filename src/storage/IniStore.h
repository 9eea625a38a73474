#pragma once

// The memory behind the INI engine: blocks of pages, arrays of plain records in them, the
// bytes the lines live in and the compact records that describe each line.
//
// What always holds, and what the engine's code relies on:
// - Bytes. A loaded file stays in one block as read (its "base"); every line written since
//   is appended to a second block (the "arena"). A line is addressed by 40 bits: below
//   TIniStore::ArenaBit (bit 39) in the base, from it on in the arena. Bytes are never
//   changed in place: a changed line is a new line in the arena, and the old bytes are dead.
//   Every line is followed by a CR or LF, and every block by Spare bytes, so a line's end
//   can be found by reading whole words ahead.
// - Blocks. Large blocks are mapped pages, 2 MB aligned and advised for huge pages; small
//   ones come from the heap. Pages that hold only dead bytes may be given back to the system
//   (Release): they read as zeros afterwards, and nothing addresses them any more.
// - Line records. A section's lines are a run of records in one of two arrays: compact
//   (32 bits, offset from the section's name, for a section as loaded and smaller than 64
//   KB) or wide (64 bits, a full address, for a section that changed). A section is one or
//   the other, never both; it turns wide when it is first written to (Widen).
// - Pristine sections. A section whose bytes in the base are exactly what a save writes for
//   it (header, lines, empty line, each ended by CR LF) is marked pristine and saved as one
//   run of bytes; any change to it clears the mark.
// - Compaction. When dead bytes outweigh live ones after a save, everything is laid out
//   anew in one fresh base as the file just written, and every section is pristine again.

#include <QByteArrayView>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

// Bytes in a block of their own. Large blocks are mapped pages, 2 MB aligned and advised for
// transparent huge pages, so that a large document is mapped in 2 MB pages rather than
// faulted in 4 KB at a time; growing one moves its pages, not its bytes, and capacity never
// touched costs no memory. Small blocks come from the heap.
class TByteBlock {
public:
    TByteBlock() = default;
    explicit TByteBlock(qsizetype capacity);
    ~TByteBlock();
    TByteBlock(TByteBlock&& other) noexcept;
    TByteBlock& operator=(TByteBlock&& other) noexcept;
    TByteBlock(const TByteBlock&) = delete;
    TByteBlock& operator=(const TByteBlock&) = delete;

    char* data() const { return m_data; }
    qsizetype capacity() const { return m_capacity; }
    // At least this capacity, the bytes kept; the block may move.
    void Grow(qsizetype capacity);
    // Gives the pages past the first `keep` bytes back to the system.
    void Trim(qsizetype keep);
    // Gives the whole pages within [from, to) back to the system; they read as zeros after.
    // Returns how many bytes that was.
    qsizetype Release(qsizetype from, qsizetype to);

private:
    void Release() noexcept;

    char* m_data = nullptr;
    qsizetype m_capacity = 0;
    bool m_mapped = false;
};

// A growing array of plain records in a TByteBlock.
template <typename T> class TPagedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    T* data() const { return reinterpret_cast<T*>(m_block.data()); }
    qsizetype size() const { return m_size; }
    T& operator[](qsizetype i) const { return data()[i]; }
    T* begin() const { return data(); }
    T* end() const { return data() + m_size; }
    void clear() {
        m_block = TByteBlock();
        m_size = 0;
    }
    void Reserve(qsizetype n) {
        if (n * qsizetype(sizeof(T)) > m_block.capacity())
            m_block.Grow(n * qsizetype(sizeof(T)));
    }
    // Room for n more records; returns where they go. The caller fills them.
    T* Extend(qsizetype n) {
        if ((m_size + n) * qsizetype(sizeof(T)) > m_block.capacity())
            Reserve(std::max<qsizetype>(m_size + n, std::max<qsizetype>(m_size * 2, 256)));
        T* at = data() + m_size;
        m_size += n;
        return at;
    }
    void push_back(const T& value) { *Extend(1) = value; }
    void Shrink(qsizetype n) { m_size = std::min(n, m_size); }
    void Trim() { m_block.Trim(m_size * qsizetype(sizeof(T))); }
    void Swap(TPagedArray& other) noexcept {
        std::swap(m_block, other.m_block);
        std::swap(m_size, other.m_size);
    }

private:
    TByteBlock m_block;
    qsizetype m_size = 0;
};

// Where a line's or a name's bytes are: addresses of 40 bits, the loaded file's bytes below
// ArenaBit, bytes written since (and files merged in) from ArenaBit on. Every line is followed
// by a CR or LF, and every block by a few bytes to spare, so a line's end is found by reading
// ahead in words.
class TIniStore {
public:
    static constexpr quint64 ArenaBit = quint64(1) << 39;
    static constexpr quint64 AddressMask = (quint64(1) << 40) - 1;
    static constexpr qsizetype Spare = 16;

    const char* At(quint64 address) const {
        return (address & ArenaBit) ? m_arena.data() + (address & (ArenaBit - 1))
                                    : m_base.data() + address;
    }
    // The loaded file: its bytes, a line feed after them and spare bytes follow in the block.
    void SetBase(TByteBlock block, qsizetype size);
    qsizetype BaseSize() const { return m_baseSize; }
    bool Empty() const { return m_baseSize == 0 && m_arenaSize == 0; }
    // Appends bytes followed by a line feed; the address of the first. The arena may move.
    quint64 Append(QByteArrayView bytes);
    quint64 AppendLine(QByteArrayView key, QByteArrayView value);
    // Bytes held in memory, dead or alive.
    qsizetype Held() const { return m_baseSize + m_arenaSize; }
    // Gives the whole pages between the live ranges (address, size), sorted, back to the
    // system; returns how many bytes that was.
    qsizetype ReleaseDead(const std::vector<std::pair<quint64, qsizetype>>& live);
    void Clear();
    void Swap(TIniStore& other) noexcept;

private:
    char* Room(qsizetype n);

    TByteBlock m_base;
    qsizetype m_baseSize = 0;
    TByteBlock m_arena;
    qsizetype m_arenaSize = 0;
};

// The first CR or LF at or after p (one always follows).
inline const char* IniLineEnd(const char* p) {
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    for (;; p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        word = qFromLittleEndian(word);
        const quint64 cr = word ^ (ones * '\r');
        const quint64 lf = word ^ (ones * '\n');
        const quint64 found = ((cr - ones) & ~cr & highs) | ((lf - ones) & ~lf & highs);
        if (found)
            return p + (qCountTrailingZeroBits(found) >> 3);
    }
}

// What a line record keeps of a line's name (the bytes before its first "="): a length code
// and a fingerprint, so that a key lookup reads the bytes of hardly any line but the one it
// looks for.
//   wide record (64 bits):    address 40 | length code 12 | fingerprint 12
//   compact record (32 bits): offset from the section's name 16 | length code 8 | fingerprint 8
// A length code holds the length, or Long (find the "="), or None (the line has no "=").
namespace IniRecord {
constexpr quint32 WideLong = 0xFFE, WideNone = 0xFFF;
constexpr quint32 CompactLong = 0xFE, CompactNone = 0xFF;
constexpr qsizetype CompactReach = 0x10000;

constexpr char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

inline quint32 Fingerprint(const char* name, qsizetype n) {
    if (n <= 0)
        return 0;
    const quint32 mix = quint32(quint8(Lower(name[0]))) | quint32(quint8(Lower(name[n - 1]))) << 8 |
                        quint32(quint8(Lower(name[(n - 1) / 2]))) << 16;
    return (mix * 0x9E3779B1u) >> 20;
}

// The 24 name bits of a wide record for a name of n bytes (n < 0: no name).
inline quint32 WideName(const char* name, qsizetype n) {
    if (n < 0)
        return WideNone;
    return quint32(std::min<qsizetype>(n, WideLong)) | Fingerprint(name, n) << 12;
}
inline quint64 Wide(quint64 address, quint32 nameBits) {
    return address | quint64(nameBits) << 40;
}
inline quint64 WideAddress(quint64 record) {
    return record & TIniStore::AddressMask;
}
inline quint32 WideNameBits(quint64 record) {
    return quint32(record >> 40);
}
// The 16 name bits of a compact record, from the name bits of a wide one.
inline quint32 CompactName(quint32 wideBits) {
    const quint32 length = wideBits & 0xFFF;
    const quint32 code = length == WideNone ? CompactNone : std::min(length, CompactLong);
    return code | ((wideBits >> 12) & 0xFF) << 8;
}
inline quint32 Compact(quint32 offset, quint32 wideBits) {
    return offset | CompactName(wideBits) << 16;
}
} // namespace IniRecord
