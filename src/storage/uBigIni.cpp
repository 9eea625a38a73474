#include "storage/IniLines.h"
#include "storage/Parts.h"

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace {

using IniRecord::Lower;

// One pass over the text for both characters, without a branch a character.
bool hasLineBreak(QStringView text) {
    const char16_t* p = text.utf16();
    unsigned found = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        found |= unsigned(p[i] == u'\r') | unsigned(p[i] == u'\n');
    return found != 0;
}

} // namespace

void RefuseLineBreaks(QStringView section, QStringView key, const QStringList& values) {
    // Checks both names even when the list is empty; the null view has no characters to find a
    // break in.
    RefuseLineBreaks(section, key, QStringView());
    // The texts lie anywhere on the heap: each is asked of memory a few items ahead.
    constexpr qsizetype ahead = 8;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i + ahead < values.size())
            __builtin_prefetch(values[i + ahead].constData());
        if (hasLineBreak(values[i]))
            RefuseLineBreaks(section, key, values[i]);
    }
}

// Throws before anything is stored. simplified() turns the breaks in the two names into spaces, so
// the message itself stays on one line.
void RefuseLineBreaks(QStringView section, QStringView key, QStringView value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw ELineBreakError(
            QStringLiteral("Cannot store \"%1\" in section \"%2\": a line break would split "
                           "the line in the file.")
                .arg(key.toString().simplified(), section.toString().simplified()));
}

namespace {

// Whether a stored value that differs in its bytes from a new one still reads as the same
// text: a value that is not valid UTF-8 reads with replacement characters, and writing that
// text back must not replace the bytes the file had.
bool readsAs(QByteArrayView stored, QByteArrayView value) {
    if (stored.isValidUtf8())
        return false; // valid UTF-8 reads back to different text when the bytes differ
    // For example, a stored byte FF reads as U+FFFD, and so does the new value EF BF BD: the two
    // count as the same text.
    return IniText(stored) == IniText(value);
}

} // namespace

// A key as the line records see it.
struct TBigIniFile::TKey {
    // A view, not a copy: the key's characters must outlive the TKey.
    QByteArrayView Bytes;
    // The low 12 bits are the length code and the next 8 a fingerprint of the name. CompactBits
    // holds the same two things in 16 bits, the fingerprint in its upper byte.
    quint32 WideBits;
    quint32 CompactBits;
    explicit TKey(QByteArrayView key)
        : Bytes(key), WideBits(IniRecord::WideName(key.data(), key.size())),
          CompactBits(IniRecord::CompactName(WideBits)) {}
};

// ---------------------------------------------------------------------------------------
// Names

QString IniText(QByteArrayView bytes) {
    static constexpr QByteArrayView mark("\xEF\xBB\xBF");
    qsizetype marks = 0;
    // fromUtf8 drops a leading byte order mark, so the marks are counted here and put back by
    // hand. The bytes EF BB BF 61 give one mark and then "a", and the text keeps both.
    while (bytes.sliced(marks * 3).startsWith(mark))
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(bytes);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(bytes.sliced(marks * 3));
}

bool IniNameEquals(QByteArrayView a, QByteArrayView b) noexcept {
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char* p = a.data();
    const char* q = b.data();
    // An empty view may have a null pointer, which memcmp must not be given, so the length is
    // tested first. Names equal in case too end here without the slower loop.
    if (n == 0 || std::memcmp(p, q, size_t(n)) == 0)
        return true;
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] != q[i] && Lower(p[i]) != Lower(q[i]))
            return false;
    return true;
}

// Eight bytes at a time, each with bit 5 set: a name and its case variants hash alike.
size_t IniNameHash(QByteArrayView name, size_t seed) noexcept {
    // Setting bit 5 also makes some different characters alike, such as "[" (5B) and "{" (7B).
    // That costs only an extra comparison, as IniNameEquals has the last word; what must hold is
    // that names equal to it get equal hashes.
    constexpr quint64 fold = 0x2020202020202020ull;
    constexpr quint64 k = 0xFF51AFD7ED558CCDull;
    const char* p = name.data();
    qsizetype n = name.size();
    quint64 h = quint64(seed) ^ (quint64(n) * 0x9E3779B97F4A7C15ull);
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ (w | fold)) * k;
        h ^= h >> 32;
    }
    if (n > 0) {
        quint64 w = 0;
        std::memcpy(&w, p, size_t(n));
        // Bit 5 is set only in the bytes that were copied: with 3 left, the shift is 40 and the
        // mask 0x202020.
        h = (h ^ (w | (fold >> (8 * (8 - n))))) * k;
        h ^= h >> 32;
    }
    h ^= h >> 29;
    h *= 0xC4CEB9FE1A85EC53ull;
    return size_t(h ^ (h >> 32));
}

