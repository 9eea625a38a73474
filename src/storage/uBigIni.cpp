#include "storage/uBigIni.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// The UTF-8 bytes of a (usually short, usually ASCII) name or value without a heap
// allocation in the common case.
class Utf8 {
public:
    explicit Utf8(QStringView text) {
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
    QByteArrayView View() const { return m_view; }

private:
    char m_small[192];
    QByteArray m_large;
    QByteArrayView m_view;
};

bool hasLineBreak(QStringView text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

void refuseLineBreaks(QStringView section, QStringView key, QStringView value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw ELineBreakError(
            QStringLiteral("Cannot store \"%1\" in section \"%2\": a line break would split "
                           "the line in the file.")
                .arg(key.toString().simplified(), section.toString().simplified()));
}

// The value of a line "key=value" when its name equals the key; keys hold no "=".
bool matchKey(const TIniLine& line, QByteArrayView key, QByteArrayView& value) {
    const qsizetype k = key.size();
    if (k < TIniLine::LongName) {
        if (line.NameSize != k || line.NameTag != TIniLine::TagOf(key))
            return false;
    } else if (line.NameLength() != k) {
        return false;
    }
    if (!IniNameEquals(QByteArrayView(line.Data, k), key))
        return false;
    value = QByteArrayView(line.Data + k + 1, line.Size - k - 1);
    return true;
}

// Decimal digits without sign or leading zero ("0" itself allowed): the names of the
// numbered keys as the engine writes them.
bool parseKeyNumber(QByteArrayView digits, qint64& number) {
    const qsizetype n = digits.size();
    if (n == 0 || n > 18 || (n > 1 && digits[0] == '0'))
        return false;
    qint64 v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    number = v;
    return true;
}

// For a line named prefix + number, the number; the name is the text before the first "=".
bool numberedKey(const TIniLine& line, QByteArrayView prefix, qint64& number,
                 QByteArrayView& value) {
    const qsizetype p = prefix.size();
    // Numbered names are the prefix and at most 18 digits.
    const qsizetype n = line.NameSize == TIniLine::NoName ? -1 : qsizetype(line.NameSize);
    if (n <= p || n > p + 18 || !IniNameEquals(QByteArrayView(line.Data, p), prefix))
        return false;
    if (!parseKeyNumber(QByteArrayView(line.Data + p, n - p), number))
        return false;
    value = QByteArrayView(line.Data + n + 1, line.Size - n - 1);
    return true;
}

// Whether a stored value that differs in its bytes from a new one still reads as the same
// text: a value that is not valid UTF-8 reads with replacement characters, and writing that
// text back must not replace the bytes the file had.
bool readsAs(QByteArrayView stored, QByteArrayView value) {
    if (stored.isValidUtf8())
        return false; // valid UTF-8 reads back to different text when the bytes differ
    return IniText(stored) == IniText(value);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Names

TIniLine::TIniLine(QByteArrayView bytes) : Data(bytes.data()), Size(qint32(bytes.size())) {
    const void* eq =
        bytes.isEmpty() ? nullptr : std::memchr(bytes.data(), '=', size_t(bytes.size()));
    if (!eq)
        return;
    const qsizetype n = static_cast<const char*>(eq) - bytes.data();
    NameSize = n < LongName ? quint16(n) : LongName;
    NameTag = TagOf(bytes.first(n));
}

qsizetype TIniLine::NameLength() const {
    if (NameSize == NoName)
        return -1;
    if (NameSize < LongName)
        return NameSize;
    return static_cast<const char*>(std::memchr(Data, '=', size_t(Size))) - Data;
}

quint16 TIniLine::TagOf(QByteArrayView name) {
    if (name.isEmpty())
        return 0;
    return quint16((quint8(lowerAscii(name.front())) << 8) | quint8(lowerAscii(name.back())));
}

QString IniText(QByteArrayView bytes) {
    static constexpr QByteArrayView mark("\xEF\xBB\xBF");
    qsizetype marks = 0;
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
    if (n == 0 || std::memcmp(p, q, size_t(n)) == 0)
        return true;
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] != q[i] && lowerAscii(p[i]) != lowerAscii(q[i]))
            return false;
    return true;
}

size_t IniNameHash(QByteArrayView name, size_t seed) noexcept {
    quint64 h = 14695981039346656037ull ^ quint64(seed);
    for (char c : name) {
        h ^= quint8(lowerAscii(c));
        h *= 1099511628211ull;
    }
    return size_t(h ^ (h >> 29));
}

// ---------------------------------------------------------------------------------------
// TSectionList

TSectionList::TSectionList() = default;
TSectionList::~TSectionList() = default;

qsizetype TSectionList::Count() {
    Compact();
    return qsizetype(m_items.size());
}

TIniSection* TSectionList::At(qsizetype index) {
    Compact();
    return m_items.at(size_t(index)).get();
}

qsizetype TSectionList::IndexOf(QByteArrayView name) {
    TIniSection* section = Find(name);
    if (!section)
        return -1;
    Compact();
    return section->Position;
}

TIniSection* TSectionList::Find(QByteArrayView name) {
    if (m_last && IniNameEquals(m_last->Name, name))
        return m_last;
    const auto it = m_index.constFind(Key{name});
    if (it != m_index.constEnd()) {
        m_last = it.value();
        return m_last;
    }
    // A name read from a section header that is not valid UTF-8 comes back with replacement
    // characters (U+FFFD); it still names that section.
    if (!name.contains(QByteArrayView("\xEF\xBF\xBD")))
        return nullptr;
    const QString wanted = IniText(name);
    for (const auto& s : m_items) {
        if (!s->Erased && !QByteArrayView(s->Name).isValidUtf8() &&
            IniText(s->Name).compare(wanted, Qt::CaseInsensitive) == 0) {
            m_last = s.get();
            return m_last;
        }
    }
    return nullptr;
}

TIniSection* TSectionList::Add(QByteArrayView name) {
    auto section = std::make_unique<TIniSection>();
    section->Name = name.toByteArray();
    section->Position = qsizetype(m_items.size());
    TIniSection* added = section.get();
    m_items.push_back(std::move(section));
    m_index.insert(Key{added->Name}, added);
    m_last = added;
    return added;
}

void TSectionList::Erase(TIniSection* section) {
    m_index.remove(Key{section->Name});
    section->Erased = true;
    section->Lines = {};
    if (m_last == section)
        m_last = nullptr;
    ++m_erased;
    // Erased entries are swept out in bulk, so erasing many sections stays linear.
    if (m_erased > 64 && m_erased * 2 > qsizetype(m_items.size()))
        Compact();
}

void TSectionList::Clear() {
    m_index.clear();
    m_items.clear();
    m_last = nullptr;
    m_erased = 0;
}

void TSectionList::Swap(TSectionList& other) noexcept {
    m_index.swap(other.m_index);
    m_items.swap(other.m_items);
    std::swap(m_last, other.m_last);
    std::swap(m_erased, other.m_erased);
}

void TSectionList::Compact() {
    if (m_erased == 0)
        return;
    std::erase_if(m_items, [](const auto& s) { return s->Erased; });
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->Position = qsizetype(i);
    m_erased = 0;
}

// ---------------------------------------------------------------------------------------
// TBigIniFile: life cycle, loading, writing back

TBigIniFile::TBigIniFile(const QString& path) {
    SetFileName(path);
}

TBigIniFile::~TBigIniFile() {
    // Callers that must know about a failed write call UpdateFile themselves; a destructor
    // cannot throw, so the last chance is to say so loudly.
    try {
        UpdateFile();
    } catch (const EJotwellError& e) {
        qCritical("%s", qUtf8Printable(e.Message()));
    }
}

void TBigIniFile::SetFileName(const QString& path) {
    UpdateFile();
    ReleaseContent();
    m_fileName = path;
    if (!path.isEmpty())
        LoadFromFile(path);
    m_modified = false;
}

void TBigIniFile::ReleaseContent() {
    m_foreign = false;
    m_sections.Clear();
    m_current = nullptr;
    m_loaded.clear();
    m_arena.clear();
    m_arenaNext = nullptr;
    m_arenaFree = 0;
    m_arenaBytes = 0;
}

QByteArrayView TBigIniFile::Store(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    if (n > m_arenaFree) {
        const qsizetype chunk = std::max<qsizetype>(64 * 1024, n);
        m_arena.emplace_back(new char[size_t(chunk)]);
        m_arenaNext = m_arena.back().get();
        m_arenaFree = chunk;
        m_arenaBytes += chunk;
    }
    char* at = m_arenaNext;
    if (n > 0)
        std::memcpy(at, bytes.data(), size_t(n));
    m_arenaNext += n;
    m_arenaFree -= n;
    return QByteArrayView(at, n);
}

QByteArrayView TBigIniFile::StoreLine(QByteArrayView key, QByteArrayView value) {
    QVarLengthArray<char, 512> line;
    line.append(key.data(), key.size());
    line.append('=');
    line.append(value.data(), value.size());
    return Store(QByteArrayView(line.constData(), line.size()));
}

// ---------------------------------------------------------------------------------------
// Sections and keys

TIniSection* TBigIniFile::FindSection(QByteArrayView name, bool create) {
    if (m_current && !m_current->Erased && IniNameEquals(m_current->Name, name))
        return m_current;
    TIniSection* section = m_sections.Find(name);
    if (!section && create)
        section = m_sections.Add(name);
    if (section)
        m_current = section;
    return section;
}

qsizetype TBigIniFile::FindKey(QByteArrayView section, QByteArrayView key, bool create,
                               TIniSection** lines) {
    TIniSection* s = FindSection(section, create);
    *lines = s;
    // A key with "=" in it can never equal the name of a line, which ends at its first "=".
    if (!s || key.contains('='))
        return -1;
    QByteArrayView value;
    const auto& all = s->Lines;
    for (size_t i = 0; i < all.size(); ++i)
        if (matchKey(all[i], key, value))
            return qsizetype(i);
    return -1;
}

bool TBigIniFile::LookUp(QByteArrayView section, QByteArrayView key, QByteArrayView& value) {
    TIniSection* s = nullptr;
    const qsizetype i = FindKey(section, key, false, &s);
    if (i < 0)
        return false;
    const TIniLine& line = s->Lines[size_t(i)];
    value = QByteArrayView(line.Data + key.size() + 1, line.Size - key.size() - 1);
    return true;
}

void TBigIniFile::WriteLine(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
    TIniSection* s = nullptr;
    const qsizetype i = FindKey(section, key, true, &s);
    PutLine(s, i, key, value);
}

// Appends the line key=value (index -1) or puts it in place of line index; only a line that
// differs, in case too, is a change.
void TBigIniFile::PutLine(TIniSection* s, qsizetype index, QByteArrayView key,
                          QByteArrayView value) {
    if (index < 0) {
        s->Lines.emplace_back(StoreLine(key, value));
        m_modified = true;
        return;
    }
    const QByteArrayView stored = s->Lines[size_t(index)].View();
    const qsizetype k = key.size();
    if (stored.size() > k && std::memcmp(stored.data(), key.data(), size_t(k)) == 0) {
        const QByteArrayView old = stored.sliced(k + 1);
        if (old == value || readsAs(old, value))
            return;
    }
    s->Lines[size_t(index)] = TIniLine(StoreLine(key, value));
    m_modified = true;
}

QString TBigIniFile::ReadString(const QString& section, const QString& key,
                                const QString& defaultValue) {
    QByteArrayView value;
    if (!LookUp(Utf8(section), Utf8(key), value))
        return defaultValue;
    return IniText(value);
}

void TBigIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    if (key.isEmpty()) {
        if (section.isEmpty() && value.isEmpty())
            UpdateFile();
        else
            EraseSection(section);
        return;
    }
    refuseLineBreaks(section, key, value);
    WriteLine(Utf8(section), Utf8(key), Utf8(value));
}

