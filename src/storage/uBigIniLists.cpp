// Numbered lists and multi-line values of the INI engine. Both read and write in one pass
// over the section and give exactly the result of reading or writing their keys one by one.

#include "storage/IniLines.h"
#include "storage/Parts.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cstring>

// Slot i of the result stands for the number first + i, and a null view marks a number with no
// line. With first 1 and count 3, the lines "1=a" and "3=c" give a, null, c. A line with nothing
// after its "=" still fills its slot, so test data(), not the size. The views point into the store
// and hold only until the content changes.
std::vector<QByteArrayView> TBigIniFile::NumberedValues(qsizetype section, QByteArrayView prefix,
                                                        qint64 first, qint64 count) {
    // A negative count becomes 0 here; cast to size_t as it is, it would ask for a huge vector.
    std::vector<QByteArrayView> found(static_cast<size_t>(std::max<qint64>(count, 0)));
    if (count > 0 && section >= 0 && !prefix.contains('=')) {
        qint64 number = 0;
        QByteArrayView value;
        ForEachLine(m_sections[section], [&](const char* data, qsizetype nameSize) {
            // Subtracting after the lower bound has passed, instead of computing first + count,
            // avoids an overflow near the top of qint64.
            if (IniNumberedKey(data, nameSize, prefix, number, value) && number >= first &&
                number - first < count) {
                QByteArrayView& slot = found[size_t(number - first)];
                if (!slot.data()) // the first line of a name is the one a key lookup sees
                    slot = value;
            }
        });
    }
    return found;
}

// Appends to items and leaves what is already there. The default stands in only for a missing
// number; a line with an empty value reads as empty text.
void TBigIniFile::ReadNumbered(qsizetype section, QByteArrayView prefix, qint64 first, qint64 count,
                               const QString& defaultValue, QStringList& items) {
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
    const qsizetype s = SectionOf(section);
    if (s < 0)
        return found;
    const QByteArray countKey = (name + QStringLiteral("Count")).toUtf8();
    const QByteArray prefix = (name + QStringLiteral("Line")).toUtf8();
    const TIniSection& lines = m_sections[s];
    // Limits how far one line can stretch the result: without it a single line numbered in the
    // billions would make the vector grow to match.
    const qint64 bound = qint64(lines.Count) + MaxGap;
    QByteArrayView countText;
    bool hasCount = false;
    bool beyond = false;
    qint64 number = 0;
    QByteArrayView value;
    // Once the count key has been seen, later lines of that name no longer match the first branch,
    // so the first one decides.
    ForEachLine(lines, [&](const char* data, qsizetype nameSize) {
        if (!hasCount && IniMatchKey(data, nameSize, countKey, countText)) {
            hasCount = true;
        } else if (IniNumberedKey(data, nameSize, prefix, number, value)) {
            if (number >= bound) {
                beyond = true;
                return;
            }
            if (size_t(number) >= found.size())
                found.resize(size_t(number) + 1);
            QByteArrayView& slot = found[size_t(number)];
            if (!slot.data()) // the first line of a name is the one a key lookup sees
                slot = value;
        }
    });
    // Without a count key there is no value at all, however many numbered lines exist.
    if (!hasCount)
        return {};
    qint64 items = beyond ? bound : qint64(found.size());
    qint32 count = 0;
    if (TryParseIniInteger(countText, count) && count >= 0 && count < items)
        items = count;
    // Cuts the lines past the count, or, after a number beyond the bound, fills up to the bound
    // with null views.
    found.resize(size_t(items));
    return found;
}

