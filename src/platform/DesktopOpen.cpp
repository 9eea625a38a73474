#include "platform/DesktopOpen.h"

#include <QDesktopServices>

namespace {
DesktopOpener& opener() {
    static DesktopOpener instance;
    return instance;
}
} // namespace

bool OpenWithDesktop(const QUrl& url) {
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void SetDesktopOpenerForTesting(DesktopOpener replacement) {
    opener() = std::move(replacement);
}