qint32 TBigIniFile::ReadInteger(const QString& section, const QString& key, qint32 defaultValue) {
    QByteArrayView text;
    qint32 value = 0;
    if (LookUp(Utf8(section), Utf8(key), text) && TryParseIniInteger(text, value))
        return value;
    return defaultValue;
}

void TBigIniFile::WriteInteger(const QString& section, const QString& key, qint32 value) {
    WriteString(section, key, QString::number(value));
}

bool TBigIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TBigIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

TColor TBigIniFile::ReadColor(const QString& section, const QString& key, TColor defaultValue) {
    return StringToColor(ReadString(section, key, ColorToString(defaultValue)));
}

void TBigIniFile::WriteColor(const QString& section, const QString& key, TColor value) {
    WriteString(section, key, ColorToString(value));
}

void TBigIniFile::ReadSection(const QString& section, QStringList& keys) {
    const TIniSection* s = m_sections.Find(Utf8(section));
    if (!s)
        return;
    for (const TIniLine& line : s->Lines) {
        const qsizetype n = line.NameLength();
        keys.append(n < 0 ? QString() : IniText(QByteArrayView(line.Data, n)));
    }
}

void TBigIniFile::ReadSections(QStringList& sections) {
    sections.clear();
    m_sections.ForEach([&](const TIniSection& s) { sections.append(IniText(s.Name)); });
}

