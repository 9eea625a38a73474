#pragma once

// The INI engine behind every file Jotwell keeps: documents, the settings file and
// update-definition files. The whole file is loaded once; reads are answered from memory,
// writes change memory, and the file is written back (atomically) by UpdateFile.
//
// Lines are kept as the bytes they were loaded with, so a line nobody touched is written
// back exactly as it was read, whatever it holds. The loaded file stays in one buffer and
// the lines refer into it; lines written later live in a small arena.

#include "storage/DiskStamp.h"
#include "storage/Errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

// A colour in the stored 32-bit layout: 00BBGGRR for plain colours, plus the special values
// of the colour table (clNone, clDefault and the system colours 80000000 hex + index).
using TColor = qint32;

// The colour text of a colour: its name from the colour table, else "$" and 8 hex digits.
QString ColorToString(TColor color);
// Reads a colour text back: a name from the table (any case) or an integer text.
// Throws EColorConvertError when the text is neither.
TColor StringToColor(const QString& text);
// The integer rules of the engine: decimal, or hexadecimal after "$" or "0x" (any case).
bool TryParseIniInteger(QByteArrayView text, qint32& value);

// The text of stored bytes, read as UTF-8. A byte-order mark at the start is part of the
// text (QString::fromUtf8 would drop it), so a read gives the line's text exactly.
QString IniText(QByteArrayView bytes);
// Section and key names compare ignoring ASCII case; every name Jotwell writes is ASCII.
bool IniNameEquals(QByteArrayView a, QByteArrayView b) noexcept;
size_t IniNameHash(QByteArrayView name, size_t seed) noexcept;

// A block of bytes for a loaded file: 2 MB aligned and advised for transparent huge pages,
// so that a large document is mapped in 2 MB pages rather than faulted in 4 KB at a time.
class TByteBlock {
public:
    TByteBlock() = default;
    explicit TByteBlock(qsizetype size);
    ~TByteBlock();
    TByteBlock(TByteBlock&& other) noexcept;
    TByteBlock& operator=(TByteBlock&& other) noexcept;
    TByteBlock(const TByteBlock&) = delete;
    TByteBlock& operator=(const TByteBlock&) = delete;

    char* data() const { return m_data; }
    qsizetype size() const { return m_size; }
    // Keeps the first size bytes (never more than the block holds).
    void Shrink(qsizetype size) { m_size = std::min(size, m_size); }

private:
    char* m_data = nullptr;
    qsizetype m_size = 0;
};

// One line of a section: its bytes, the length of its name (the text before the first
// "=") and a fingerprint of the name, so that a key lookup reads the bytes of hardly any
// line but the one it looks for.
struct TIniLine {
    static constexpr quint16 NoName = 0xFFFF;   // the line has no "="
    static constexpr quint16 LongName = 0xFFFE; // the name is at least this long

    const char* Data = nullptr;
    qint32 Size = 0;
    quint16 NameSize = NoName;
    quint16 NameTag = 0;

    TIniLine() = default;
    explicit TIniLine(QByteArrayView bytes);
    QByteArrayView View() const { return QByteArrayView(Data, Size); }
    // The name's length, -1 when the line has no "=".
    qsizetype NameLength() const;
    static quint16 TagOf(QByteArrayView name);
    friend bool operator==(const TIniLine& a, const TIniLine& b) { return a.View() == b.View(); }
};

// One section: its name as it stood in the header (or as first written) and its lines.
struct TIniSection {
    QByteArray Name;
    std::vector<TIniLine> Lines;
    qsizetype Position = 0; // index in the section list, valid while the list is compact
    bool Erased = false;
};

// The sections of a file in file order. Names are unique (compared ignoring ASCII case), so
// a name lookup goes through a hash; the last section found is remembered and tried first,
// which makes the usual pattern (every key of one section, then the next) one comparison.
class TSectionList {
public:
    TSectionList();
    ~TSectionList();
    TSectionList(const TSectionList&) = delete;
    TSectionList& operator=(const TSectionList&) = delete;

    qsizetype Count();
    TIniSection* At(qsizetype index);
    // Position of the named section, -1 when missing; remembers it in LastFoundIndex.
    qsizetype IndexOf(QByteArrayView name);
    // The named section or nullptr; the section found last is tried first.
    TIniSection* Find(QByteArrayView name);
    TIniSection* Add(QByteArrayView name);
    void Erase(TIniSection* section);
    void Clear();
    void Swap(TSectionList& other) noexcept;

    template <typename F> void ForEach(F&& f) const {
        for (const auto& s : m_items)
            if (!s->Erased)
                f(*s);
    }

private:
    struct Key {
        QByteArrayView Name;
        friend bool operator==(const Key& a, const Key& b) noexcept {
            return IniNameEquals(a.Name, b.Name);
        }
        friend size_t qHash(const Key& key, size_t seed) noexcept {
            return IniNameHash(key.Name, seed);
        }
    };
    void Compact();

    std::vector<std::unique_ptr<TIniSection>> m_items;
    QHash<Key, TIniSection*> m_index;
    TIniSection* m_last = nullptr;
    qsizetype m_erased = 0;
};

// What became of a file on disk since it was loaded or last written here.
enum class TDiskChange {
    None,    // it is the file as loaded or last written
    Changed, // another program changed, replaced or created it
    Missing, // it was there, and now is not (deleted or moved)
};

class TBigIniFile {
public:
    explicit TBigIniFile(const QString& path);
    virtual ~TBigIniFile();
    TBigIniFile(const TBigIniFile&) = delete;
    TBigIniFile& operator=(const TBigIniFile&) = delete;