// ---------------------------------------------------------------------------------------
// TSectionList

qsizetype TSectionList::Find(QByteArrayView name) {
    // Asking for the same section again skips the hash. m_last is not tested for being erased, so
    // whatever erases or moves entries must reset it, as Erase, Compact and Clear do.
    if (m_last >= 0 && IniNameEquals(Name(m_items[m_last]), name))
        return m_last;
    const qsizetype raw = Lookup(name);
    if (raw >= 0)
        m_last = raw;
    return raw;
}

// Returns a raw index, which counts erased entries too, or -1. Unlike Find it leaves m_last alone,
// so the const ReadBytes can use it.
qsizetype TSectionList::Lookup(QByteArrayView name) const {
    if (!m_slots.empty()) {
        const quint32 hash = quint32(IniNameHash(name, 0));
        const size_t mask = m_slots.size() - 1;
        // Ends at a free slot, which there must be: Add grows the table before it is more than
        // four fifths full.
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const quint64 slot = m_slots[i];
            if (slot == 0)
                break;
            if (quint32(slot >> 32) == hash) {
                const qsizetype raw = qsizetype(quint32(slot)) - 1;
                if (IniNameEquals(Name(m_items[raw]), name))
                    return raw;
            }
        }
    }
    // A name read from a section header that is not valid UTF-8 comes back with replacement
    // characters (U+FFFD); it still names that section.
    if (!name.contains(QByteArrayView("\xEF\xBF\xBD")))
        return -1;
    const QString wanted = IniText(name);
    // A walk over all the sections, reached only for a name with U+FFFD in it. A header with the
    // bytes 41 FF reads as "A" and U+FFFD, so asking for 41 EF BF BD finds it here, though the
    // hashes differ.
    for (qsizetype raw = 0; raw < m_items.size(); ++raw) {
        const TIniSection& s = m_items[raw];
        if (!s.Is(TIniSection::Erased) && !Name(s).isValidUtf8() &&
            IniText(Name(s)).compare(wanted, Qt::CaseInsensitive) == 0)
            return raw;
    }
    return -1;
}

// The first entry with this hash, its name not compared: it may be another section, or one that
// merely shares the hash. Good enough for a prefetch, not for an answer.
qsizetype TSectionList::Guess(quint32 hash) const {
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask; m_slots[i] != 0; i = (i + 1) & mask)
        if (quint32(m_slots[i] >> 32) == hash)
            return qsizetype(quint32(m_slots[i])) - 1;
    return -1;
}

// Looks for no duplicate and needs a free slot. The index is stored plus one, so that section 0
// with hash 0 does not look like a free slot.
void TSectionList::Insert(quint32 hash, qsizetype raw) {
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = quint64(hash) << 32 | quint64(raw + 1);
    ++m_used;
}

// Slots carry their names' hashes, so a larger table is filled without reading one name.
void TSectionList::Rehash(qsizetype tableSize) {
    // tableSize must be a power of two, since size - 1 serves as the mask.
    std::vector<quint64> old(size_t(tableSize), 0);
    // From here m_slots is the new, empty table and old holds the previous slots.
    old.swap(m_slots);
    m_used = 0;
    const size_t mask = m_slots.size() - 1;
    for (const quint64 slot : old) {
        if (slot == 0)
            continue;
        size_t i = size_t(slot >> 32) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
        ++m_used;
    }
}

// Needed once Compact has moved the entries: the indexes in the slots are then stale, so the table
// is filled afresh at the size it has.
void TSectionList::Rebuild() {
    std::fill(m_slots.begin(), m_slots.end(), 0);
    m_used = 0;
    for (qsizetype raw = 0; raw < m_items.size(); ++raw)
        if (!m_items[raw].Is(TIniSection::Erased))
            Insert(quint32(IniNameHash(Name(m_items[raw]), 0)), raw);
}

