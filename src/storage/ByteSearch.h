#pragma once

// Finding a run of bytes in a large block quickly: sixteen places are tried at once by their
// first and last byte, and only those that agree on both are compared in full. With letter
// case ignored, a to z in the block count as A to Z (the wanted bytes are raised already);
// UTF-8 text searches alike, as no byte of a multi-byte character is an ASCII letter.

#include <QByteArray>
#include <QByteArrayView>

class TByteSearch {
public:
    // wanted: the bytes looked for, raised (a to z as A to Z) when ignoreCase.
    TByteSearch(QByteArrayView wanted, bool ignoreCase);

    // The first place in [from, end) where the wanted bytes stand, nullptr when none (and
    // always for empty wanted bytes).
    const char* Find(const char* from, const char* end) const;
    bool In(QByteArrayView bytes) const {
        return Find(bytes.data(), bytes.data() + bytes.size()) != nullptr;
    }
    qsizetype Size() const { return m_wanted.size(); }

private:
    bool MatchesAt(const char* p) const;

    QByteArray m_wanted;
    bool m_ignoreCase;
    unsigned char m_first = 0, m_last = 0;         // the compared bytes ...
    unsigned char m_firstMask = 0, m_lastMask = 0; // ... after OR with these (0x20 for letters)
};