template <typename Value>
void TBigIniFile::WriteNumbered(qsizetype section, QByteArrayView prefix, qint64 first,
                                qint64 count, Value&& value) {
    std::vector<qsizetype> at(static_cast<size_t>(count), -1);
    qint64 number = 0;
    QByteArrayView stored;
    qsizetype index = 0;
    ForEachLine(m_sections[section], [&](const char* data, qsizetype nameSize) {
        if (IniNumberedKey(data, nameSize, prefix, number, stored) && number >= first &&
            number - first < count && at[size_t(number - first)] < 0)
            at[size_t(number - first)] = index;
        ++index;
    });
    QVarLengthArray<char, 64> key;
    key.append(prefix.data(), prefix.size());
    bool changed = false;
    for (qint64 j = 0; j < count; ++j) {
        char digits[24];
        const auto number = std::to_chars(digits, digits + sizeof digits, first + j);
        key.resize(prefix.size());
        key.append(digits, number.ptr - digits);
        const QByteArrayView keyView(key.constData(), key.size());
        value(j, [&](QByteArrayView bytes) {
            changed |= PutLineUnmarked(section, at[size_t(j)], keyView, bytes);
        });
    }
    if (changed)
        MarkModified();
}

// Items run from first to the highest number found under any of the prefixes, gaps included, and
// the count key can only lower that. Numbers 1, 2 and 5 with first 1 give 5 items; a count of 3
// makes it 3, a count of 9 leaves 5. No section or no count key means 0.
qint64 TBigIniFile::ItemCount(qsizetype section, QByteArrayView countKey,
                              const QList<QByteArray>& prefixes, qint64 first) {
    if (section < 0)
        return 0;
    const TIniSection& s = m_sections[section];
    QByteArrayView text;
    if (!LookUp(section, countKey, text))
        return 0;
    // Starting one below first makes a section without numbered lines come out as 0 items.
    qint64 highest = first - 1;
    qint64 number = 0;
    QByteArrayView value;
    ForEachLine(s, [&](const char* data, qsizetype nameSize) {
        for (const QByteArray& prefix : prefixes)
            if (IniNumberedKey(data, nameSize, prefix, number, value) && number > highest)
                highest = number;
    });
    qint64 items = highest - first + 1;
    qint32 count = 0;
    if (TryParseIniInteger(text, count) && count >= 0 && count < items)
        items = count;
    // Callers size vectors by this result, so one stray high number must not inflate it.
    return std::min<qint64>(items, qint64(s.Count) + MaxGap);
}

qint64 TBigIniFile::ItemCount(const QString& section, const QString& countKey,
                              const QStringList& prefixes, qint64 first) {
    QList<QByteArray> bytes;
    for (const QString& prefix : prefixes)
        bytes << prefix.toUtf8();
    return ItemCount(SectionOf(section), countKey.toUtf8(), bytes, first);
}

// An empty prefix makes the bare numbers "1", "2" and so on the keys. A missing section counts 0
// items, and ReadNumbered then returns before it uses the negative index.
void TBigIniFile::ReadList(const QString& section, QStringList& items,
                           const QString& defaultValue) {
    const qsizetype s = SectionOf(section);
    const qint64 count = ItemCount(s, "Count", {QByteArray()}, 1);
    ReadNumbered(s, QByteArrayView(), 1, count, defaultValue, items);
}

std::vector<QByteArrayView> TBigIniFile::ReadListBytes(const QString& section) {
    const qsizetype s = SectionOf(section);
    std::vector<QByteArrayView> items =
        NumberedValues(s, QByteArrayView(), 1, ItemCount(s, "Count", {QByteArray()}, 1));
    // Gives missing items a non-null empty view, so here, unlike in NumberedValues, a gap and an
    // empty value look the same.
    for (QByteArrayView& item : items)
        if (!item.data())
            item = QByteArrayView("", 0);
    return items;
}