// The name must already be in the store, since only its address is kept, and must not be in the
// list yet: FindSection looks before it adds.
qsizetype TSectionList::Add(quint64 nameAddress, qsizetype nameSize) {
    const qsizetype raw = m_items.size();
    TIniSection section;
    section.Name = nameAddress;
    section.NameSize = quint32(nameSize);
    m_items.push_back(section);
    // The first section makes a table of 16. Twelve fit in it; for the 13th, 13 * 5 = 65 is more
    // than 16 * 4 = 64, and the table grows to 32.
    if ((m_used + 1) * 5 > qsizetype(m_slots.size()) * 4)
        Rehash(std::max<qsizetype>(16, qsizetype(m_slots.size()) * 2));
    Insert(quint32(IniNameHash(Name(m_items[raw]), 0)), raw);
    m_last = raw;
    return raw;
}

quint32 TSectionList::HashOf(QByteArrayView name) {
    return quint32(IniNameHash(name, 0));
}

void TSectionList::Erase(qsizetype raw) {
    Erase(raw, HashOf(Name(m_items[raw])));
}

void TSectionList::Erase(qsizetype raw, quint32 hash) {
    // Out of the hash table, closing the gap so that every probe still finds its entry.
    const size_t mask = m_slots.size() - 1;
    const quint64 self = quint64(raw + 1);
    size_t i = hash & mask;
    while (quint32(m_slots[i]) != self)
        i = (i + 1) & mask;
    for (size_t j = (i + 1) & mask; m_slots[j] != 0; j = (j + 1) & mask) {
        const size_t home = size_t(m_slots[j] >> 32) & mask;
        if ((j > i && (home <= i || home > j)) || (j < i && home <= i && home > j)) {
            m_slots[i] = m_slots[j];
            i = j;
        }
    }
    m_slots[i] = 0;
    --m_used;
    TIniSection& s = m_items[raw];
    s.Set(TIniSection::Erased, true);
    s.Set(TIniSection::Pristine, false);
    s.Count = 0;
    if (m_last == raw)
        m_last = -1;
    ++m_erased;
    // Erased entries are swept out in bulk, so erasing many sections stays linear.
    if (m_erased > 64 && m_erased * 2 > m_items.size())
        Compact();
}

void TSectionList::Clear() {
    m_items.clear();
    m_slots.clear();
    m_used = 0;
    m_last = -1;
    m_erased = 0;
    m_generation = NextIniStamp();
}

void TSectionList::Swap(TSectionList& other) noexcept {
    m_items.Swap(other.m_items);
    m_slots.swap(other.m_slots);
    std::swap(m_used, other.m_used);
    std::swap(m_last, other.m_last);
    std::swap(m_erased, other.m_erased);
    // The generations are renewed, not swapped: an index remembered against either list now points
    // into other content.
    m_generation = NextIniStamp();
    other.m_generation = NextIniStamp();
}

void TSectionList::Compact() {
    if (m_erased == 0)
        return;
    qsizetype kept = 0;
    // Slides the live sections down in their order. The table is rebuilt last, as it is made from
    // the new positions.
    for (qsizetype raw = 0; raw < m_items.size(); ++raw)
        if (!m_items[raw].Is(TIniSection::Erased))
            m_items[kept++] = m_items[raw];
    m_items.Shrink(kept);
    m_erased = 0;
    m_last = -1;
    m_generation = NextIniStamp();
    Rebuild();
}

// Sweeps out the erased entries first, so that raw indexes and positions are the same thing until
// the next erase.
qsizetype TSectionList::Count() {
    Compact();
    return m_items.size();
}

qsizetype TSectionList::IndexOf(QByteArrayView name) {
    Compact();
    return Find(name);
}

// ---------------------------------------------------------------------------------------
// TBigIniFile: life cycle

TBigIniFile::TBigIniFile(const QString& path) {
    SetFileName(path);
}

TBigIniFile::~TBigIniFile() {
    // Callers that must know about a failed write call UpdateFile themselves; a destructor
    // cannot throw, so the last chance is to say so loudly. A write that failed (and was
    // reported) with nothing changed since is not tried again.
    if (m_writeFailed)
        return;
    try {
        UpdateFile();
    } catch (const EJotwellError& e) {
        qCritical("%s", qUtf8Printable(e.Message()));
    }
}

void TBigIniFile::SetFileName(const QString& path) {
    // Changes not yet saved go out under the old name. If this throws, the old name and content
    // are still in place.
    UpdateFile();
    ReleaseContent();
    m_fileName = path;
    if (!path.isEmpty())
        LoadFromFile(path);
    m_modified = false;
}

