#include "viewer/SortKeys.h"

#include "storage/IniStore.h"
#include "storage/PageAllocator.h"
#include "storage/Parts.h"
#include "storage/uBigIni.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

// Each character below U+0800, the ones UTF-8 writes in one or two bytes, case-folded as a
// string folds it, in UTF-8.
struct TFolded {
    std::array<char, 7> Bytes{};
    quint8 Size = 0;
};

const std::array<TFolded, 0x800>& foldTable() {
    static const std::array<TFolded, 0x800> table = [] {
        std::array<TFolded, 0x800> made;
        for (char16_t c = 0; c < 0x800; ++c) {
            const QByteArray folded = QString(QChar(c)).toCaseFolded().toUtf8();
            TFolded& entry = made[c];
            entry.Size = quint8(std::min<qsizetype>(folded.size(), entry.Bytes.size()));
            std::copy_n(folded.data(), entry.Size, entry.Bytes.data());
        }
        return made;
    }();
    return table;
}

// Writes the folded text at `out` when it holds only characters of one or two UTF-8 bytes,
// each written as UTF-8 should be, and returns its end; nullptr otherwise. `out` has room for
// four bytes a byte of text (a two-byte character folds to at most seven).
char* writeShortFolded(QByteArrayView text, char* out) {
    const std::array<TFolded, 0x800>& table = foldTable();
    const qsizetype size = text.size();
    const char* bytes = text.data();
    for (qsizetype i = 0; i < size;) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80) {
            *out++ = lead >= 'A' && lead <= 'Z' ? char(lead - 'A' + 'a') : char(lead);
            ++i;
            continue;
        }
        if (lead < 0xC2 || lead > 0xDF || i + 1 >= size || (uchar(bytes[i + 1]) & 0xC0) != 0x80)
            return nullptr;
        const TFolded& folded = table[char32_t(lead & 0x1F) << 6 | (uchar(bytes[i + 1]) & 0x3F)];
        std::memcpy(out, folded.Bytes.data(), folded.Bytes.size());
        out += folded.Size;
        i += 2;
    }
    return out;
}

// The keys of one part of the texts, one after another in a block of bytes (or the
// collator's keys). A key is made from the whole text: texts that agree as far as a cell
// shows them still order by what follows.
class TKeys {
public:
    TKeys() {
        if (QLocale().language() != QLocale::C) {
            m_collator.emplace();
            m_collator->setCaseSensitivity(Qt::CaseInsensitive);
            m_collator->setNumericMode(false);
        }
    }

    void Reserve(size_t keys) {
        m_ends.reserve(keys);
        if (m_collator)
            m_collated.reserve(keys);
        else // a start; the block grows by moving its pages
            m_bytes.Grow(qsizetype(std::max<size_t>(keys * 32, size_t(2) << 20)));
    }

    void Add(QByteArrayView text) {
        if (m_collator) {
            m_collated.push_back(m_collator->sortKey(IniText(text).toCaseFolded()));
            m_ends.push_back(qsizetype(m_ends.size() + 1));
            return;
        }
        Room(text.size() * 4);
        if (char* end = writeShortFolded(text, m_bytes.data() + m_used)) {
            m_used = end - m_bytes.data();
        } else {
            const QByteArray folded = IniText(text).toCaseFolded().toUtf8();
            Room(folded.size());
            std::memcpy(m_bytes.data() + m_used, folded.data(), size_t(folded.size()));
            m_used += folded.size();
        }
        m_ends.push_back(m_used);
    }

    // Key i as an entry of the sort: its first PrefixBytes, zero-padded, as numbers (where
    // they differ they order the keys) and where the rest of it is.
    static constexpr qsizetype PrefixBytes = 24;
    struct TEntry {
        std::array<quint64, PrefixBytes / 8> Prefix{};
        const char* Rest = nullptr;
        quint32 RestSize = 0;
        quint32 Row = 0;
    };
    TEntry Entry(size_t i, quint32 row) const {
        TEntry entry;
        entry.Row = row;
        if (m_collator)
            return entry;
        const QByteArrayView key = Key(i);
        for (qsizetype k = 0; k < PrefixBytes; ++k)
            entry.Prefix[size_t(k / 8)] =
                entry.Prefix[size_t(k / 8)] << 8 | (k < key.size() ? uchar(key[k]) : 0u);
        if (key.size() > PrefixBytes) {
            entry.Rest = key.data() + PrefixBytes;
            entry.RestSize = quint32(key.size() - PrefixBytes);
        }
        return entry;
    }
    // Orders two entries of the C locale.
    static bool Less(const TEntry& a, const TEntry& b) {
        if (a.Prefix != b.Prefix)
            return a.Prefix < b.Prefix;
        const quint32 common = std::min(a.RestSize, b.RestSize);
        if (const int c = common == 0 ? 0 : std::memcmp(a.Rest, b.Rest, common))
            return c < 0;
        return a.RestSize < b.RestSize;
    }
    bool Collated() const { return m_collator.has_value(); }

    // <0, 0 or >0 as key i of a orders before, with or after key j of b.
    static int Compare(const TKeys& a, size_t i, const TKeys& b, size_t j) {
        if (a.m_collator)
            return a.m_collated[i].compare(b.m_collated[j]);
        const QByteArrayView x = a.Key(i);
        const QByteArrayView y = b.Key(j);
        const qsizetype common = std::min(x.size(), y.size());
        if (const int c = common == 0 ? 0 : std::memcmp(x.data(), y.data(), size_t(common)))
            return c;
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }

private:
    QByteArrayView Key(size_t i) const {
        const qsizetype start = i == 0 ? 0 : m_ends[i - 1];
        return QByteArrayView(m_bytes.data() + start, m_ends[i] - start);
    }
    void Room(qsizetype bytes) {
        if (m_used + bytes + 8 > m_bytes.capacity())
            m_bytes.Grow(std::max(m_used + bytes + 8, m_bytes.capacity() * 2));
    }

