#pragma once

// A set of names compared as section names are (ASCII case ignored), filled, built and then
// asked many times: the names are copied into one block, and Build makes an open hash table
// over them all, with no allocation per name. Asking changes nothing, so a built set can be
// asked from several threads at once.

#include <QByteArray>
#include <QByteArrayView>

#include <utility>
#include <vector>

class TNameSet {
public:
    // A name added after Build is in the table once Build has run again.
    void Add(QByteArrayView name);
    // Makes the table over every name added so far; Contains asks it.
    void Build();
    bool Contains(QByteArrayView name) const;
    bool IsEmpty() const { return m_names.empty(); }

private:
    QByteArrayView Name(size_t i) const {
        return QByteArrayView(m_bytes.data() + m_names[i].first, m_names[i].second);
    }

    std::vector<char> m_bytes;
    std::vector<std::pair<quint32, quint32>> m_names; // where each name is in m_bytes
    std::vector<quint64> m_slots;                     // (hash << 32) | (name + 1); 0 is free
    size_t m_built = 0;                               // the names the table holds
};