void TBigIniFile::ReleaseContent() {
    m_foreign = false;
    m_loadedClosed = false;
    m_sections.Clear();
    ForgetPlaces();
    m_store.Clear();
    m_compact.clear();
    m_wide.clear();
    m_wideDead = 0;
}

// m_current and m_currentText are the quick way in for FindSection and SectionOf, and must not
// outlast the content they were taken from.
void TBigIniFile::ForgetPlaces() {
    m_current = -1;
    m_currentText = QString();
    m_revision = NextIniStamp(); // called wherever the content is replaced
}

quint64 NextIniStamp() {
    static std::atomic<quint64> last{0};
    // The first stamp is 1. Only uniqueness matters, and no other data is published through the
    // counter, so relaxed order is enough.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Store, sections and records change hands together, because the records' addresses mean something
// only in their own store. The file name and the modified flag stay with each object.
void TBigIniFile::SwapContent(TBigIniFile& other) noexcept {
    m_store.Swap(other.m_store);
    m_sections.Swap(other.m_sections);
    m_compact.Swap(other.m_compact);
    m_wide.Swap(other.m_wide);
    std::swap(m_wideDead, other.m_wideDead);
    std::swap(m_foreign, other.m_foreign);
    ForgetPlaces();
    other.ForgetPlaces();
}

// ---------------------------------------------------------------------------------------
// Lines

qsizetype TBigIniFile::LineNameSize(const TIniSection& s, qsizetype i) const {
    // Gives the length of the line's name, or -1 for a line without one. A code below the "long"
    // mark is the length itself, so most of the work is done without touching the line.
    quint32 code;
    if (s.Is(TIniSection::Wide)) {
        code = IniRecord::WideNameBits(m_wide[s.First + i]) & 0xFFF;
        if (code < IniRecord::WideLong)
            return code;
        if (code == IniRecord::WideNone)
            return -1;
    } else {
        code = (m_compact[s.First + i] >> 16) & 0xFF;
        if (code < IniRecord::CompactLong)
            return code;
        if (code == IniRecord::CompactNone)
            return -1;
    }
    const char* p = LineData(s, i);
    // A line recorded as having a name has a "=", so memchr is relied on to find it.
    return static_cast<const char*>(std::memchr(p, '=', size_t(IniLineEnd(p) - p))) - p;
}

// Whether line i, whose name bits equal the key's, is the key's line. Equal length codes are
// equal lengths, except the code of long names: then the exact length is found first.
bool TBigIniFile::NameIs(const TIniSection& s, qsizetype i, const char* data,
                         QByteArrayView key) const {
    const qsizetype k = key.size();
    const bool longCode =
        k >= qsizetype(s.Is(TIniSection::Wide) ? IniRecord::WideLong : IniRecord::CompactLong);
    // The length test has to come first: a long name's line may be shorter than the key, and the
    // comparison reads k bytes of it.
    return (!longCode || LineNameSize(s, i) == k) && IniNameEquals(QByteArrayView(data, k), key);
}

// Returns the first line with the name, so of duplicate keys the earliest in the section counts.
// Bits are compared first, and the line's bytes are read only where they match.
qsizetype TBigIniFile::FindLine(const TIniSection& s, const TKey& key) const {
    if (s.Is(TIniSection::Wide)) {
        const quint64* r = m_wide.data() + s.First;
        for (qsizetype i = 0; i < qsizetype(s.Count); ++i)
            if (IniRecord::WideNameBits(r[i]) == key.WideBits &&
                NameIs(s, i, m_store.At(IniRecord::WideAddress(r[i])), key.Bytes))
                return i;
    } else {
        const quint32* r = m_compact.data() + s.First;
        const char* base = m_store.At(s.NameAddress());
        // The upper 16 bits of a compact record are the name bits, the lower 16 the line's offset
        // from the section's name.
        for (qsizetype i = 0; i < qsizetype(s.Count); ++i)
            if ((r[i] >> 16) == key.CompactBits && NameIs(s, i, base + (r[i] & 0xFFFF), key.Bytes))
                return i;
    }
    return -1;
}

qsizetype TBigIniFile::TSectionLines::Find(QByteArrayView key) const {
    return m_file->FindLine(*m_section, TKey(key));
}

void TBigIniFile::Widen(TIniSection& s) {
    // Done before the early return, so that a change to an already wide section clears the flag
    // too.
    s.Set(TIniSection::Pristine, false);
    if (s.Is(TIniSection::Wide))
        return;
    const qsizetype n = s.Count;
    // Half as much again leaves room to append: 10 lines get 15 places, 2 lines get 4.
    const qsizetype capacity = std::max<qsizetype>(4, n + n / 2);
    const qsizetype first = m_wide.size();
    m_wide.Extend(capacity);
    const quint64 base = s.NameAddress();
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 offset = m_compact[s.First + i] & 0xFFFF;
        const qsizetype nameSize = LineNameSize(s, i);
        // The name bits are made again from the name itself, since the compact ones are narrower.
        m_wide[first + i] = IniRecord::Wide(
            base + offset, IniRecord::WideName(m_store.At(base + offset), nameSize));
    }
    // First and the Wide flag change only now: LineNameSize above still had to read the compact
    // records through them.
    s.First = quint32(first);
    s.Capacity = quint32(capacity);
    s.Set(TIniSection::Wide, true);
}

