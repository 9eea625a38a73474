// libFuzzer target: the executable version reader on any bytes must end, never read beyond
// them, and give a version text of four numbers.

#include "document/ExeVersion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString version =
        ExeFileVersion(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (version.count(QLatin1Char('.')) != 3)
        std::abort();
    return 0;
}