void TBigIniFile::ReadSectionValues(const QString& section, QStringList& lines) {
    const TIniSection* s = m_sections.Find(Utf8(section));
    if (!s)
        return;
    for (const TIniLine& line : s->Lines)
        lines.append(IniText(line.View()));
}

void TBigIniFile::EraseSection(const QString& section) {
    TIniSection* s = m_sections.Find(Utf8(section));
    if (!s)
        return;
    if (m_current == s)
        m_current = nullptr;
    m_sections.Erase(s);
    m_modified = true;
}

void TBigIniFile::DeleteKey(const QString& section, const QString& key) {
    TIniSection* s = nullptr;
    const qsizetype i = FindKey(Utf8(section), Utf8(key), true, &s);
    if (i < 0)
        return;
    s->Lines.erase(s->Lines.begin() + i);
    m_modified = true;
}

void TBigIniFile::ReadAllLines(QStringList& lines) {
    m_sections.ForEach([&](const TIniSection& s) {
        if (s.Lines.empty())
            return;
        lines.append(QLatin1Char('[') + IniText(s.Name) + QLatin1Char(']'));
        for (const TIniLine& line : s.Lines)
            lines.append(IniText(line.View()));
        lines.append(QString());
    });
}

// ---------------------------------------------------------------------------------------
// Numbered lists and multi-line values. Both read and write in one pass over the section
// and give exactly the result of reading or writing their keys one by one.