void TBigIniFile::AppendRecord(qsizetype section, quint64 record) {
    TIniSection& s = m_sections[section];
    Widen(s);
    if (s.Count == s.Capacity) {
        // A run of 4 becomes 8, and a section with no run yet starts with 4.
        const qsizetype grown = std::max<qsizetype>(4, qsizetype(s.Capacity) * 2);
        if (qsizetype(s.First) + s.Capacity == m_wide.size() && s.Capacity > 0) {
            m_wide.Extend(grown - s.Capacity); // the last run grows where it is
        } else {
            // Another run follows this one, so it moves to the end. The places left behind are
            // counted in m_wideDead.
            const qsizetype first = m_wide.size();
            m_wide.Extend(grown);
            std::memcpy(m_wide.data() + first, m_wide.data() + s.First, s.Count * sizeof(quint64));
            m_wideDead += s.Capacity;
            s.First = quint32(first);
        }
        s.Capacity = quint32(grown);
    }
    m_wide[s.First + s.Count++] = record;
}

// erase needs an entry for each line of the section. The kept records close up in order, the
// capacity stays for later lines, and the text of the erased lines remains in the store.
void TBigIniFile::EraseLines(TIniSection& s, const std::vector<bool>& erase) {
    Widen(s);
    quint64* r = m_wide.data() + s.First;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < qsizetype(s.Count); ++i)
        if (!erase[size_t(i)])
            r[kept++] = r[i];
    s.Count = quint32(kept);
}

QByteArrayView TBigIniFile::SectionName(qsizetype index) {
    m_sections.Count(); // positions without erased sections
    return m_sections.Name(m_sections[index]);
}

// The result holds views into the store, not copies of the lines.
std::vector<QByteArrayView> TBigIniFile::SectionLines(qsizetype index) {
    m_sections.Count();
    const TIniSection& s = m_sections[index];
    std::vector<QByteArrayView> lines;
    lines.reserve(s.Count);
    for (qsizetype i = 0; i < qsizetype(s.Count); ++i)
        lines.push_back(LineView(s, i));
    return lines;
}

// ---------------------------------------------------------------------------------------
// Sections and keys

qsizetype TBigIniFile::FindSection(QByteArrayView name, bool create) {
    // The generation is compared before m_current is used as an index, since after a compaction it
    // could point at another section or past the end.
    if (m_current >= 0 && m_currentGeneration == m_sections.Generation() &&
        !m_sections[m_current].Is(TIniSection::Erased) &&
        IniNameEquals(m_sections.Name(m_sections[m_current]), name))
        return m_current;
    qsizetype s = m_sections.Find(name);
    if (s < 0 && create)
        s = AddSection(name);
    if (s >= 0) {
        m_current = s;
        m_currentGeneration = m_sections.Generation();
        // The name came as bytes, so no string belongs to this section yet; SectionOf sets its own
        // after the call.
        m_currentText = QString();
        Prefetch(m_sections[s]);
    }
    return s;
}

// Meant to be called with rising steps: 0 fetches the hash slot, 1 the section's entry, later ones
// its records and lines, each reading what the step before asked for. The hash must be the low 32
// bits of IniNameHash with seed 0, as in the table. A wrong guess only wastes a fetch.
void TBigIniFile::PrefetchSection(quint32 hash, int step) const {
    if (step == 0) {
        if (const void* slot = m_sections.SlotOf(hash))
            __builtin_prefetch(slot);
        return;
    }
    const qsizetype s = m_sections.Guess(hash);
    if (s < 0)
        return;
    if (step == 1)
        __builtin_prefetch(&m_sections[s]);
    else
        Prefetch(m_sections[s]);
}

