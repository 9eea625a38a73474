#pragma once

// Writes a file's bytes from pieces, in order, with writev: runs that lie in memory as they
// are to be written go out from where they are, short pieces are gathered in a buffer first.
// Each batch is hashed on a helper thread while the system writes it.

#include "storage/DiskStamp.h"

#include <QtGlobal>

#include <memory>
#include <vector>

#include <sys/uio.h>

// A write the system refused, with its error number.
struct TWriteFailure {
    int Error;
};

class TPieceWriter {
public:
    // capacity: the buffer's size; written counts the bytes written, hash takes them in order.
    TPieceWriter(int fd, qsizetype capacity, qsizetype& written, TContentHash& hash);
    TPieceWriter(const TPieceWriter&) = delete;
    TPieceWriter& operator=(const TPieceWriter&) = delete;

    // Bytes that stay where they are until the next Flush.
    void Run(const char* data, qsizetype n);
    // Bytes that are copied at once.
    void Put(const char* data, qsizetype n);
    // Writes and hashes everything given so far. Throws TWriteFailure.
    void Flush();

private:
    static constexpr size_t MaxPieces = IOV_MAX;
    void CloseSegment();

    int m_fd;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity;
    qsizetype m_used = 0;
    qsizetype m_segment = 0; // where the buffer's bytes not yet made a piece begin
    qsizetype m_batch = 0;   // the bytes of the pieces
    std::vector<iovec> m_pieces;
    qsizetype& m_written;
    TContentHash& m_hash;
};
