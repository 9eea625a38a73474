#include "storage/NameSet.h"

#include "storage/uBigIni.h"

void TNameSet::Add(QByteArrayView name) {
    m_names.push_back({quint32(m_bytes.size()), quint32(name.size())});
    m_bytes.append(name.data(), name.size());
    // At most half full: grown by doubling, every name placed anew.
    if (2 * m_names.size() > m_slots.size()) {
        size_t size = 16;
        while (size < 4 * m_names.size())
            size *= 2;
        m_slots.assign(size, 0);
        for (size_t i = 0; i < m_names.size(); ++i)
            Insert(quint32(IniNameHash(Name(i), 0)), i);
    } else {
        Insert(quint32(IniNameHash(name, 0)), m_names.size() - 1);
    }
}

void TNameSet::Insert(quint32 hash, size_t index) {
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = quint64(hash) << 32 | (index + 1);
}

bool TNameSet::Contains(QByteArrayView name) const {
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