// A section just found is usually read key after key: its records and the first few KB of
// its lines are asked of memory at once rather than one cache miss after another.
void TBigIniFile::Prefetch(const TIniSection& s) const {
    // Only a compact section has its lines close behind its name; those of a wide one may lie
    // anywhere in the store.
    if (s.Count == 0 || s.Is(TIniSection::Wide))
        return;
    const quint32* records = m_compact.data() + s.First;
    // Sixteen records of 4 bytes are 64 bytes, the same stride as for the lines below.
    for (qsizetype i = 0; i < qsizetype(s.Count); i += 16)
        __builtin_prefetch(records + i);
    // The lines' length is not known without reading a record: a guess from their number.
    const char* start = m_store.At(s.NameAddress());
    // Ten lines make 480 bytes; from 86 lines on the limit of 4096 holds. Running past the last
    // line does no harm, as a prefetch does not fault.
    const qsizetype span = std::min<qsizetype>(qsizetype(s.Count) * 48, 4096);
    for (qsizetype at = 0; at < span; at += 64)
        __builtin_prefetch(start + at);
}

// A caller that reads many keys of one section passes the same string each time: a string
// sharing the remembered one's characters names the same section.
qsizetype TBigIniFile::SectionOf(const QString& name) {
    if (m_current >= 0 && name.isSharedWith(m_currentText) &&
        name.constData() == m_currentText.constData() && name.size() == m_currentText.size() &&
        m_currentGeneration == m_sections.Generation() &&
        !m_sections[m_current].Is(TIniSection::Erased))
        return m_current;
    const qsizetype s = FindSection(TUtf8(name), false);
    // The copy shares the caller's characters and keeps them alive, so their address cannot be
    // reused for another name. Changing the caller's string detaches it, and the quick test above
    // then fails.
    if (s >= 0)
        m_currentText = name;
    return s;
}

qsizetype TBigIniFile::AddSection(QByteArrayView name) {
    // The list keeps only an address, so the name is copied into the store first.
    const quint64 address = m_store.Append(name);
    const qsizetype s = m_sections.Add(address, name.size());
    // With no compact records to convert, the section starts out wide and AppendRecord can fill it
    // directly.
    m_sections[s].Set(TIniSection::Wide, true);
    return s;
}

qsizetype TBigIniFile::FindKey(QByteArrayView section, QByteArrayView key, bool create,
                               qsizetype* line) {
    // create makes a missing section, not a missing key: line stays -1 when the key is not there.
    const qsizetype s = FindSection(section, create);
    *line = -1;
    // A key with "=" in it can never equal the name of a line, which ends at its first "=".
    if (s >= 0 && !key.contains('='))
        *line = FindLine(m_sections[s], TKey(key));
    return s;
}

bool TBigIniFile::LookUp(qsizetype section, QByteArrayView key, QByteArrayView& value) {
    // A negative section is allowed, so the result of SectionOf can be passed straight in. value
    // is set only when the answer is true.
    if (section < 0 || key.contains('='))
        return false;
    const TIniSection& s = m_sections[section];
    const qsizetype i = FindLine(s, TKey(key));
    if (i < 0)
        return false;
    value = IniValueAfter(LineData(s, i), key.size());
    return true;
}

TBigIniFile::TKeySet::TKeySet(const QByteArrayView* keys, int count)
    : m_keys(keys), m_count(count) {
    // Each key is one bit of a quint32. The set points at the caller's array, which must outlive
    // it.
    Q_ASSERT(count <= 32);
    for (int k = 0; k < count; ++k) {
        if (keys[k].contains('='))
            continue; // never the name of a line
        const TKey key(keys[k]);
        m_bits[1][size_t(k)] = key.WideBits;
        m_bits[0][size_t(k)] = key.CompactBits;
        // Index 1 is for wide records and 0 for compact ones; the fingerprint byte selects the
        // keys a line could match.
        m_byPrint[1][(key.WideBits >> 12) & 0xFF] |= 1u << k;
        m_byPrint[0][key.CompactBits >> 8] |= 1u << k;
        m_all |= 1u << k;
    }
}

