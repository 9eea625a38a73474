#pragma once

// What the INI engine remembers of a file on disk, to tell later whether anything but this
// program changed it: where it lives, its size and times, and a hash of its bytes.

#include <QtGlobal>

struct TDiskStamp {
    bool Exists = false;
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 Modified = 0; // nanoseconds since the epoch
    qint64 Changed = 0;  // the inode's change time, nanoseconds since the epoch
    quint64 Hash = 0;    // TContentHash of the bytes
    qint64 TakenAt = 0;  // the clock when this stamp was last known to be right
};

// A hash of a byte stream that does not depend on how the stream is cut into pieces: the
// bytes are hashed in blocks of a fixed size, each block's hash the seed of the next.
class TContentHash {
public:
    void Add(const char* data, qsizetype size);
    quint64 Result() const;

private:
    static constexpr qsizetype BlockSize = 64 * 1024;
    void AddBlock(const char* data, qsizetype size);

    quint64 m_state = 0x6A09E667F3BCC908ull;
    qint64 m_total = 0;
    qsizetype m_pending = 0;
    char m_block[BlockSize];
};

struct stat;
// The stamp of a file from its status and the hash of its bytes; TakenAt is now.
TDiskStamp StampOf(const struct stat& status, quint64 hash);
// The wall clock in nanoseconds since the epoch, the clock file times are kept in.
qint64 ClockNowNs();
