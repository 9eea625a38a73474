// libFuzzer target: HTMLToText and DecodeCharacterReferences on any text must end, never
// crash and never grow the text; no tag is left behind, and a text without "&" is decoded
// to itself.

#include "document/HtmlText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = HTMLToText(html);
    if (text.size() > html.size())
        std::abort();
    // Every tag went: the first "<" left (if any) is one that no ">" follows.
    const qsizetype open = text.indexOf(QLatin1Char('<'));
    if (open >= 0 && text.indexOf(QLatin1Char('>'), open) >= 0)
        std::abort();
    const QString decoded = DecodeCharacterReferences(text);
    if (decoded.size() > text.size())
        std::abort();
    if (!text.contains(QLatin1Char('&')) && decoded != text)
        std::abort();
    return 0;
}
