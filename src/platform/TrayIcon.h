#pragma once

// The program's icon in the notification area, whichever way the desktop hosts it: an XEmbed
// tray on X11 or a StatusNotifierItem on D-Bus. The shell only talks to this class, so how a
// host is found, and how a notice reaches the user when there is none, stay in one place.
//
// Qt settles on its route (D-Bus or XEmbed) for the whole run the first time it is asked, so
// the icon is only made once a host is there: a panel that starts after Jotwell (later at
// login, or restarted) still gets the icon, and a StatusNotifierWatcher that comes back
// later has Qt register the icon with it again.

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

class QDBusServiceWatcher;
class QMenu;
class QTimer;

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TTrayIcon(QObject* parent = nullptr);

    void setIcon(const QIcon& icon);
    QIcon icon() const { return m_picture; }
    void setToolTip(const QString& text);
    QString toolTip() const { return m_toolTip; }
    void setContextMenu(QMenu* menu);

    // Shows the icon: now when the desktop has somewhere to show it, else as soon as it has.
    void show();
    void hide();
    // Whether the icon is in a notification area now.
    bool isVisible() const;

    // A short notice: beside the icon, or through the desktop's notification service while
    // no icon is shown. False when neither is there, so the caller can say it another way.
    bool Notify(const QString& title, const QString& text, int milliseconds);

    // Whether the desktop has somewhere to show the icon right now: a StatusNotifierItem host
    // on the session bus, or an XEmbed tray on X11.
    static bool HostPresent();

signals:
    // A click on the icon. Always after the call that brought it has returned: a panel's
    // D-Bus call must not wait for the editor it opens.
    void activated(QSystemTrayIcon::ActivationReason reason);
    // The icon has just come into a notification area.
    void Shown();

private slots:
    void LookForHost();

private:
    QSystemTrayIcon* m_tray = nullptr;
    QIcon m_picture;
    QString m_toolTip;
    QMenu* m_menu = nullptr;
    bool m_wanted = false;
    QTimer* m_look = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
};
