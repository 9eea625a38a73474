/*
 * Binds global keys through the desktop portal over D-Bus, in a chain of asynchronous steps. Bind
 * drops the previous session, keeps the keys and asks for a new session; that answer starts
 * BindShortcuts, whose own answer is compared with the keys kept. Ask carries both calls and gives
 * each a request object that listens for its Response signal. A press later arrives as an
 * Activated signal and is matched to a key by session and shortcut id. m_generation ties answers
 * to the binding they were asked for, so those that arrive after UnbindAll are dropped.
 */
#include "platform/GlobalKeysPortal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QHash>

#include <algorithm>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One shortcut as the portal reads and returns it: an id and its properties.
struct TPortalShortcut {
    QString Id;
    QVariantMap Properties;
};
using TPortalShortcuts = QList<TPortalShortcut>;

// Written as the D-Bus structure (sa{sv}). The order of the fields is the wire format, so it must
// stay the same here and in the reading operator.
QDBusArgument& operator<<(QDBusArgument& argument, const TPortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.Id << shortcut.Properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TPortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.Id >> shortcut.Properties;
    argument.endStructure();
    return argument;
}

// The one place that forms the id, for example "jotwell-7" for key 7. BindShortcuts sends it, and
// both the portal's answer and a press are matched by forming it again, so no reverse parsing is
// needed.
QString shortcutId(int id) {
    return QStringLiteral("jotwell-%1").arg(id);
}

// A Request object's one answer, passed on once.
class TPortalRequest : public QObject {
    Q_OBJECT
public:
    std::function<void(uint, const QVariantMap&)> Answered;
public slots:
    void Response(uint response, const QVariantMap& results) {
        if (Answered)
            Answered(response, results);
        // Deleted later rather than at once, because the object is still running its own slot
        // here.
        deleteLater();
    }
};

} // namespace

Q_DECLARE_METATYPE(TPortalShortcut)

TPortalGlobalKeys::TPortalGlobalKeys(QObject* parent) : IGlobalKeys(parent) {
    // Qt can only marshal the structure and its list inside a QVariant once both are registered,
    // so this comes before any BindShortcuts call.
    qDBusRegisterMetaType<TPortalShortcut>();
    qDBusRegisterMetaType<TPortalShortcuts>();
    // Connected once for the object's life, not per session; ShortcutActivated sorts out which
    // session a signal belongs to.
    QDBusConnection::sessionBus().connect(PortalService, PortalPath, ShortcutsInterface,
                                          QStringLiteral("Activated"), this,
                                          SLOT(ShortcutActivated(QDBusMessage)));
}

TPortalGlobalKeys::~TPortalGlobalKeys() {
    UnbindAll();
}

bool TPortalGlobalKeys::Available() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // The portal counts as present when it runs already or when the bus can start it on demand;
    // the Get call below then starts it.
    if (!bus.interface()->isServiceRegistered(PortalService) &&
        !bus.interface()->activatableServiceNames().value().contains(PortalService))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        PortalService, PortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << ShortcutsInterface << QStringLiteral("version");
    // A portal started on demand may take a moment; one that hangs must not stop the start.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    // Get wraps the property in a variant, hence the two steps to the number. An error reply, a
    // timeout or a value that is no number gives false.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().value<QDBusVariant>().variant().toUInt() >= 1;
}

QString TPortalGlobalKeys::Route() const {
    return QStringLiteral("desktop portal (global shortcuts)");
}

// Modifiers come first in a fixed order, then the key's name: Control and Shift with keysym 0xFFC2
// give "CTRL+SHIFT+F5".
QString TPortalGlobalKeys::Trigger(const TGlobalKey& key) {
    QString trigger;
    if (key.Modifiers & Control)
        trigger += QStringLiteral("CTRL+");
    if (key.Modifiers & Alt)
        trigger += QStringLiteral("ALT+");
    if (key.Modifiers & Shift)
        trigger += QStringLiteral("SHIFT+");
    if (key.Modifiers & Super)
        trigger += QStringLiteral("LOGO+");
    static const QHash<quint32, QString> named = {
        {0x20, QStringLiteral("space")},       {0xFF63, QStringLiteral("Insert")},
        {0xFFFF, QStringLiteral("Delete")},    {0xFF50, QStringLiteral("Home")},
        {0xFF57, QStringLiteral("End")},       {0xFF55, QStringLiteral("Page_Up")},
        {0xFF56, QStringLiteral("Page_Down")}, {0xFF61, QStringLiteral("Print")},
        {0xFF13, QStringLiteral("Pause")}};
    // Function key keysyms are consecutive from F1 at 0xFFBE up to F35, so 0xFFC2 - 0xFFBE + 1 = 5
    // names F5.
    if (key.Keysym >= 0xFFBE && key.Keysym <= 0xFFBE + 34)
        return trigger + QStringLiteral("F%1").arg(key.Keysym - 0xFFBE + 1);
    if (const auto it = named.constFind(key.Keysym); it != named.constEnd())
        return trigger + *it;
    // For Latin-1 characters the keysym equals the character code, so 0x61 becomes "a".
    return trigger + QChar(char16_t(key.Keysym));
}