    virtual QString ReadString(const QString& section, const QString& key,
                               const QString& defaultValue);
    virtual void WriteString(const QString& section, const QString& key, const QString& value);
    virtual qint32 ReadInteger(const QString& section, const QString& key, qint32 defaultValue);
    virtual void WriteInteger(const QString& section, const QString& key, qint32 value);
    virtual bool ReadBool(const QString& section, const QString& key, bool defaultValue);
    virtual void WriteBool(const QString& section, const QString& key, bool value);
    virtual void ReadSection(const QString& section, QStringList& keys);
    virtual void ReadSections(QStringList& sections);
    virtual void ReadSectionValues(const QString& section, QStringList& lines);
    virtual void EraseSection(const QString& section);
    virtual void DeleteKey(const QString& section, const QString& key);
    virtual void ReadAllLines(QStringList& lines);
    virtual void UpdateFile();
    virtual void LoadFromFile(const QString& path);
    virtual TColor ReadColor(const QString& section, const QString& key, TColor defaultValue);
    virtual void WriteColor(const QString& section, const QString& key, TColor value);

    // The bytes of a value as the file holds them (section and key in UTF-8); false when the
    // key is missing. The view is valid until the next change of the content.
    bool ReadBytes(QByteArrayView section, QByteArrayView key, QByteArrayView& value) {
        return LookUp(section, key, value);
    }

    void SetFileName(const QString& path);
    void ReadList(const QString& section, QStringList& items, const QString& defaultValue);
    void WriteList(const QString& section, const QStringList& items);

    // How many items a count key stands for. A missing count is none. A count that is
    // negative, does not read, or lies beyond the highest numbered key present (a name made
    // of one of the prefixes and a number from `first` on) stands for the items up to that
    // highest key, so a damaged count neither invents empty items nor hides real ones.
    qint64 ItemCount(const QString& section, const QString& countKey, const QStringList& prefixes,
                     qint64 first);

    // The loaded file had lines but not one section: whatever it is, it is not an INI file
    // this program wrote, and rewriting it would replace it.
    bool LooksForeign() const { return m_foreign; }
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
    // Writes the content, as in memory, to another file (atomically, like UpdateFile). The
    // document's own file and its state are left alone.
    void SaveCopy(const QString& path) const;
    // The time granularity assumed of every file system: FAT keeps two seconds.
    static constexpr qint64 TimeGranularityNs = 2'000'000'000;

    const QString& FileName() const { return m_fileName; }
    bool Modified() const { return m_modified; }
    qint32 BufferSize() const { return m_bufferSize; }
    TSectionList& Sections() { return m_sections; }

    // The stored bytes of a multi-line value's lines, as ReadMultiLine would read them (a
    // missing line is empty). The views are valid until the next change of the content.
    std::vector<QByteArrayView> MultiLineValues(const QString& section, const QString& name);

    // Keys numbered far beyond the lines a section has (a key "2000000000") would make a
    // reader fill billions of gaps with defaults: no count goes past lines + this.
    static constexpr qsizetype MaxGap = 65536;

private:
    friend void WriteMultiLine(TBigIniFile*, const QString&, const QString&, const QStringList*);

    TIniSection* FindSection(QByteArrayView name, bool create);
    qsizetype FindKey(QByteArrayView section, QByteArrayView key, bool create, TIniSection** lines);
    bool LookUp(QByteArrayView section, QByteArrayView key, QByteArrayView& value);
    void WriteLine(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    void PutLine(TIniSection* section, qsizetype index, QByteArrayView key, QByteArrayView value);
    std::vector<QByteArrayView> NumberedValues(QByteArrayView section, QByteArrayView prefix,
                                               qint64 first, qint64 count);
    void ReadNumbered(QByteArrayView section, QByteArrayView prefix, qint64 first, qint64 count,
                      const QString& defaultValue, QStringList& items);
    void WriteNumbered(TIniSection* section, QByteArrayView prefix, qint64 first,
                       const QStringList& items,
                       const QHash<QString, QByteArrayView>* rawValues = nullptr);
    QByteArrayView Store(QByteArrayView bytes);
    QByteArrayView StoreLine(QByteArrayView key, QByteArrayView value);
    qint64 ItemCount(TIniSection* section, QByteArrayView countKey,
                     const QList<QByteArray>& prefixes, qint64 first);
    void WriteContent(int fd, qsizetype& written, TContentHash& hash) const;
    bool WriteUnnamed(const QString& target, const QString& shown, qsizetype& written,
                      TContentHash& hash) const;
    void WriteSaveFile(const QString& target, const QString& shown, qsizetype& written,
                       TContentHash& hash) const;
    void Parse(TByteBlock data);
    void StampFile(const QString& path, quint64 hash);
    void ReleaseContent();
    void CompactStorage(qsizetype liveBytes);

    QString m_fileName;
    bool m_modified = false;
    bool m_foreign = false;
    TDiskStamp m_stamp;
    TSectionList m_sections;
    TIniSection* m_current = nullptr; // the section the last key access found or created
    qint32 m_bufferSize = 524287;

    std::vector<TByteBlock> m_loaded;             // the bytes of the loaded file(s)
    std::vector<std::unique_ptr<char[]>> m_arena; // lines written since
    char* m_arenaNext = nullptr;
    qsizetype m_arenaFree = 0;
    qsizetype m_arenaBytes = 0;
};

// The multi-line encoding: N "Count" holds the number of lines, N "Line0" ... the lines.
void ReadMultiLine(TBigIniFile* file, const QString& section, const QString& name,
                   QStringList* lines);
void WriteMultiLine(TBigIniFile* file, const QString& section, const QString& name,
                    const QStringList* lines);
