#include "platform/TrayIcon.h"

TTrayIcon::TTrayIcon(QObject* parent) : QSystemTrayIcon(parent) {}

bool TTrayIcon::HostPresent() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TTrayIcon::Notify(const QString& title, const QString& text, int milliseconds) {
    if (!isVisible())
        return false;
    showMessage(title, text, QSystemTrayIcon::Information, milliseconds);
    return true;
}
