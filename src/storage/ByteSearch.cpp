/*
 * Locates one fixed run of bytes in memory. The constructor prepares the run's first and last byte
 * with a mask each, Find filters the possible starts by those two bytes, and MatchesAt decides
 * about the places that pass.
 */
#include "storage/ByteSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char raised(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
}

bool isLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

TByteSearch::TByteSearch(QByteArrayView wanted, bool ignoreCase)
    : m_wanted(wanted.toByteArray()), m_ignoreCase(ignoreCase) {
    if (m_wanted.isEmpty())
        return;
    // Setting bit 0x20 gives both cases of a letter one value: 'K' (0x4B) and 'k' (0x6B) both
    // become 0x6B. Other bytes get mask 0 and must agree exactly.
    const auto pick = [&](unsigned char c, unsigned char& value, unsigned char& mask) {
        mask = ignoreCase && isLetter(c) ? 0x20 : 0;
        value = c | mask;
    };
    pick(static_cast<unsigned char>(m_wanted.front()), m_first, m_firstMask);
    pick(static_cast<unsigned char>(m_wanted.back()), m_last, m_lastMask);
}

bool TByteSearch::MatchesAt(const char* p) const {
    const qsizetype n = m_wanted.size();
    const char* w = m_wanted.constData();
    if (!m_ignoreCase)
        return std::memcmp(p, w, size_t(n)) == 0;
    // Only the block's byte is raised, so a lower-case wanted byte would match nothing here.
    for (qsizetype i = 0; i < n; ++i)
        if (raised(p[i]) != w[i])
            return false;
    return true;
}

const char* TByteSearch::Find(const char* from, const char* end) const {
    const qsizetype n = m_wanted.size();
    if (n == 0 || end - from < n)
        return nullptr;
    const char* stop = end - n; // the last place the wanted bytes can start
    const char* p = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(char(m_first));
    const __m128i last = _mm_set1_epi8(char(m_last));
    const __m128i firstMask = _mm_set1_epi8(char(m_firstMask));
    const __m128i lastMask = _mm_set1_epi8(char(m_lastMask));
    // All sixteen starts must be possible, which also bounds the second load. With n = 3 and 18
    // bytes, stop is from + 15, and that load ends exactly at end.
    for (; stop - p >= 15; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
        const __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstMask), first),
                                           _mm_cmpeq_epi8(_mm_or_si128(b, lastMask), last));
        unsigned bits = unsigned(_mm_movemask_epi8(hits));
        while (bits != 0) {
            const int i = __builtin_ctz(bits);
            if (MatchesAt(p + i))
                return p + i;
            // Clears the lowest set bit, so candidates are tried in ascending order and the
            // earliest match wins.
            bits &= bits - 1;
        }
    }
#endif
    for (; p <= stop; ++p)
        if ((static_cast<unsigned char>(*p) | m_firstMask) == m_first &&
            (static_cast<unsigned char>(p[n - 1]) | m_lastMask) == m_last && MatchesAt(p))
            return p;
    return nullptr;
}