void TBigIniFile::ReadBytes(QByteArrayView section, const TKeySet& keys, QByteArrayView* values,
                            bool* found, qsizetype* at) const {
    // values[k] is written only where found[k] becomes true.
    std::fill(found, found + keys.m_count, false);
    const qsizetype raw = m_sections.Lookup(section);
    if (at)
        *at = raw;
    if (raw < 0)
        return;
    const TIniSection& s = m_sections[raw];
    const bool wide = s.Is(TIniSection::Wide);
    // A line's record points at the few keys its name's fingerprint byte can be.
    const std::array<quint32, 256>& byPrint = keys.m_byPrint[wide];
    const std::array<quint32, 32>& bits = keys.m_bits[wide];
    // One bit for each key still looked for. A key's bit goes out at its first line, so duplicates
    // resolve as in FindLine, and the scan ends once none is left.
    quint32 open = keys.m_all;
    for (qsizetype i = 0; open != 0 && i < qsizetype(s.Count); ++i) {
        const quint32 name =
            wide ? IniRecord::WideNameBits(m_wide[s.First + i]) : m_compact[s.First + i] >> 16;
        // m &= m - 1 drops the lowest bit: 1010 tries key 1, then key 3. There is no break after a
        // hit, so a name given twice in the set gets its value twice.
        for (quint32 m = byPrint[wide ? (name >> 12) & 0xFF : name >> 8] & open; m; m &= m - 1) {
            const int k = qCountTrailingZeroBits(m);
            if (bits[size_t(k)] != name)
                continue;
            const char* data = LineData(s, i);
            if (!NameIs(s, i, data, keys.m_keys[k]))
                continue;
            values[k] = IniValueAfter(data, keys.m_keys[k].size());
            found[k] = true;
            open &= ~(1u << k);
        }
    }
}

void TBigIniFile::WriteLine(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
    qsizetype line = -1;
    const qsizetype s = FindKey(section, key, true, &line);
    PutLine(s, line, key, value);
}

// Appends the line key=value (index -1) or puts it in place of line index; only a line that
// differs, in case too, is a change.
void TBigIniFile::PutLine(qsizetype section, qsizetype index, QByteArrayView key,
                          QByteArrayView value) {
    if (PutLineUnmarked(section, index, key, value))
        MarkModified();
}

// The same without marking the change: true when the line changed. Many lines put at once
// mark their change once.
bool TBigIniFile::PutLineUnmarked(qsizetype section, qsizetype index, QByteArrayView key,
                                  QByteArrayView value) {
    const quint32 name = IniRecord::WideName(key.data(), key.size());
    if (index < 0) {
        AppendRecord(section, IniRecord::Wide(m_store.AppendLine(key, value), name));
        return true;
    }
    const QByteArrayView stored = LineView(m_sections[section], index);
    const qsizetype k = key.size();
    if (stored.size() > k && std::memcmp(stored.data(), key.data(), size_t(k)) == 0) {
        const QByteArrayView old = stored.sliced(k + 1);
        if (old == value || readsAs(old, value))
            return false;
    }
    const quint64 record = IniRecord::Wide(m_store.AppendLine(key, value), name);
    TIniSection& s = m_sections[section];
    Widen(s);
    m_wide[s.First + index] = record;
    return true;
}

QString TBigIniFile::ReadString(const QString& section, const QString& key,
                                const QString& defaultValue) {
    QByteArrayView value;
    // The default is for a missing section or key; a key that is there with an empty value does
    // not bring it back.
    if (!LookUp(SectionOf(section), TUtf8(key), value))
        return defaultValue;
    return IniText(value);
}

void TBigIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // An empty key is a command: with section and value empty too it saves the file, otherwise it
    // erases the section and the value is ignored.
    if (key.isEmpty()) {
        if (section.isEmpty() && value.isEmpty())
            UpdateFile();
        else
            EraseSection(section);
        return;
    }
    // Checked before WriteLine, so a refused text leaves the content as it was, with no section
    // added.
    RefuseLineBreaks(section, key, value);
    WriteLine(TUtf8(section), TUtf8(key), TUtf8(value));
}

qint32 TBigIniFile::ReadInteger(const QString& section, const QString& key, qint32 defaultValue) {
    QByteArrayView text;
    qint32 value = 0;
    // Text that does not parse as an integer gives the default, just as a missing key does.
    if (LookUp(SectionOf(section), TUtf8(key), text) && TryParseIniInteger(text, value))
        return value;
    return defaultValue;
}

void TBigIniFile::WriteInteger(const QString& section, const QString& key, qint32 value) {
    WriteString(section, key, QString::number(value));
}

