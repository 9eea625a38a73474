/*
 * Hands a URL to the replacement opener when one is set, otherwise to the desktop, and checks URL
 * schemes against a fixed list.
 */
#include "platform/DesktopOpen.h"

#include <QDesktopServices>
#include <QStringList>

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

bool IsWebAddress(const QUrl& url) {
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("ftp"), QStringLiteral("ftps"),
                                        QStringLiteral("mailto")};
    // A bare path has no scheme, so it gives false even when the URL is valid.
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

void SetDesktopOpenerForTesting(DesktopOpener replacement) {
    opener() = std::move(replacement);
}
