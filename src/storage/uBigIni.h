#pragma once

// The INI engine behind every file Jotwell keeps: documents, the settings file and
// update-definition files. The whole file is loaded once; reads are answered from memory,
// writes change memory, and the file is written back (atomically) by UpdateFile.
//
// Lines are kept as the bytes they were loaded with, so a line nobody touched is written
// back exactly as it was read, whatever it holds. The loaded file stays in one block and the
// lines refer into it; lines written later live in an arena.

#include "storage/DiskStamp.h"
#include "storage/Errors.h"
#include "storage/IniStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// A colour in the stored 32-bit layout: 00BBGGRR for plain colours, plus the special values
// of the colour table (clNone, clDefault and the system colours 80000000 hex + index).
using TColor = qint32;

// The colour text of a colour: its name from the colour table, else "$" and 8 hex digits.
QString ColorToString(TColor color);
// Reads a colour text back: a name from the table (any case) or an integer text.
// Throws EColorConvertError when the text is neither.
TColor StringToColor(const QString& text);
// The same without throwing, for paths that meet unreadable colours often (painting):
// false when text is neither a colour name nor a number.
bool TryStringToColor(const QString& text, TColor& colour);
// The integer rules of the engine: decimal, or hexadecimal after "$" or "0x" (any case).
bool TryParseIniInteger(QByteArrayView text, qint32& value);

// The text of stored bytes, read as UTF-8. A byte-order mark at the start is part of the
// text (QString::fromUtf8 would drop it), so a read gives the line's text exactly.
QString IniText(QByteArrayView bytes);
// The UTF-8 bytes of a (usually short, usually ASCII) name or value without a heap
// allocation in the common case.
class TUtf8 {
public:
    // m_view may point into m_small: a copy would point into the original.
    TUtf8(const TUtf8&) = delete;
    TUtf8& operator=(const TUtf8&) = delete;
    TUtf8(TUtf8&&) = delete;
    TUtf8& operator=(TUtf8&&) = delete;
    explicit TUtf8(QStringView text) {
        const qsizetype n = text.size();
        if (n <= qsizetype(sizeof(m_small))) {
            const char16_t* in = text.utf16();
            qsizetype i = 0;
            for (; i < n && in[i] < 0x80; ++i)
                m_small[i] = char(in[i]);
            if (i == n) {
                m_view = QByteArrayView(m_small, n);
                return;
            }
        }
        m_large = text.toUtf8();
        m_view = m_large;
    }
    operator QByteArrayView() const { return m_view; }

private:
    char m_small[192];
    QByteArray m_large;
    QByteArrayView m_view;
};

// Section and key names compare ignoring ASCII case; every name Jotwell writes is ASCII.
bool IniNameEquals(QByteArrayView a, QByteArrayView b) noexcept;
size_t IniNameHash(QByteArrayView name, size_t seed) noexcept;

// One section: where its name is, and its lines as a run of records, compact ones (read from
// the file and untouched since) or wide ones (a section that changed, or is too large).
struct TIniSection {
    static constexpr quint64 Wide = quint64(1) << 56;
    // Its lines stand in the loaded bytes exactly as they are written back: header, lines and
    // the empty line after them, each ended by CR LF, so that it is written as one run.
    static constexpr quint64 Pristine = quint64(1) << 57;
    static constexpr quint64 Erased = quint64(1) << 58;

    quint64 Name = 0; // the address of its name's bytes, and the flags above
    quint32 NameSize = 0;
    quint32 First = 0; // its records: [First, First + Count) of the compact or wide ones
    quint32 Count = 0;
    quint32 Capacity = 0; // wide: records reserved for it; compact and pristine: its bytes

    quint64 NameAddress() const { return Name & TIniStore::AddressMask; }
    bool Is(quint64 flag) const { return (Name & flag) != 0; }
    void Set(quint64 flag, bool on) { Name = on ? (Name | flag) : (Name & ~flag); }
};

// A number never handed out before in this run, for telling contents and layouts apart.
quint64 NextIniStamp();

// The sections of a file in file order, in one array. Names are unique (compared ignoring
// ASCII case), so a name lookup goes through an open hash table of section indices; the last
// section found is remembered and tried first.
class TSectionList {
public:
    explicit TSectionList(const TIniStore& store) : m_store(&store) {}

