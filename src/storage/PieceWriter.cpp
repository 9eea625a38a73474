#include "storage/PieceWriter.h"

#include "storage/Parts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

TPieceWriter::TPieceWriter(int fd, qsizetype capacity, qsizetype& written, TContentHash& hash)
    : m_fd(fd), m_buffer(new char[size_t(std::max<qsizetype>(capacity, 1))]),
      m_capacity(std::max<qsizetype>(capacity, 1)), m_written(written), m_hash(hash) {
    m_pieces.reserve(MaxPieces);
}

void TPieceWriter::Run(const char* data, qsizetype n) {
    if (n <= 0)
        return;
    CloseSegment();
    if (m_pieces.size() >= MaxPieces)
        Flush();
    m_pieces.push_back({const_cast<char*>(data), size_t(n)});
    m_batch += n;
}

void TPieceWriter::Put(const char* data, qsizetype n) {
    if (n <= 0)
        return;
    if (m_used + n > m_capacity) {
        Flush();
        if (n > m_capacity) { // too large to gather: written from where it is, at once
            Run(data, n);
            Flush();
            return;
        }
    }
    std::memcpy(m_buffer.get() + m_used, data, size_t(n));
    m_used += n;
}

// The bytes gathered since the last piece become one (a batch may hold one piece more than a
// single writev takes: it is written in several).
void TPieceWriter::CloseSegment() {
    if (m_used == m_segment)
        return;
    m_pieces.push_back({m_buffer.get() + m_segment, size_t(m_used - m_segment)});
    m_batch += m_used - m_segment;
    m_segment = m_used;
}

void TPieceWriter::Flush() {
    CloseSegment();
    if (!m_pieces.empty()) {
        const auto hashAll = [this] {
            for (const iovec& piece : m_pieces)
                m_hash.Add(static_cast<const char*>(piece.iov_base), qsizetype(piece.iov_len));
        };
        const auto writeAll = [this] {
            std::vector<iovec> left = m_pieces; // the hash reads the pieces as given
            size_t first = 0;
            while (first < left.size()) {
                const ssize_t done = ::writev(m_fd, left.data() + first,
                                              int(std::min(left.size() - first, MaxPieces)));
                if (done < 0) {
                    if (errno == EINTR)
                        continue;
                    throw TWriteFailure{errno};
                }
                m_written += done;
                size_t rest = size_t(done);
                while (first < left.size() && rest >= left[first].iov_len)
                    rest -= left[first++].iov_len;
                if (rest > 0) {
                    left[first].iov_base = static_cast<char*>(left[first].iov_base) + rest;
                    left[first].iov_len -= rest;
                }
            }
        };
        // A large batch is hashed while the system copies it; the pieces stay as they are
        // until both are done.
        if (m_batch >= (qsizetype(1) << 20)) {
            RunJoinedParts(2, [&](int part) { part == 0 ? writeAll() : hashAll(); });
        } else {
            hashAll();
            writeAll();
        }
    }
    m_pieces.clear();
    m_batch = 0;
    m_used = 0;
    m_segment = 0;
}
