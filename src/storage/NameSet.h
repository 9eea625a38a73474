#pragma once

// A set of names compared as section names are (ASCII case ignored), filled and then asked
// many times: the names are copied into one block, and the first question makes an open hash
// table over them all, with no allocation per name.

#include <QByteArray>
#include <QByteArrayView>

#include <utility>
#include <vector>

class TNameSet {
public:
    void Add(QByteArrayView name);
    bool Contains(QByteArrayView name) const;
    bool IsEmpty() const { return m_names.empty(); }

private:
    QByteArrayView Name(size_t i) const {
        return QByteArrayView(m_bytes.data() + m_names[i].first, m_names[i].second);
    }
    void Build() const;

    std::vector<char> m_bytes;
    std::vector<std::pair<quint32, quint32>> m_names; // where each name is in m_bytes
    mutable std::vector<quint64> m_slots;             // (hash << 32) | (name + 1); 0 is free
};