    // Raw positions: erased sections keep theirs until the list is compacted, which changes
    // Generation.
    qsizetype RawCount() const { return m_items.size(); }
    TIniSection& operator[](qsizetype raw) const { return m_items[raw]; }
    QByteArrayView Name(const TIniSection& s) const {
        return QByteArrayView(m_store->At(s.NameAddress()), s.NameSize);
    }
    // Raw position of the named section, -1 when missing. Find remembers what it found for
    // the next question; Lookup changes nothing, so that readers on several threads may ask.
    qsizetype Find(QByteArrayView name);
    qsizetype Lookup(QByteArrayView name) const;
    // The hash of a name as the table keeps it, for an Erase told it.
    static quint32 HashOf(QByteArrayView name);
    // Raw position of a section whose name has this hash, -1 when none: likely the one
    // looked for, found without reading a name.
    qsizetype Guess(quint32 hash) const;
    const void* SlotOf(quint32 hash) const {
        return m_slots.empty() ? nullptr : &m_slots[hash & (m_slots.size() - 1)];
    }
    qsizetype Add(quint64 nameAddress, qsizetype nameSize);
    void Erase(qsizetype raw);
    // The same for a section whose name's hash is known: its name is not read again.
    void Erase(qsizetype raw, quint32 hash);
    void Trim() { m_items.Trim(); }
    void Clear();
    void Swap(TSectionList& other) noexcept;
    // Tells the raw positions apart: any change that moves sections to other positions gives a
    // value no list in this run had before (erasing one leaves the others where they are).
    quint64 Generation() const { return m_generation; }

    // Positions among the sections that are not erased (the list is compacted first).
    qsizetype Count();
    qsizetype IndexOf(QByteArrayView name);

    template <typename F> void ForEach(F&& f) const {
        for (const TIniSection& s : m_items)
            if (!s.Is(TIniSection::Erased))
                f(s);
    }

private:
    void Compact();
    void Rehash(qsizetype tableSize);
    void Rebuild();
    void Insert(quint32 hash, qsizetype raw);

    const TIniStore* m_store;
    TPagedArray<TIniSection> m_items;
    std::vector<quint64> m_slots; // (hash << 32) | (raw + 1); 0 is free
    qsizetype m_used = 0;
    qsizetype m_last = -1;
    qsizetype m_erased = 0;
    quint64 m_generation = NextIniStamp();
};

// What became of a file on disk since it was loaded or last written here.
enum class TDiskChange {
    None,    // it is the file as loaded or last written
    Changed, // another program changed, replaced or created it
    Missing, // it was there, and now is not (deleted or moved)
};

// What a save expects to find at its target when it puts the new content there: the file it
// checked (device, inode, size, modification time), or none at all.
struct TExpectedFile {
    bool Exists = false;
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 Modified = 0;
};

