// libFuzzer target: HTMLToText on any text must end, never crash, never grow the text, and
// leave no tag behind.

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
    return 0;
}
