#pragma once

// The program's icon in the notification area, whichever way the desktop hosts it: an XEmbed
// tray on X11 or a StatusNotifierItem on D-Bus (Qt picks the one the session offers). The
// shell only talks to this class, so how a host is found and how a notice reaches the user
// when there is none stay in one place.

#include <QSystemTrayIcon>

class TTrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    explicit TTrayIcon(QObject* parent = nullptr);

    // Whether the desktop has something to show the icon in right now.
    static bool HostPresent();

    // A short notice beside the icon. False when it could not be shown (no icon shown), so
    // the caller can say it another way.
    bool Notify(const QString& title, const QString& text, int milliseconds);
};