class TBigIniFile final {
public:
    explicit TBigIniFile(const QString& path);
    ~TBigIniFile();
    TBigIniFile(const TBigIniFile&) = delete;
    TBigIniFile& operator=(const TBigIniFile&) = delete;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue);
    void WriteString(const QString& section, const QString& key, const QString& value);
    qint32 ReadInteger(const QString& section, const QString& key, qint32 defaultValue);
    void WriteInteger(const QString& section, const QString& key, qint32 value);
    bool ReadBool(const QString& section, const QString& key, bool defaultValue);
    void WriteBool(const QString& section, const QString& key, bool value);
    void ReadSection(const QString& section, QStringList& keys);
    void ReadSections(QStringList& sections);
    void ReadSectionValues(const QString& section, QStringList& lines);
    void EraseSection(const QString& section);
    // Erases every section of the list that is there, in one pass.
    void EraseSections(const QStringList& sections);
    void DeleteKey(const QString& section, const QString& key);
    void ReadAllLines(QStringList& lines);
    void UpdateFile();
    void LoadFromFile(const QString& path);
    TColor ReadColor(const QString& section, const QString& key, TColor defaultValue);
    void WriteColor(const QString& section, const QString& key, TColor value);

    // The bytes of a value as the file holds them (section and key in UTF-8); false when the
    // key is missing. The view is valid until the next change of the content.
    bool ReadBytes(QByteArrayView section, QByteArrayView key, QByteArrayView& value) {
        return LookUp(section, key, value);
    }

    void SetFileName(const QString& path);
    void ReadList(const QString& section, QStringList& items, const QString& defaultValue);
    // The stored bytes of a list's items, as ReadList reads them (a missing item is empty).
    // The views are valid until the next change of the content.
    std::vector<QByteArrayView> ReadListBytes(const QString& section);
    void WriteList(const QString& section, const QStringList& items);
    // Adds an item to a list laid out as WriteList writes it (Count, then the items 1 to n as
    // the section's last lines) as one more line, which gives the bytes writing the whole list
    // gives. False, and nothing changed, for a list laid out any other way.
    bool AppendToList(const QString& section, const QString& item);
    // The same with the items' bytes as they are to be stored: a list read with ReadListBytes
    // and put in another order is written back byte for byte, with no text made. Throws
    // ELineBreakError when an item holds a line break.
    void WriteListBytes(const QString& section, const std::vector<QByteArrayView>& items);

    // How many items a count key stands for. A missing count is none. A count that is
    // negative, does not read, or lies beyond the highest numbered key present (a name made
    // of one of the prefixes and a number from `first` on) stands for the items up to that
    // highest key, so a damaged count neither invents empty items nor hides real ones.
    qint64 ItemCount(const QString& section, const QString& countKey, const QStringList& prefixes,
                     qint64 first);

    // The loaded file had lines but not one section: whatever it is, it is not an INI file
    // this program wrote, and rewriting it would replace it.
    bool LooksForeign() const { return m_foreign; }
    // The file as loaded ended with the empty line that closes a section: a file another
    // program stopped writing halfway does not (one it never finished ends within a section).
    bool LoadedClosed() const { return m_loadedClosed; }
    // Forgets the changes made in memory, so nothing is written (not even on destruction).
    void DiscardChanges() { m_modified = false; }

    // --- changes made by others ----------------------------------------------------------
    // UpdateFile never writes over a file another program changed since it was loaded or
    // last written here: it throws EDiskChangeError instead. DiskChange tells beforehand. A
    // file that went missing is written again (re-created) by the next UpdateFile.
    //
    // Size, times and inode tell most changes; when they all agree but the file was written
    // so recently that a change within the file system's time granularity would not show,
    // the bytes are read and hashed.
    TDiskChange DiskChange();
    // The file as it stands now counts as the one loaded: the next UpdateFile replaces it.
    // When there is no file, the next UpdateFile writes the whole content again.
    void AcceptDiskChange();
    // Forgets the content in memory and loads the file again. When the file cannot be read,
    // this throws and the content in memory stays as it was.
    void Reload();
    // The same with a file read already (a fresh engine over the same path, checked by the
    // caller): its content, what it knows of the file and the changes made to it since it
    // was read (they still wait to be written) come over; fresh is left empty.
    void Reload(TBigIniFile& fresh);
    // Writes the content, as in memory, to another file (atomically, like UpdateFile). The
    // document's own file and its state are left alone.
    void SaveCopy(const QString& path) const;
    // Called by every save between its check of the file and the replace, with the file's
    // path: tests put another writer's change into that moment.
    static inline std::function<void(const QString&)> BeforeReplaceHook;
    // Called each time a save finds the file locked by another writer and waits: tests learn
    // that the other writer is queued.
    static inline std::function<void()> LockWaitHook;
    // Saves write a file with no name first where the file system has them (O_TMPFILE). Off,
    // they write as on one that has none (FAT, many FUSE and network file systems): tests
    // take that path on any machine.
    static inline bool UnnamedFiles = true;
    // How long a save waits for another writer's lock on the file.
    static inline int LockWaitMs = 15000;
    // The time granularity assumed of a file system: FAT keeps two seconds. Those that keep
    // nanoseconds (ext4, XFS, Btrfs, tmpfs, F2FS, ZFS) take them from the kernel's clock
    // tick, a few ms: two ticks of CLOCK_REALTIME_COARSE are allowed, at most the fine
    // granularity below.
    static constexpr qint64 TimeGranularityNs = 2'000'000'000;
    static constexpr qint64 FineTimeGranularityNs = 50'000'000;

    const QString& FileName() const { return m_fileName; }
    // The file as last loaded or written here.
    const TDiskStamp& Stamp() const { return m_stamp; }
    bool Modified() const { return m_modified; }
    // Changes whenever the content may have: a write, a load, a reload. No two contents of
    // any file in one run share a value, so a reader that kept it knows whether what it read
    // still stands.
    quint64 Revision() const { return m_revision; }
    qint32 BufferSize() const { return m_bufferSize; }

    // The sections as stored: how many, a section's position (-1 when missing), its name and
    // its lines' bytes. The views are valid until the next change of the content.
    qsizetype SectionCount() { return m_sections.Count(); }
    qsizetype SectionIndex(QByteArrayView name) { return m_sections.IndexOf(name); }
    bool HasSection(QByteArrayView name) { return m_sections.Find(name) >= 0; }
    // The same without remembering what was found: readers on several threads may ask while
    // nothing writes to the file.
    bool HasSectionShared(QByteArrayView name) const { return m_sections.Lookup(name) >= 0; }
    QByteArrayView SectionName(qsizetype index);
    // Keys read together from many sections (up to 32): what tells a line's name apart is
    // worked out once.
    class TKeySet {
    public:
        TKeySet(const QByteArrayView* keys, int count); // up to 32 keys, kept by reference
    private:
        friend class TBigIniFile;
        const QByteArrayView* m_keys;
        int m_count;
        quint32 m_all = 0;                                   // the keys that can name a line
        std::array<std::array<quint32, 256>, 2> m_byPrint{}; // [wide] fingerprint -> keys
        std::array<std::array<quint32, 32>, 2> m_bits{};     // [wide] key -> name bits
    };
    // The bytes of the keys in one section, in one pass over its lines: found[i] tells
    // whether key i is there, values[i] then holds what ReadBytes would give; raw, when
    // given, receives where the section stands (-1: missing), for SectionLayout. This read
    // changes nothing (not even what the last lookup found), so readers on several threads
    // may share one file while nothing writes to it.
    void ReadBytes(QByteArrayView section, const TKeySet& keys, QByteArrayView* values, bool* found,
                   qsizetype* raw = nullptr) const;
    // Where sections stand stays the same while this does (see TSectionList::Generation): a
    // reader may keep a section's raw position with it, and ask whether it is still live.
    quint64 SectionLayout() const { return m_sections.Generation(); }
    qsizetype RawSectionCount() const { return m_sections.RawCount(); }
    QByteArrayView RawSectionName(qsizetype raw) const { return m_sections.Name(m_sections[raw]); }
    bool IsLiveSection(qsizetype raw) const {
        return raw >= 0 && raw < m_sections.RawCount() && !m_sections[raw].Is(TIniSection::Erased);
    }

    // A reader that knows which sections it reads next (in an order that jumps about the
    // file) asks memory for them ahead, in three steps a few sections apart, none of which
    // waits: the hash table's slot (step 0), the section's record (1), its lines (2).
    static quint32 SectionHash(QByteArrayView name) { return quint32(IniNameHash(name, 0)); }
    void PrefetchSection(quint32 hash, int step) const;
    std::vector<QByteArrayView> SectionLines(qsizetype index);

    // The stored bytes of a multi-line value's lines, as ReadMultiLine would read them (a
    // missing line is empty). The views are valid until the next change of the content.
    std::vector<QByteArrayView> MultiLineValues(const QString& section, const QString& name);

    // --- searching the loaded bytes ---------------------------------------------------------
    // The lines of one section as a search meets them; valid while the search calls back.
    class TSectionLines {
    public:
        QByteArrayView Name() const { return m_file->m_sections.Name(*m_section); }
        qsizetype Raw() const { return m_raw; } // where the section stands

        qsizetype Count() const { return m_section->Count; }
        // A line's name (the bytes before its first "="); false when it has no "=".
        bool Key(qsizetype line, QByteArrayView& key) const;
        // A line's value: the bytes after its first "=".
        QByteArrayView Value(qsizetype line) const;
        // The first line with this name (ASCII case ignored), as a key lookup finds it; -1
        // when none.
        qsizetype Find(QByteArrayView key) const;
        // Whether the line is an item that a numbered run (prefix + number, counted by
        // countKey) reads: the first line of its name, with the count there, and its number
        // within the count (when that reads) and within the lines + MaxGap.
        bool CountedItem(qsizetype line, QByteArrayView prefix, QByteArrayView countKey) const;

    private:
        friend class TBigIniFile;
        TSectionLines(const TBigIniFile* file, qsizetype raw)
            : m_file(file), m_section(&file->m_sections[raw]), m_raw(raw) {}
        const TBigIniFile* m_file;
        const TIniSection* m_section;
        qsizetype m_raw;
    };
    // Calls f(lines, line) for every line whose value holds `wanted` (a to z in the bytes
    // raised when ignoreCase; wanted is raised already). The sections are split into parts
    // searched at once, one a core (see Parts.h): each part reads its sections in the order
    // they stand in memory, so the loaded block is read once from end to end. f is called
    // from several threads at once, each section's lines from one: it must only read the
    // file, and keep what it finds by section (lines.Raw()). When f returns true the rest of
    // that section is passed over. Lines without "=" are never reported. With a key prefix,
    // only lines whose names start with it (ASCII case ignored) count.
    template <typename F>
    void FindInValues(QByteArrayView keyPrefix, QByteArrayView wanted, bool ignoreCase, F&& f) {
        FindInValues(keyPrefix, wanted, ignoreCase, &f,
                     [](void* context, const TSectionLines& lines, qsizetype line) {
                         return (*static_cast<std::remove_reference_t<F>*>(context))(lines, line);
                     });
    }
    template <typename F> void FindInValues(QByteArrayView wanted, bool ignoreCase, F&& f) {
        FindInValues(QByteArrayView(), wanted, ignoreCase, std::forward<F>(f));
    }
    using THitVisitor = bool (*)(void* context, const TSectionLines& lines, qsizetype line);
    void FindInValues(QByteArrayView keyPrefix, QByteArrayView wanted, bool ignoreCase,
                      void* context, THitVisitor visit);

    // Keys numbered far beyond the lines a section has (a key "2000000000") would make a
    // reader fill billions of gaps with defaults: no count goes past lines + this.
    static constexpr qsizetype MaxGap = 65536;

