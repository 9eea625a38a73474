// Searching the values of a whole file in the bytes as they stand in memory.

#include "storage/ByteSearch.h"
#include "storage/IniLines.h"
#include "storage/Parts.h"
#include "storage/uBigIni.h"

bool TBigIniFile::TSectionLines::Key(qsizetype line, QByteArrayView& key) const {
    const qsizetype size = m_file->LineNameSize(*m_section, line);
    if (size < 0)
        return false;
    key = QByteArrayView(m_file->LineData(*m_section, line), size);
    return true;
}

QByteArrayView TBigIniFile::TSectionLines::Value(qsizetype line) const {
    const qsizetype size = m_file->LineNameSize(*m_section, line);
    const char* data = m_file->LineData(*m_section, line);
    return size < 0 ? QByteArrayView(data, IniLineEnd(data) - data) : IniValueAfter(data, size);
}

bool TBigIniFile::TSectionLines::CountedItem(qsizetype line, QByteArrayView prefix,
                                             QByteArrayView countKey) const {
    qint64 number = 0;
    QByteArrayView value;
    const char* data = m_file->LineData(*m_section, line);
    const qsizetype nameSize = m_file->LineNameSize(*m_section, line);
    if (!IniNumberedKey(data, nameSize, prefix, number, value) ||
        Find(QByteArrayView(data, nameSize)) != line)
        return false;
    const qsizetype countLine = Find(countKey);
    if (countLine < 0 || number >= qint64(Count()) + MaxGap)
        return false;
    qint32 count = 0;
    return !TryParseIniInteger(Value(countLine), count) || count < 0 || number < count;
}

void TBigIniFile::FindInValues(QByteArrayView keyPrefix, QByteArrayView wanted, bool ignoreCase,
                               void* context, THitVisitor visit) {
    const TByteSearch search(wanted, ignoreCase);
    if (search.Size() == 0)
        return;
    // With a key prefix the lines so named are found first (names ignore ASCII case), and
    // only their values are searched: the way for a term that most lines hold.
    QByteArray raisedPrefix = keyPrefix.toByteArray();
    for (char& c : raisedPrefix)
        if (c >= 'a' && c <= 'z')
            c = char(c - ('a' - 'A'));
    const TByteSearch keys(raisedPrefix, true);
    const bool byKey = !keyPrefix.isEmpty();
    const auto searchSection = [&](qsizetype raw) {
        const TIniSection& s = m_sections[raw];
        const TSectionLines lines(this, raw);
        // Whether line i is named with the prefix and its value holds the term.
        const auto lineHolds = [&](qsizetype i) {
            const char* data = LineData(s, i);
            const qsizetype nameSize = LineNameSize(s, i);
            return nameSize >= keyPrefix.size() &&
                   IniNameEquals(QByteArrayView(data, keyPrefix.size()), keyPrefix) &&
                   search.In(IniValueAfter(data, nameSize));
        };
        if (s.Is(TIniSection::Wide)) {
            for (qsizetype i = 0; i < qsizetype(s.Count); ++i)
                if (lineHolds(i) && visit(context, lines, i))
                    break;
            return;
        }
        // The lines of a section as loaded stand one after another in the block: one search
        // over them all, and each place found is told by the line it falls in. A pristine
        // section's size is known, so the search runs on from the section before, reading
        // memory in order, without a look at its last line first.
        const char* from = LineData(s, 0);
        const char* end = s.Is(TIniSection::Pristine)
                              ? m_store.At(s.NameAddress()) - 1 + PristineSize(s)
                              : IniLineEnd(LineData(s, s.Count - 1));
        const TByteSearch& first = byKey ? keys : search;
        qsizetype line = 0;
        while (const char* at = first.Find(from, end)) {
            while (line + 1 < qsizetype(s.Count) && LineData(s, line + 1) <= at)
                ++line;
            const char* data = LineData(s, line);
            const qsizetype nameSize = LineNameSize(s, line);
            // Found where a line's name starts, or inside its value.
            const bool found = byKey ? at == data && lineHolds(line)
                                     : nameSize >= 0 && at > data + nameSize &&
                                           at + search.Size() <= IniLineEnd(data);
            if (!found) {
                from = at + 1;
                continue;
            }
            if (visit(context, lines, line))
                break;
            if (++line >= qsizetype(s.Count))
                break;
            from = LineData(s, line);
        }
    };
    const size_t sections = size_t(m_sections.RawCount());
    RunInParts(sections, PartsFor(sections, 8192), [&](int, size_t from, size_t to) {
        for (size_t raw = from; raw < to; ++raw) {
            const TIniSection& s = m_sections[qsizetype(raw)];
            if (!s.Is(TIniSection::Erased) && s.Count != 0)
                searchSection(qsizetype(raw));
        }
    });
}
