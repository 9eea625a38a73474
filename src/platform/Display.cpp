/*
 * Decides from the environment which Qt platform to ask for and whether a display is there to use.
 * The first two public functions read only the environment they are given and need no application
 * object, while NativeWayland asks the running one. The X11 check opens a real connection, the
 * Wayland check only looks for the socket.
 */
#include "platform/Display.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <xcb/xcb.h>

#include <sys/stat.h>

namespace {

bool x11Answers(const QString& display) {
    if (display.isEmpty())
        return false;
    // xcb_connect gives back a connection object even on failure, so the error is asked for
    // separately and the object is released either way.
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool answers = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return answers;
}

bool waylandSocketThere(const QProcessEnvironment& environment) {
    QString name = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (name.isEmpty())
        name = QStringLiteral("wayland-0"); // what Qt and libwayland try without the variable
    // An absolute name is used as it stands; a plain one is looked up in the runtime folder, so
    // "wayland-0" with "/run/user/1000" becomes "/run/user/1000/wayland-0".
    if (!name.startsWith(QLatin1Char('/'))) {
        const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtime.isEmpty())
            return false;
        name = runtime + QLatin1Char('/') + name;
    }
    struct stat info {};
    return ::stat(QFile::encodeName(name).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

QString PreferredPlatform(const QProcessEnvironment& environment) {
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return QString();
    const bool wayland =
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    // DISPLAY set within a Wayland session is taken as the sign that XWayland is there.
    if (wayland && !environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return QStringLiteral("xcb");
    return QString();
}

bool DisplayReachable(const QProcessEnvironment& environment, QString& why) {
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    QStringList platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"))
                                .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (platforms.isEmpty())
        platforms = {QStringLiteral("xcb"), QStringLiteral("wayland")};
    // One usable entry is enough, and why stays untouched then. Without QT_QPA_PLATFORM both
    // window systems are tried.
    for (const QString& entry : platforms) {
        // Drops the options after the colon, so "xcb:name" is checked as "xcb".
        const QString platform = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (platform == QLatin1String("xcb")) {
            if (x11Answers(display))
                return true;
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            if (waylandSocketThere(environment))
                return true;
        } else {
            return true; // offscreen, vnc, eglfs and the like need no session display
        }
    }
    why = display.isEmpty() && environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
              ? QStringLiteral("there is no display to show Jotwell on (neither DISPLAY nor "
                               "WAYLAND_DISPLAY is set)")
              : QStringLiteral("the display named by DISPLAY or WAYLAND_DISPLAY does not "
                               "answer");
    return false;
}

bool NativeWayland() {
    // The name is empty until the application object exists, so an earlier call gives false.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
