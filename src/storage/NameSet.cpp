#include "storage/NameSet.h"

#include "storage/uBigIni.h"

void TNameSet::Add(QByteArrayView name) {
    m_names.push_back({quint32(m_bytes.size()), quint32(name.size())});
    m_bytes.insert(m_bytes.end(), name.begin(), name.end());
}

// The table at most half full, made once for all the names added so far.
void TNameSet::Build() {
    size_t size = 16;
    while (size < 2 * m_names.size())
        size *= 2;
    m_slots.assign(size, 0);
    for (size_t i = 0; i < m_names.size(); ++i) {
        const quint32 hash = quint32(IniNameHash(Name(i), 0));
        size_t slot = hash & (size - 1);
        while (m_slots[slot] != 0)
            slot = (slot + 1) & (size - 1);
        m_slots[slot] = quint64(hash) << 32 | (i + 1);
    }
    m_built = m_names.size();
}

bool TNameSet::Contains(QByteArrayView name) const {
    // Names added since the last Build are not in the table: they are looked through one by
    // one, so that a forgotten Build costs time and never a wrong answer.
    Q_ASSERT_X(m_built == m_names.size(), "TNameSet::Contains", "names added after Build");
    for (size_t i = m_built; i < m_names.size(); ++i)
        if (IniNameEquals(Name(i), name))
            return true;
    if (m_slots.empty())
        return false;
    const size_t mask = m_slots.size() - 1;
    const quint32 hash = quint32(IniNameHash(name, 0));
    for (size_t slot = hash & mask; m_slots[slot] != 0; slot = (slot + 1) & mask)
        if (quint32(m_slots[slot] >> 32) == hash &&
            IniNameEquals(Name(size_t(quint32(m_slots[slot])) - 1), name))
            return true;
    return false;
}