std::vector<QByteArrayView> TBigIniFile::NumberedValues(QByteArrayView section,
                                                        QByteArrayView prefix, qint64 first,
                                                        qint64 count) {
    TIniSection* s = FindSection(section, false);
    std::vector<QByteArrayView> found(static_cast<size_t>(std::max<qint64>(count, 0)));
    if (count > 0 && s && !prefix.contains('=')) {
        qint64 number = 0;
        QByteArrayView value;
        for (const TIniLine& line : s->Lines) {
            if (numberedKey(line, prefix, number, value) && number >= first &&
                number - first < count) {
                QByteArrayView& slot = found[size_t(number - first)];
                if (!slot.data()) // the first line of a name is the one a key lookup sees
                    slot = value.data() ? value : QByteArrayView("", 0);
            }
        }
    }
    return found;
}

void TBigIniFile::ReadNumbered(QByteArrayView section, QByteArrayView prefix, qint64 first,
                               qint64 count, const QString& defaultValue, QStringList& items) {
    if (count <= 0)
        return;
    const std::vector<QByteArrayView> found = NumberedValues(section, prefix, first, count);
    items.reserve(items.size() + count);
    for (const QByteArrayView& value : found)
        items.append(value.data() ? IniText(value) : defaultValue);
}

// One pass over the section: the count key, the numbered lines and the count rule at once
// (what ItemCount and NumberedValues give for lists, in three passes).
std::vector<QByteArrayView> TBigIniFile::MultiLineValues(const QString& section,
                                                         const QString& name) {
    std::vector<QByteArrayView> found;
    TIniSection* s = FindSection(Utf8(section), false);
    if (!s)
        return found;
    const Utf8 countKey(name + QStringLiteral("Count"));
    const Utf8 prefix(name + QStringLiteral("Line"));
    const qint64 bound = qint64(s->Lines.size()) + MaxGap;
    QByteArrayView countText;
    bool hasCount = false;
    bool beyond = false;
    qint64 number = 0;
    QByteArrayView value;
    for (const TIniLine& line : s->Lines) {
        if (!hasCount && matchKey(line, countKey, countText)) {
            hasCount = true;
        } else if (numberedKey(line, prefix, number, value)) {
            if (number >= bound) {
                beyond = true;
                continue;
            }
            if (size_t(number) >= found.size())
                found.resize(size_t(number) + 1);
            QByteArrayView& slot = found[size_t(number)];
            if (!slot.data()) // the first line of a name is the one a key lookup sees
                slot = value.data() ? value : QByteArrayView("", 0);
        }
    }
    if (!hasCount)
        return {};
    qint64 items = beyond ? bound : qint64(found.size());
    qint32 count = 0;
    if (TryParseIniInteger(countText, count) && count >= 0 && count < items)
        items = count;
    found.resize(size_t(items));
    return found;
}