void TPortalGlobalKeys::Ask(const QString& method, QList<QVariant> arguments, QVariantMap options,
                            std::function<void(uint, const QVariantMap&)> answered) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The Request's path is known before the call (the sender's name and a token of ours):
    // listening first, no answer is missed.
    const QString token = QStringLiteral("jotwell%1").arg(++m_tokens);
    // The unique bus name without its colon and with dots replaced is how the portal spells the
    // sender in the path: ":1.42" becomes "1_42", and the first request listens at
    // ".../request/1_42/jotwell1".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath =
        PortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    auto* request = new TPortalRequest;
    request->setParent(this);
    // Copied now and compared when the answer comes. If Bind or UnbindAll ran in between,
    // m_generation has moved on and the answer must not touch the new keys or session.
    const int generation = m_generation;
    request->Answered = [this, generation, answered](uint response, const QVariantMap& results) {
        if (generation == m_generation)
            answered(response, results);
    };
    bus.connect(PortalService, requestPath, RequestInterface, QStringLiteral("Response"), request,
                SLOT(Response(uint, QVariantMap)));
    // The portal builds the Request's path from this token, so it must be the one used in
    // requestPath above.
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call =
        QDBusMessage::createMethodCall(PortalService, PortalPath, ShortcutsInterface, method);
    // The options go last because both portal methods take them as their final argument.
    arguments << options;
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [request, watcher](QDBusPendingCallWatcher*) {
                watcher->deleteLater();
                // The nonzero code takes both callers down their refusal branch, so a failed call
                // is reported like a refused one.
                if (watcher->isError()) // no Request: the call itself was refused
                    request->Response(2, {});
            });
}

QList<int> TPortalGlobalKeys::Bind(const QList<TGlobalKey>& keys) {
    UnbindAll();
    m_keys = keys;
    if (m_keys.isEmpty())
        return {};
    QVariantMap options;
    // m_tokens + 1 is the number Ask takes next for its own token. As the counter never goes back,
    // each session of this object gets a fresh token.
    options.insert(QStringLiteral("session_handle_token"),
                   QStringLiteral("jotwell%1").arg(m_tokens + 1));
    Ask(QStringLiteral("CreateSession"), {}, options,
        [this](uint response, const QVariantMap& results) {
            // The session's handle comes as an object path or, from some portals, a string.
            const QVariant handle = results.value(QStringLiteral("session_handle"));
            m_session = handle.canConvert<QDBusObjectPath>()
                            ? handle.value<QDBusObjectPath>().path()
                            : handle.toString();
            if (response != 0 || m_session.isEmpty()) {
                ReportAllRefused();
                return;
            }
            // Only now is there a session handle, which BindShortcuts has to pass along.
            BindShortcuts();
        });
    return {};
}

void TPortalGlobalKeys::BindShortcuts() {
    TPortalShortcuts shortcuts;
    for (const TGlobalKey& key : std::as_const(m_keys)) {
        QVariantMap properties;
        properties.insert(QStringLiteral("description"),
                          key.Description.isEmpty() ? shortcutId(key.Id) : key.Description);
        properties.insert(QStringLiteral("preferred_trigger"), Trigger(key));
        shortcuts << TPortalShortcut{shortcutId(key.Id), properties};
    }
    // The argument order follows the portal's signature: session, shortcuts, parent window, then
    // the options that Ask appends.
    Ask(QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
         QString()},
        {}, [this](uint response, const QVariantMap& results) {
            if (response != 0) {
                ReportAllRefused();
                return;
            }
            TPortalShortcuts bound;
            // The list arrives still marshalled and is unpacked by the operator above. If it is
            // absent, bound stays empty and every key is reported as refused.
            const QVariant given = results.value(QStringLiteral("shortcuts"));
            if (given.canConvert<QDBusArgument>())
                given.value<QDBusArgument>() >> bound;
            QList<int> refused;
            // The portal may accept only some of the shortcuts; a key whose id is missing from its
            // list was not bound.
            for (const TGlobalKey& key : std::as_const(m_keys))
                if (std::none_of(bound.cbegin(), bound.cend(), [&key](const TPortalShortcut& s) {
                        return s.Id == shortcutId(key.Id);
                    }))
                    refused << key.Id;
            if (!refused.isEmpty())
                emit Refused(refused);
        });
}

void TPortalGlobalKeys::ReportAllRefused() {
    QList<int> ids;
    for (const TGlobalKey& key : std::as_const(m_keys))
        ids << key.Id;
    if (!ids.isEmpty())
        emit Refused(ids);
}

void TPortalGlobalKeys::UnbindAll() {
    // Raised even without a session, since a CreateSession call may still be waiting for its
    // answer.
    ++m_generation;
    if (!m_session.isEmpty()) {
        // Sent without waiting for a reply, so neither the destructor nor a new Bind is held up by
        // the portal.
        QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            PortalService, m_session, QStringLiteral("org.freedesktop.portal.Session"),
            QStringLiteral("Close")));
        m_session.clear();
    }
    m_keys.clear();
}

// Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options)
void TPortalGlobalKeys::ShortcutActivated(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    // The signal is received for the portal as a whole, so a press counts only when it names the
    // current session. With no session bound, nothing matches.
    if (arguments.size() < 2 || m_session.isEmpty() ||
        arguments[0].value<QDBusObjectPath>().path() != m_session)
        return;
    const QString shortcut = arguments[1].toString();
    for (const TGlobalKey& key : std::as_const(m_keys))
        if (shortcutId(key.Id) == shortcut)
            emit Activated(key.Id);
}

#include "GlobalKeysPortal.moc"
