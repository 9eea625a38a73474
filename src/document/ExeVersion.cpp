/*
 * Digs the four-part version number out of a Windows executable without running it.
 * ExeFileVersionOf maps the file and hands its bytes to ExeFileVersion, which walks from the DOS
 * header to the PE header, the section table, the three-level resource tree and finally the
 * version block. Addresses inside the image are not file positions, so fileOffset translates them
 * through the section table. Multi-byte values are read through TReader, and a read that comes
 * back empty ends the walk with NoVersion.
 */
#include "document/ExeVersion.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

const QString NoVersion = QStringLiteral("0.0.0.0");

// Little-endian reads that fail instead of leaving the bytes.
class TReader {
public:
    explicit TReader(QByteArrayView bytes) : m_bytes(bytes) {}
    std::optional<quint32> U32(quint64 at) const {
        // Subtracting from the size, rather than adding to at, cannot wrap. With 10 bytes, at 6
        // leaves 4 and is read; at 7 leaves 3 and gives nothing.
        if (at > quint64(m_bytes.size()) || quint64(m_bytes.size()) - at < 4)
            return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.data() + at);
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    std::optional<quint16> U16(quint64 at) const {
        if (at > quint64(m_bytes.size()) || quint64(m_bytes.size()) - at < 2)
            return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.data() + at);
        return quint16(p[0] | p[1] << 8);
    }
    quint64 Size() const { return quint64(m_bytes.size()); }

private:
    QByteArrayView m_bytes;
};

// The file offset of a relative virtual address, through the section that holds it.
std::optional<quint64> fileOffset(const TReader& r, quint64 sections, quint16 count, quint32 rva) {
    for (quint16 i = 0; i < count; ++i) {
        const quint64 at = sections + quint64(i) * 40;
        const auto virtualSize = r.U32(at + 8), address = r.U32(at + 12), rawSize = r.U32(at + 16),
                   rawOffset = r.U32(at + 20);
        if (!virtualSize || !address || !rawSize || !rawOffset)
            return std::nullopt;
        // The size in memory and the size in the file may differ, so the larger one decides
        // whether the section holds rva. With address 0x2000, raw offset 0x800 and raw size 0x200,
        // rva 0x2010 gives 0x810, while 0x2300 has no bytes in the file.
        const quint64 extent = std::max(*virtualSize, *rawSize);
        if (rva >= *address && quint64(rva) - *address < extent) {
            const quint64 delta = quint64(rva) - *address;
            if (delta >= *rawSize)
                return std::nullopt; // not stored in the file
            return quint64(*rawOffset) + delta;
        }
    }
    return std::nullopt;
}

// One level of the resource tree: the entry with this id (any entry when id is negative).
std::optional<quint32> directoryEntry(const TReader& r, quint64 directory, qint64 id) {
    // The last two fields of the 16-byte directory header count the named and the numbered
    // entries; the 8-byte entries follow directly.
    const auto named = r.U16(directory + 12), ids = r.U16(directory + 14);
    if (!named || !ids)
        return std::nullopt;
    const quint32 count = quint32(*named) + *ids;
    for (quint32 i = 0; i < count; ++i) {
        const quint64 at = directory + 16 + quint64(i) * 8;
        const auto name = r.U32(at), target = r.U32(at + 4);
        if (!name || !target)
            return std::nullopt;
        // The high bit marks an entry identified by a string, which a search by number must pass
        // over. A negative id takes the first entry.
        if (id < 0 || (!(*name & 0x80000000u) && *name == quint32(id)))
            return *target;
    }
    return std::nullopt;
}

QString versionText(quint32 ms, quint32 ls) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ms >> 16)
        .arg(ms & 0xFFFF)
        .arg(ls >> 16)
        .arg(ls & 0xFFFF);
}

} // namespace

QString ExeFileVersion(QByteArrayView bytes) {
    const TReader r(bytes);
    if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z')
        return NoVersion;
    const auto pe = r.U32(0x3C);
    // An empty optional never equals a value, so a PE header offset beyond the end fails here just
    // like a wrong signature.
    if (!pe || r.U32(*pe) != quint32(0x00004550)) // "PE\0\0"
        return NoVersion;
    const auto sectionCount = r.U16(*pe + 6);
    const auto optionalSize = r.U16(*pe + 20);
    const quint64 optional = quint64(*pe) + 24;
    const auto magic = r.U16(optional);
    if (!sectionCount || !optionalSize || !magic)
        return NoVersion;
    // The data directories start at 112 in a 64-bit optional header and at 96 in a 32-bit one. Any
    // other magic adds 0, which the next check turns down.
    const quint64 directories = optional + (*magic == 0x20B ? 112 : *magic == 0x10B ? 96 : 0);
    if (directories == optional)
        return NoVersion;
    const auto directoryCount = r.U32(directories - 4);
    // Resources are the third 8-byte directory, bytes 16 to 24, so three entries must be declared
    // and must fit in the optional header.
    if (!directoryCount || *directoryCount < 3 || directories + 24 > optional + *optionalSize)
        return NoVersion;
    const auto resourceRva = r.U32(directories + 16);
    if (!resourceRva || *resourceRva == 0)
        return NoVersion;
    const quint64 sections = optional + *optionalSize;
    const auto root = fileOffset(r, sections, *sectionCount, *resourceRva);
    if (!root)
        return NoVersion;
    // Type 16 (version), then the first name, then the first language: each step must go
    // down to a subdirectory, and the last to a data entry.
    quint64 directory = *root;
    for (int level = 0; level < 3; ++level) {
        const auto entry = directoryEntry(r, directory, level == 0 ? 16 : -1);
        if (!entry)
            return NoVersion;
        const bool sub = *entry & 0x80000000u;
        if (sub != (level < 2))
            return NoVersion;
        // Offsets in the tree count from its root, not from the current directory. After the last
        // level this is the position of the data entry.
        directory = *root + (*entry & 0x7FFFFFFFu);
    }
    const auto dataRva = r.U32(directory), dataSize = r.U32(directory + 4);
    if (!dataRva || !dataSize)
        return NoVersion;
    // Unlike the tree's own offsets, the data entry holds an image address and needs translating
    // again.
    const auto data = fileOffset(r, sections, *sectionCount, *dataRva);
    if (!data)
        return NoVersion;
    // A declared size larger than the file is cut to the file's end. The search starts 40 bytes in
    // (38 rounded up to a multiple of 4) and needs a whole 52-byte block before this end.
    const quint64 end = std::min<quint64>(r.Size(), *data + *dataSize);
    // VS_VERSIONINFO: length, value length, type, "VS_VERSION_INFO", padding to 32 bits,
    // then the fixed file info, which opens with its signature.
    for (quint64 at = *data + 38 + ((4 - (38 % 4)) % 4); at + 52 <= end; at += 4) {
        if (r.U32(at) == quint32(0xFEEF04BD)) {
            const auto ms = r.U32(at + 8), ls = r.U32(at + 12);
            if (ms && ls)
                return versionText(*ms, *ls);
        }
        if (at > *data + 64)
            break; // the block stands right after the key; no search through the rest
    }
    return NoVersion;
}

QString ExeFileVersionOf(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return QStringLiteral("1.0.0.0");
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return NoVersion;
    uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return NoVersion;
    // The view points into the mapping, so parsing has to finish before unmap; the returned text
    // has its own storage.
    const QString version =
        ExeFileVersion(QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()));
    file.unmap(mapped);
    return version;
}