void TBigIniFile::WriteNumbered(TIniSection* s, QByteArrayView prefix, qint64 first,
                                const QStringList& items,
                                const QHash<QString, QByteArrayView>* rawValues) {
    const qint64 count = items.size();
    std::vector<qsizetype> at(static_cast<size_t>(count), -1);
    qint64 number = 0;
    QByteArrayView value;
    for (size_t i = 0; i < s->Lines.size(); ++i)
        if (numberedKey(s->Lines[i], prefix, number, value) && number >= first &&
            number - first < count && at[size_t(number - first)] < 0)
            at[size_t(number - first)] = qsizetype(i);
    QVarLengthArray<char, 64> key;
    for (qint64 j = 0; j < count; ++j) {
        const QByteArray digits = QByteArray::number(first + j);
        key.clear();
        key.append(prefix.data(), prefix.size());
        key.append(digits.constData(), digits.size());
        const QByteArrayView keyView(key.constData(), key.size());
        const QByteArrayView raw = rawValues ? rawValues->value(items[j]) : QByteArrayView();
        if (!raw.isEmpty())
            PutLine(s, at[size_t(j)], keyView, raw);
        else
            PutLine(s, at[size_t(j)], keyView, Utf8(items[j]));
    }
}

qint64 TBigIniFile::ItemCount(TIniSection* s, QByteArrayView countKey,
                              const QList<QByteArray>& prefixes, qint64 first) {
    if (!s)
        return 0;
    QByteArrayView text;
    const auto countLine = std::find_if(s->Lines.begin(), s->Lines.end(), [&](const TIniLine& l) {
        return matchKey(l, countKey, text);
    });
    if (countLine == s->Lines.end())
        return 0;
    qint64 highest = first - 1;
    qint64 number = 0;
    QByteArrayView value;
    for (const TIniLine& line : s->Lines)
        for (const QByteArray& prefix : prefixes)
            if (numberedKey(line, prefix, number, value) && number > highest)
                highest = number;
    qint64 items = highest - first + 1;
    qint32 count = 0;
    if (TryParseIniInteger(text, count) && count >= 0 && count < items)
        items = count;
    return std::min<qint64>(items, qint64(s->Lines.size()) + MaxGap);
}

