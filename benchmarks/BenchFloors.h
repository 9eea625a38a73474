#pragma once

// The machine's floors the benchmarks measure against, in the same run: F reads a whole file
// into a huge-page buffer and notes where each line starts; W writes a file's bytes and
// flushes them to disk.

#include "BenchSupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// A buffer of bytes in memory advised for transparent huge pages, 2 MB aligned: the kernel
// then maps it in 2 MB pages instead of faulting in 4 KB at a time.
struct THugeBuffer {
    explicit THugeBuffer(size_t bytes) : Size(bytes) {
        const size_t huge = size_t(2) << 20;
        const size_t rounded = (std::max<size_t>(bytes, 1) + huge - 1) / huge * huge;
        Data = static_cast<char*>(std::aligned_alloc(huge, rounded));
        if (!Data)
            qFatal("out of memory");
        ::madvise(Data, rounded, MADV_HUGEPAGE);
    }
    ~THugeBuffer() { std::free(Data); }
    THugeBuffer(const THugeBuffer&) = delete;
    THugeBuffer& operator=(const THugeBuffer&) = delete;
    char* Data;
    size_t Size;
};

// F: read the whole file into one huge-page buffer and note where every line starts in a
// pre-sized array of 32-bit offsets, itself huge-page advised. Returns the lines.
inline qsizetype ReadAndIndex(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        qFatal("cannot read %s", qPrintable(path));
    THugeBuffer data(size_t(st.st_size));
    size_t done = 0;
    while (done < data.Size) {
        const ssize_t got = ::read(fd, data.Data + done, data.Size - done);
        if (got <= 0)
            break;
        done += size_t(got);
    }
    ::close(fd);
    // At most one line per two bytes (a character and its line feed).
    THugeBuffer starts((done / 2 + 1) * sizeof(quint32));
    auto* index = reinterpret_cast<quint32*>(starts.Data);
    qsizetype lines = 0;
    const char* p = data.Data;
    const char* end = p + done;
    while (p < end) {
        index[lines++] = quint32(p - data.Data);
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        p = nl ? nl + 1 : end;
    }
    return lines;
}

// W: write the bytes and flush them to disk.
inline void WriteAndSync(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush() || ::fsync(out.handle()) != 0)
        qFatal("cannot write %s", qPrintable(path));
}

// Both floors of one file, best of three each; the copy W writes is removed again.
struct TFloors {
    double F = 0;
    double W = 0;
    explicit TFloors(const QString& path) {
        F = BestOf(3, [&] { (void)ReadAndIndex(path); });
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        const QByteArray bytes = in.readAll();
        const QString copy = path + QStringLiteral(".floor");
        W = BestOf(3, [&] { WriteAndSync(copy, bytes); });
        QFile::remove(copy);
    }
};