void TBigIniFile::WriteList(const QString& section, const QStringList& items) {
    // Comes before the first write, so a refused list leaves the section as it was.
    RefuseLineBreaks(section, u"Count", items);
    // Items that are not valid UTF-8 read with replacement characters; where such a text
    // comes back, in any place of the list, it is written with the bytes it was read from.
    QHash<QString, QByteArray> rawValues;
    const qsizetype s = FindSection(TUtf8(section), false);
    if (s >= 0) {
        const qint64 oldCount = ItemCount(s, "Count", {QByteArray()}, 1);
        qint64 number = 0;
        QByteArrayView value;
        // For example, an item holding the lone byte E9 reads as U+FFFD; keyed by that text, the
        // byte can be written back. If several byte values read as the same text, the last one is
        // kept.
        ForEachLine(m_sections[s], [&](const char* data, qsizetype nameSize) {
            if (IniNumberedKey(data, nameSize, QByteArrayView(), number, value) && number >= 1 &&
                number <= oldCount && !value.isValidUtf8())
                rawValues.insert(IniText(value), value.toByteArray());
        });
    }
    WriteListOf(section, items.size(), [&](qint64 j, auto&& put) {
        if (j + 8 < items.size())
            __builtin_prefetch(items[j + 8].constData());
        // A stored raw value is not valid UTF-8 and so is never empty: an empty result means the
        // item has none. The lookup is skipped when nothing was collected.
        const QByteArray raw = rawValues.isEmpty() ? QByteArray() : rawValues.value(items[j]);
        if (!raw.isEmpty())
            put(raw);
        else
            put(TUtf8(items[j]));
    });
}

bool TBigIniFile::AppendToList(const QString& section, const QString& item) {
    const qsizetype s = FindSection(TUtf8(section), false);
    if (s < 0)
        return false;
    QByteArrayView text;
    qint32 count = -1;
    if (!LookUp(s, "Count", text) || !TryParseIniInteger(text, count) || count < 0 ||
        qsizetype(m_sections[s].Count) < count)
        return false;
    // Item k is line k of the last `count` lines, and no other line has a number for a name.
    const qsizetype first = qsizetype(m_sections[s].Count) - count;
    bool asWritten = true;
    qsizetype index = 0;
    qint64 number = 0;
    QByteArrayView value;
    ForEachLine(m_sections[s], [&](const char* data, qsizetype nameSize) {
        const bool numbered = IniNumberedKey(data, nameSize, QByteArrayView(), number, value);
        if (index < first ? numbered : !numbered || number != index - first + 1)
            asWritten = false;
        ++index;
    });
    if (!asWritten)
        return false;
    // The check above has shown that no line is named count + 1 yet, so the item cannot overwrite
    // an existing one.
    WriteInteger(section, QStringLiteral("Count"), count + 1);
    WriteString(section, QString::number(count + 1), item);
    return true;
}

void TBigIniFile::WriteListBytes(const QString& section, const std::vector<QByteArrayView>& items) {
    RefuseLineBreaks(section, u"Count", QStringView());
    // The items lie scattered in memory: in parts, one a core, each is asked for ahead of its
    // turn, checked and copied into one run of bytes of its part, which the lines are then
    // written from in order.
    constexpr size_t ahead = 16;
    const int parts = PartsFor(items.size(), 16384);
    std::vector<char> broken(static_cast<size_t>(parts), 0);
    std::vector<QByteArray> packed(static_cast<size_t>(parts));
    std::vector<QByteArrayView> values(items.size());
    RunInParts(items.size(), parts, [&](int part, size_t from, size_t to) {
        qsizetype total = 0;
        for (size_t j = from; j < to; ++j)
            total += items[j].size();
        QByteArray& bytes = packed[size_t(part)];
        bytes = QByteArray(total, Qt::Uninitialized);
        char* out = bytes.data();
        for (size_t j = from; j < to; ++j) {
            if (j + ahead < to)
                __builtin_prefetch(items[j + ahead].data());
            const QByteArrayView item = items[j];
            if (std::any_of(item.begin(), item.end(),
                            [](char c) { return c == '\r' || c == '\n'; })) {
                broken[size_t(part)] = 1;
                return;
            }
            if (!item.isEmpty())
                std::memcpy(out, item.data(), size_t(item.size()));
            values[j] = QByteArrayView(out, item.size());
            out += item.size();
        }
    });
    if (std::find(broken.begin(), broken.end(), 1) != broken.end())
        RefuseLineBreaks(section, u"Count", u"\n");
    WriteListOf(section, qint64(items.size()),
                [&](qint64 j, auto&& put) { put(values[size_t(j)]); });
}