qint64 TBigIniFile::ItemCount(const QString& section, const QString& countKey,
                              const QStringList& prefixes, qint64 first) {
    QList<QByteArray> bytes;
    for (const QString& prefix : prefixes)
        bytes << prefix.toUtf8();
    return ItemCount(FindSection(Utf8(section), false), Utf8(countKey), bytes, first);
}

void TBigIniFile::ReadList(const QString& section, QStringList& items,
                           const QString& defaultValue) {
    const Utf8 name(section);
    const qint64 count = ItemCount(FindSection(name, false), "Count", {QByteArray()}, 1);
    ReadNumbered(name, QByteArrayView(), 1, count, defaultValue, items);
}

void TBigIniFile::WriteList(const QString& section, const QStringList& items) {
    for (const QString& item : items)
        refuseLineBreaks(section, QStringLiteral("Count"), item);
    const Utf8 name(section);
    TIniSection* s = FindSection(name, false);
    const std::vector<TIniLine> snapshot = s ? s->Lines : std::vector<TIniLine>();
    const qint64 oldCount = ItemCount(s, "Count", {QByteArray()}, 1);

    // Items that are not valid UTF-8 read with replacement characters; where such a text
    // comes back, in any place of the list, it is written with the bytes it was read from.
    QHash<QString, QByteArrayView> rawValues;
    {
        qint64 number = 0;
        QByteArrayView value;
        for (const TIniLine& line : snapshot)
            if (numberedKey(line, QByteArrayView(), number, value) && number >= 1 &&
                number <= oldCount && !value.isValidUtf8())
                rawValues.insert(IniText(value), value);
    }

    WriteInteger(section, QStringLiteral("Count"), qint32(items.size()));
    const bool modifiedBefore = m_modified;
    s = FindSection(name, true);

    // Delete the keys "1" to the old count: the first line of each such name goes.
    if (oldCount > 0) {
        std::vector<bool> seen(size_t(oldCount) + 1);
        qint64 number = 0;
        QByteArrayView value;
        const auto removed = std::erase_if(s->Lines, [&](const TIniLine& line) {
            if (!numberedKey(line, QByteArrayView(), number, value) || number < 1 ||
                number > oldCount || seen[size_t(number)])
                return false;
            seen[size_t(number)] = true;
            return true;
        });
        if (removed > 0)
            m_modified = true;
    }
    WriteNumbered(s, QByteArrayView(), 1, items, rawValues.isEmpty() ? nullptr : &rawValues);

    // Rewriting an unchanged list is no change.
    if (!modifiedBefore)
        m_modified =
            !std::equal(snapshot.begin(), snapshot.end(), s->Lines.begin(), s->Lines.end());
}

void ReadMultiLine(TBigIniFile* file, const QString& section, const QString& name,
                   QStringList* lines) {
    if (!file || section.isEmpty() || name.isEmpty() || !lines)
        return;
    lines->clear();
    const std::vector<QByteArrayView> values = file->MultiLineValues(section, name);
    lines->reserve(qsizetype(values.size()));
    for (const QByteArrayView value : values)
        lines->append(IniText(value)); // a missing line reads as empty
}

void WriteMultiLine(TBigIniFile* file, const QString& section, const QString& name,
                    const QStringList* lines) {
    if (!file || section.isEmpty() || name.isEmpty() || !lines)
        return;
    for (const QString& line : *lines)
        refuseLineBreaks(section, name, line);
    file->WriteInteger(section, name + QStringLiteral("Count"), qint32(lines->size()));
    TIniSection* s = file->FindSection(Utf8(section), true);
    file->WriteNumbered(s, Utf8(name + QStringLiteral("Line")), 0, *lines);
}
