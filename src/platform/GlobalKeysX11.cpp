/*
 * Takes global keys by passive grabs on the X11 root window and turns their presses into
 * Activated. Bind passes each key to grab, which finds its keycode, requests a grab for each lock
 * state and records the key in m_grabs only if all of them succeed. nativeEventFilter looks
 * presses up in m_grabs and UnbindAll releases from the same list. The event filter is installed
 * with the first successful grab and removed by UnbindAll.
 */
#include "platform/GlobalKeysX11.h"

#include "platform/X11.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

constexpr quint16 NumLock = XCB_MOD_MASK_2;
constexpr quint16 CapsLock = XCB_MOD_MASK_LOCK;
// X compares a grab's modifiers exactly: a key grabbed with Control alone would not fire while
// NumLock is on. Hence four grabs per key.
constexpr quint16 LockVariants[] = {0, NumLock, CapsLock, NumLock | CapsLock};

} // namespace

TX11GlobalKeys::TX11GlobalKeys(QObject* parent) : IGlobalKeys(parent) {}

TX11GlobalKeys::~TX11GlobalKeys() {
    UnbindAll();
}

QString TX11GlobalKeys::Route() const {
    if (!X11Connection())
        return QStringLiteral("none");
    // XWayland passes a key to an X11 program only while one of its windows has the focus.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("X11 key grab through XWayland (only while an X11 window has the "
                              "focus)");
    return QStringLiteral("X11 key grab");
}

QList<int> TX11GlobalKeys::Bind(const QList<TGlobalKey>& keys) {
    QList<int> missing;
    for (const TGlobalKey& key : keys)
        if (!grab(key))
            missing << key.Id;
    return missing;
}

bool TX11GlobalKeys::grab(const TGlobalKey& key) {
    const quint16 modifiers = key.Modifiers;
    xcb_connection_t* c = X11Connection();
    if (!c)
        return false;
    const xcb_window_t root = X11Root(c);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols, key.Keysym) : nullptr;
    // A keysym can sit on several keycodes; the first is used. 0 means the keyboard has none, as
    // valid X keycodes start at 8.
    const xcb_keycode_t keycode = codes ? codes[0] : 0;
    free(codes);
    if (symbols)
        xcb_key_symbols_free(symbols);
    if (!keycode || root == XCB_NONE)
        return false;

    bool taken = false;
    QList<xcb_void_cookie_t> cookies;
    // All four requests go out before the first check waits for the server.
    for (const quint16 lock : LockVariants)
        cookies << xcb_grab_key_checked(c, 1, root, modifiers | lock, keycode, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            taken = true; // BadAccess: another program has it
            free(error);
        }
    }
    // All or nothing: the variants that did succeed are released, so a key reported as missing
    // does not still fire in some lock states.
    if (taken) {
        for (const quint16 lock : LockVariants)
            xcb_ungrab_key(c, keycode, root, modifiers | lock);
        xcb_flush(c);
        return false;
    }
    m_grabs.append({key.Id, modifiers, keycode});
    if (!m_filtering) {
        qGuiApp->installNativeEventFilter(this);
        m_filtering = true;
    }
    return true;
}

void TX11GlobalKeys::UnbindAll() {
    xcb_connection_t* c = X11Connection();
    if (c) {
        const xcb_window_t root = X11Root(c);
        for (const Grab& grab : m_grabs)
            for (const quint16 lock : LockVariants)
                xcb_ungrab_key(c, grab.Keycode, root, grab.Modifiers | lock);
        xcb_flush(c);
    }
    m_grabs.clear();
    // The application object may already be gone when the destructor gets here.
    if (m_filtering && qGuiApp) {
        qGuiApp->removeNativeEventFilter(this);
        m_filtering = false;
    }
}

bool TX11GlobalKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client, so it is masked off before comparing
    // the type.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Lock bits are dropped here and mouse button bits by 0xFF below: state 0x114 (Control,
    // NumLock, left button) becomes 0x104, then 0x04, plain Control.
    const quint16 state = press->state & ~(NumLock | CapsLock);
    for (const Grab& grab : m_grabs) {
        if (grab.Keycode == press->detail && grab.Modifiers == (state & 0xFF)) {
            // Not from inside the native event filter: queued, the command runs as an
            // ordinary event, where a failure is reported instead of ending the program.
            const int id = grab.Id;
            QMetaObject::invokeMethod(
                this, [this, id] { emit Activated(id); }, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}