    std::optional<QCollator> m_collator;
    std::vector<QCollatorSortKey> m_collated;
    TByteBlock m_bytes;
    qsizetype m_used = 0;
    TPageVector<qsizetype> m_ends; // where each key ends (for the collator's: its number + 1)
};

using TEntry = TKeys::TEntry;

} // namespace

// Sample sort: the parts key their texts; splitters taken from a sample of the keys cut the
// texts into buckets, one a part, whose keys all order before the next bucket's (equal keys
// always share a bucket); each bucket is sorted and ranked on its own, and a bucket's ranks
// follow the distinct keys of the buckets before it.
std::vector<quint32> SortRanks(size_t n, const std::function<QByteArrayView(size_t)>& text) {
    const int parts = PartsFor(n, 8192);
    std::array<TKeys, MaxParts> keys;
    std::array<TPageVector<TEntry>, MaxParts> entries;
    std::array<size_t, MaxParts + 1> start{};
    RunInParts(n, parts, [&](int part, size_t from, size_t to) {
        start[size_t(part)] = from;
        TKeys& made = keys[size_t(part)];
        made.Reserve(to - from);
        for (size_t i = from; i < to; ++i)
            made.Add(text(i));
        TPageVector<TEntry>& mine = entries[size_t(part)];
        mine.reserve(to - from);
        for (size_t i = from; i < to; ++i)
            mine.push_back(made.Entry(i - from, quint32(i)));
    });
    // A row's part, for the collator's keys.
    const auto partOf = [&](quint32 row) {
        return size_t(std::upper_bound(start.begin() + 1, start.begin() + parts, size_t(row)) -
                      start.begin() - 1);
    };
    const bool collated = keys[0].Collated();
    const auto less = [&](const TEntry& a, const TEntry& b) {
        if (!collated)
            return TKeys::Less(a, b);
        const size_t partA = partOf(a.Row);
        const size_t partB = partOf(b.Row);
        return TKeys::Compare(keys[partA], a.Row - start[partA], keys[partB],
                              b.Row - start[partB]) < 0;
    };

    // Splitters from an even sample of every part.
    std::vector<TEntry> sample;
    constexpr size_t SamplePerPart = 128;
    for (int part = 0; part < parts; ++part) {
        const TPageVector<TEntry>& mine = entries[size_t(part)];
        for (size_t k = 0; k < SamplePerPart && !mine.empty(); ++k)
            sample.push_back(mine[k * mine.size() / SamplePerPart]);
    }
    std::sort(sample.begin(), sample.end(), less);
    std::vector<TEntry> splitters;
    for (int bucket = 1; bucket < parts; ++bucket)
        splitters.push_back(sample[size_t(bucket) * sample.size() / size_t(parts)]);
    // Each part's entries by bucket: the number of splitters at or before an entry.
    std::array<std::array<TPageVector<TEntry>, MaxParts>, MaxParts> byBucket;
    RunInParts(size_t(parts), parts, [&](int part, size_t, size_t) {
        for (TPageVector<TEntry>& bucket : byBucket[size_t(part)])
            bucket.reserve(entries[size_t(part)].size() / size_t(parts) * 2);
        for (const TEntry& entry : entries[size_t(part)]) {
            const size_t bucket =
                size_t(std::upper_bound(splitters.begin(), splitters.end(), entry, less) -
                       splitters.begin());
            byBucket[size_t(part)][bucket].push_back(entry);
        }
        TPageVector<TEntry>().swap(entries[size_t(part)]);
    });
    // Each bucket sorted, with the rank of each entry among the bucket's distinct keys.
    std::array<TPageVector<TEntry>, MaxParts> sorted;
    std::array<TPageVector<quint32>, MaxParts> localRanks;
    RunInParts(size_t(parts), parts, [&](int bucket, size_t, size_t) {
        TPageVector<TEntry>& mine = sorted[size_t(bucket)];
        size_t size = 0;
        for (int part = 0; part < parts; ++part)
            size += byBucket[size_t(part)][size_t(bucket)].size();
        mine.reserve(size);
        for (int part = 0; part < parts; ++part)
            mine.insert(mine.end(), byBucket[size_t(part)][size_t(bucket)].begin(),
                        byBucket[size_t(part)][size_t(bucket)].end());
        std::sort(mine.begin(), mine.end(), less);
        TPageVector<quint32>& local = localRanks[size_t(bucket)];
        local.resize(mine.size());
        for (size_t k = 1; k < mine.size(); ++k)
            local[k] = local[k - 1] + (less(mine[k - 1], mine[k]) ? 1 : 0);
    });
    std::array<quint32, MaxParts> base{};
    for (int bucket = 1; bucket < parts; ++bucket) {
        const TPageVector<quint32>& before = localRanks[size_t(bucket - 1)];
        base[size_t(bucket)] = base[size_t(bucket - 1)] + (before.empty() ? 0 : before.back() + 1);
    }
    std::vector<quint32> ranks(n, 0);
    RunInParts(size_t(parts), parts, [&](int bucket, size_t, size_t) {
        const TPageVector<TEntry>& mine = sorted[size_t(bucket)];
        const TPageVector<quint32>& local = localRanks[size_t(bucket)];
        for (size_t k = 0; k < mine.size(); ++k)
            ranks[mine[k].Row] = base[size_t(bucket)] + local[k];
    });
    return ranks;
}
