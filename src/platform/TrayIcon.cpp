/*
 * Keeps the icon's picture, tip and menu as plain values and builds the real tray icon from them
 * only when a host turns up. show() records the wish; from then on the timer, the D-Bus watcher
 * and the host-registered signal all lead to the same slot, which checks the wish and the host
 * before it creates anything. Once made, the tray icon stays for the object's lifetime, and hide()
 * and show() merely switch it. Notices go beside the icon or, failing that, straight to the
 * notification service.
 */
#include "platform/TrayIcon.h"

#include "platform/X11.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString NotificationsService = QStringLiteral("org.freedesktop.Notifications");

// With orActivatable a service that is not running yet counts too, as long as the bus can start it
// on demand.
bool serviceThere(const QDBusConnection& bus, const QString& name, bool orActivatable) {
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(name))
        return true;
    return orActivatable && bus.interface()->activatableServiceNames().value().contains(name);
}

bool statusNotifierHost() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!serviceThere(bus, WatcherService, false))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks the calling thread for up to two seconds. A timeout or an error comes back as a
    // message of another type, so it counts as no host.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool xembedTray() {
    xcb_connection_t* c = X11Connection();
    if (!c)
        return false;
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    // A dot counts as the screen separator only behind the last colon: ":0.1" gives 1, while ":0"
    // and "my.host:0" give 0.
    const int screen = dot > display.lastIndexOf(':') ? display.mid(dot + 1).toInt() : 0;
    const xcb_atom_t selection =
        X11Atom(c, QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(screen)).constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    // The atom proves nothing, since looking it up creates it; a running tray is known by its
    // owning the selection.
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

} // namespace

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent) {
    m_look = new QTimer(this);
    m_look->setInterval(1000);
    connect(m_look, &QTimer::timeout, this, &TTrayIcon::LookForHost);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_watcher = new QDBusServiceWatcher(WatcherService, bus,
                                            QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &TTrayIcon::LookForHost);
        // A watcher may have no host when it appears; the host's registration says so.
        QDBusConnection(bus).connect(WatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                     WatcherService, QStringLiteral("StatusNotifierHostRegistered"),
                                     this, SLOT(LookForHost()));
    }
}

bool TTrayIcon::HostPresent() {
    return statusNotifierHost() || xembedTray();
}

void TTrayIcon::setIcon(const QIcon& icon) {
    m_picture = icon;
    if (m_tray)
        m_tray->setIcon(icon);
}

void TTrayIcon::setToolTip(const QString& text) {
    m_toolTip = text;
    if (m_tray)
        m_tray->setToolTip(text);
}

void TTrayIcon::setContextMenu(QMenu* menu) {
    m_menu = menu;
    if (m_tray)
        m_tray->setContextMenu(menu);
}

void TTrayIcon::show() {
    m_wanted = true;
    if (m_tray) {
        m_tray->show();
        return;
    }
    // Needs m_wanted set already, or it returns at once.
    LookForHost();
    // A panel on the session bus says when it comes; an XEmbed tray is only seen by looking.
    if (!m_tray && X11Connection())
        m_look->start();
}

void TTrayIcon::hide() {
    m_wanted = false;
    m_look->stop();
    if (m_tray)
        m_tray->hide();
}

bool TTrayIcon::isVisible() const {
    return m_tray && m_tray->isVisible();
}

void TTrayIcon::LookForHost() {
    // The cheap tests come first, because HostPresent may block on D-Bus. The m_tray test also
    // keeps a second signal or a late tick from making another icon.
    if (m_tray || !m_wanted || !HostPresent())
        return;
    m_look->stop();
    m_tray = new QSystemTrayIcon(m_picture, this);
    m_tray->setObjectName(QStringLiteral("sysTrayIcon"));
    m_tray->setToolTip(m_toolTip);
    if (m_menu)
        m_tray->setContextMenu(m_menu);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                QMetaObject::invokeMethod(
                    this, [this, reason] { emit activated(reason); }, Qt::QueuedConnection);
            });
    m_tray->show();
    // Sent once per object: a later hide() and show() reuse m_tray and do not come through here.
    emit Shown();
}

bool TTrayIcon::Notify(const QString& title, const QString& text, int milliseconds) {
    if (isVisible()) {
        m_tray->showMessage(title, text, QSystemTrayIcon::Information, milliseconds);
        return true;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Activatable is enough here, as the call below starts the service.
    if (!serviceThere(bus, NotificationsService, true))
        return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        NotificationsService, QStringLiteral("/org/freedesktop/Notifications"),
        NotificationsService, QStringLiteral("Notify"));
    notify << QStringLiteral("Jotwell") << quint32(0) << QStringLiteral("jotwell") << title << text
           << QStringList() << QVariantMap() << qint32(milliseconds);
    // Nothing waits for the answer, so true means the notice was handed over, not that it was
    // shown.
    bus.asyncCall(notify);
    return true;
}