// Replaces the numbered lines in steps whose order matters: remember the old lines and count,
// write the new count, erase the old numbers, write the new ones, then compare with what was
// there.
template <typename Value>
void TBigIniFile::WriteListOf(const QString& section, qint64 count, Value&& value) {
    const QByteArray name = section.toUtf8();
    qsizetype s = FindSection(name, false);
    // The lines as they were, by address (views would not survive the arena moving).
    std::vector<quint64> before;
    if (s >= 0) {
        const TIniSection& old = m_sections[s];
        before.reserve(old.Count);
        for (qsizetype i = 0; i < qsizetype(old.Count); ++i)
            before.push_back(LineAddress(old, i));
    }
    // Has to be read before the new count is written, which would otherwise limit how many old
    // lines are erased.
    const qint64 oldCount = ItemCount(s, "Count", {QByteArray()}, 1);

    WriteInteger(section, QStringLiteral("Count"), qint32(count));
    // Taken after the count is written, so a modified flag raised by that write stays up and the
    // comparison at the end is skipped.
    const bool modifiedBefore = m_modified;
    // Looked up again, this time creating the section if need be, since s may still be negative
    // from the first search.
    s = FindSection(name, true);

    // Delete the keys "1" to the old count: the first line of each such name goes.
    if (oldCount > 0) {
        TIniSection& lines = m_sections[s];
        // Numbers start at 1, hence the extra slot; slot 0 stays unused.
        std::vector<bool> seen(size_t(oldCount) + 1);
        std::vector<bool> erase(lines.Count);
        qint64 number = 0;
        QByteArrayView stored;
        qsizetype index = 0;
        bool any = false;
        ForEachLine(lines, [&](const char* data, qsizetype nameSize) {
            if (IniNumberedKey(data, nameSize, QByteArrayView(), number, stored) && number >= 1 &&
                number <= oldCount && !seen[size_t(number)]) {
                seen[size_t(number)] = true;
                erase[size_t(index)] = true;
                any = true;
            }
            ++index;
        });
        if (any) {
            // The lines go together after the pass, because erasing during it would shift the
            // indices being collected.
            EraseLines(lines, erase);
            MarkModified();
        }
    }
    WriteNumbered(s, QByteArrayView(), 1, count, value);

    // Rewriting an unchanged list is no change.
    if (!modifiedBefore) {
        // The old addresses still read the old text, as replaced lines leave their bytes in the
        // store until it is compacted. Lines are compared by position, so the same lines in
        // another order count as a change.
        const TIniSection& now = m_sections[s];
        bool same = qsizetype(now.Count) == qsizetype(before.size());
        for (qsizetype i = 0; same && i < qsizetype(now.Count); ++i) {
            const char* a = m_store.At(before[size_t(i)]);
            const QByteArrayView was(a, IniLineEnd(a) - a);
            same = was == LineView(now, i);
        }
        m_modified = !same;
    }
}

// With a null pointer or an empty name it returns and leaves lines untouched; otherwise lines is
// cleared even when the value does not exist.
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
    RefuseLineBreaks(section, name, *lines);
    file->WriteInteger(section, name + QStringLiteral("Count"), qint32(lines->size()));
    const qsizetype s = file->FindSection(section.toUtf8(), true);
    file->WriteNumbered(s, (name + QStringLiteral("Line")).toUtf8(), 0, lines->size(),
                        [&](qint64 j, auto&& put) { put(TUtf8(lines->at(j))); });
}