bool TBigIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) {
    // Any number but 0 is true, so 2 reads as true; text that is no integer gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TBigIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

TColor TBigIniFile::ReadColor(const QString& section, const QString& key, TColor defaultValue) {
    // The default goes through its text and back, so stored and default colors take the same path.
    return StringToColor(ReadString(section, key, ColorToString(defaultValue)));
}

void TBigIniFile::WriteColor(const QString& section, const QString& key, TColor value) {
    WriteString(section, key, ColorToString(value));
}

void TBigIniFile::ReadSection(const QString& section, QStringList& keys) {
    const qsizetype s = m_sections.Find(TUtf8(section));
    if (s < 0)
        return;
    ForEachLine(m_sections[s], [&](const char* data, qsizetype nameSize) {
        // A line without a name adds an empty string, so the strings added match the section's
        // lines one for one. They go after whatever keys already held.
        keys.append(nameSize < 0 ? QString() : IniText(QByteArrayView(data, nameSize)));
    });
}

void TBigIniFile::ReadSections(QStringList& sections) {
    // Replaces what the list held, where ReadSection and ReadSectionValues append to theirs.
    sections.clear();
    m_sections.ForEach([&](const TIniSection& s) { sections.append(IniText(m_sections.Name(s))); });
}

void TBigIniFile::ReadSectionValues(const QString& section, QStringList& lines) {
    const qsizetype s = m_sections.Find(TUtf8(section));
    if (s < 0)
        return;
    const TIniSection& found = m_sections[s];
    for (qsizetype i = 0; i < qsizetype(found.Count); ++i)
        lines.append(IniText(LineView(found, i)));
}

void TBigIniFile::EraseSection(const QString& section) {
    const qsizetype s = m_sections.Find(TUtf8(section));
    if (s < 0)
        return;
    // The remembered section may be the one erased, and Erase may also compact the list, so the
    // places are dropped first.
    ForgetPlaces();
    m_sections.Erase(s);
    MarkModified();
}

void TBigIniFile::EraseSections(const QStringList& sections) {
    // The sections are looked up in parts, one a core (each name is a read somewhere in the
    // file's bytes), then erased in the list's order. Erasing many may compact the list,
    // which moves the sections: those left are then looked up again.
    const size_t n = size_t(sections.size());
    std::vector<qsizetype> found(n);
    std::vector<quint32> hashes(n);
    RunInParts(n, PartsFor(n, 1024), [&](int, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const TUtf8 name(sections[qsizetype(i)]);
            found[i] = m_sections.Lookup(name);
            if (found[i] >= 0)
                hashes[i] = TSectionList::HashOf(m_sections.Name(m_sections[found[i]]));
        }
    });
    const quint64 layout = m_sections.Generation();
    bool erased = false;
    for (size_t i = 0; i < n; ++i) {
        const bool asFound = m_sections.Generation() == layout;
        const qsizetype s = asFound ? found[i] : m_sections.Find(TUtf8(sections[qsizetype(i)]));
        if (s < 0 || m_sections[s].Is(TIniSection::Erased)) // missing, or named twice
            continue;
        if (!erased)
            ForgetPlaces();
        if (asFound)
            m_sections.Erase(s, hashes[i]);
        else
            m_sections.Erase(s);
        erased = true;
    }
    if (erased)
        MarkModified();
}

void TBigIniFile::DeleteKey(const QString& section, const QString& key) {
    qsizetype line = -1;
    const qsizetype s = FindKey(TUtf8(section), TUtf8(key), true, &line);
    if (line < 0)
        return;
    TIniSection& found = m_sections[s];
    // Only the line found is marked. If the key occurs again further down, that line stays and is
    // the one read from then on.
    std::vector<bool> erase(found.Count);
    erase[size_t(line)] = true;
    EraseLines(found, erase);
    MarkModified();
}

void TBigIniFile::ReadAllLines(QStringList& lines) {
    m_sections.ForEach([&](const TIniSection& s) {
        // Sections without lines are left out, header too. One named A with the line a=1 gives
        // "[A]", "a=1" and an empty string.
        if (s.Count == 0)
            return;
        lines.append(QLatin1Char('[') + IniText(m_sections.Name(s)) + QLatin1Char(']'));
        for (qsizetype i = 0; i < qsizetype(s.Count); ++i)
            lines.append(IniText(LineView(s, i)));
        lines.append(QString());
    });
}