private:
    friend void WriteMultiLine(TBigIniFile*, const QString&, const QString&, const QStringList*);
    struct TKey;

    // --- lines -----------------------------------------------------------------------------
    quint64 LineAddress(const TIniSection& s, qsizetype i) const {
        if (s.Is(TIniSection::Wide))
            return IniRecord::WideAddress(m_wide[s.First + i]);
        return s.NameAddress() + (m_compact[s.First + i] & 0xFFFF);
    }
    const char* LineData(const TIniSection& s, qsizetype i) const {
        return m_store.At(LineAddress(s, i));
    }
    QByteArrayView LineView(const TIniSection& s, qsizetype i) const {
        const char* p = LineData(s, i);
        return QByteArrayView(p, IniLineEnd(p) - p);
    }
    // The bytes of a pristine section from its "[" to the end of the empty line after it.
    qsizetype PristineSize(const TIniSection& s) const {
        if (!s.Is(TIniSection::Wide) && s.Capacity > 0)
            return s.Capacity;
        return IniLineEnd(LineData(s, s.Count - 1)) + 4 - (m_store.At(s.NameAddress()) - 1);
    }
    // The length of a line's name, -1 when it has no "=".
    qsizetype LineNameSize(const TIniSection& s, qsizetype i) const;
    // Calls f(data, nameSize) for every line in order (nameSize -1: no "=").
    template <typename F> void ForEachLine(const TIniSection& s, F&& f) const {
        for (qsizetype i = 0; i < qsizetype(s.Count); ++i)
            f(LineData(s, i), LineNameSize(s, i));
    }
    bool NameIs(const TIniSection& s, qsizetype i, const char* data, QByteArrayView key) const;
    qsizetype FindLine(const TIniSection& s, const TKey& key) const;
    // Makes the section's records wide and writable (it is written line by line from now).
    void Widen(TIniSection& s);
    void AppendRecord(qsizetype section, quint64 record);
    void EraseLines(TIniSection& s, const std::vector<bool>& erase);

    // --- sections and keys -----------------------------------------------------------------
    qsizetype FindSection(QByteArrayView name, bool create);
    qsizetype SectionOf(const QString& name);
    void Prefetch(const TIniSection& s) const;
    qsizetype AddSection(QByteArrayView name);
    // The section (raw position, -1 when missing) and the key's line in it (-1 when missing).
    qsizetype FindKey(QByteArrayView section, QByteArrayView key, bool create, qsizetype* line);
    bool LookUp(qsizetype section, QByteArrayView key, QByteArrayView& value);
    bool LookUp(QByteArrayView section, QByteArrayView key, QByteArrayView& value) {
        return LookUp(FindSection(section, false), key, value);
    }
    void WriteLine(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    void PutLine(qsizetype section, qsizetype index, QByteArrayView key, QByteArrayView value);
    bool PutLineUnmarked(qsizetype section, qsizetype index, QByteArrayView key,
                         QByteArrayView value);
    std::vector<QByteArrayView> NumberedValues(qsizetype section, QByteArrayView prefix,
                                               qint64 first, qint64 count);
    void ReadNumbered(qsizetype section, QByteArrayView prefix, qint64 first, qint64 count,
                      const QString& defaultValue, QStringList& items);
    // Writes items [0, count) as keys prefix + (first + j): value(j, put) calls put with the
    // bytes of item j.
    template <typename Value>
    void WriteNumbered(qsizetype section, QByteArrayView prefix, qint64 first, qint64 count,
                       Value&& value);
    template <typename Value> void WriteListOf(const QString& section, qint64 count, Value&& value);
    qint64 ItemCount(qsizetype section, QByteArrayView countKey, const QList<QByteArray>& prefixes,
                     qint64 first);
    void ForgetPlaces();

    // --- files -----------------------------------------------------------------------------
    void WriteContent(int fd, qsizetype& written, TContentHash& hash) const;
    bool WriteUnnamed(const QString& target, const QString& shown, qsizetype& written,
                      TContentHash& hash, const TExpectedFile* expected) const;
    void WriteSaveFile(const QString& target, const QString& shown, qsizetype& written,
                       TContentHash& hash, const TExpectedFile* expected) const;
    void Parse(const char* data, qsizetype size, quint64 address);
    // pristineSize: the section's bytes when they are as written back, else 0.
    void CloseSection(qsizetype section, const quint64* records, qsizetype n,
                      qsizetype pristineSize);
    void StampFile(const QString& path, quint64 hash);
    void ReleaseContent();
    void CompactStorage(qsizetype liveBytes);
    void ReleaseDeadBytes(qsizetype liveBytes);
    void SwapContent(TBigIniFile& other) noexcept;

    QString m_fileName;
    bool m_modified = false;
    // The last write failed (and was reported to its caller) and nothing changed since: the
    // destructor does not try it again.
    bool m_writeFailed = false;
    void MarkModified() {
        m_modified = true;
        m_writeFailed = false;
        m_revision = NextIniStamp();
    }
    quint64 m_revision = NextIniStamp();
    bool m_foreign = false;
    bool m_loadedClosed = false;
    TDiskStamp m_stamp;
    qint32 m_bufferSize = 524287;

    TIniStore m_store;
    TSectionList m_sections{m_store};
    TPagedArray<quint32> m_compact;
    TPagedArray<quint64> m_wide;
    qsizetype m_wideDead = 0; // wide records left behind by sections that moved
    qsizetype m_released = 0; // bytes of dead lines whose pages went back to the system

    // The section the last key access found or created, and the text it was asked by: a
    // caller reading many keys of one section with one string finds it without a lookup.
    qsizetype m_current = -1;
    quint64 m_currentGeneration = 0;
    QString m_currentText;
};

// The multi-line encoding: N "Count" holds the number of lines, N "Line0" ... the lines.
void ReadMultiLine(TBigIniFile* file, const QString& section, const QString& name,
                   QStringList* lines);
void WriteMultiLine(TBigIniFile* file, const QString& section, const QString& name,
                    const QStringList* lines);
