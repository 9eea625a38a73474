#include "platform/GlobalKeysX11.h"

#include "platform/X11.h"

#include <QGuiApplication>

namespace {

constexpr quint16 CapsLock = XCB_MOD_MASK_LOCK;
constexpr xcb_keysym_t NumLockKeysym = 0xFF7F; // XK_Num_Lock

// The lock states a grab is made for: none, CapsLock, NumLock and both. Without a NumLock
// modifier its variants are the same as the others.
QList<quint16> lockVariants(quint16 numLock) {
    if (!numLock)
        return {0, CapsLock};
    return {0, CapsLock, numLock, quint16(numLock | CapsLock)};
}

// The key codes that make keysym in the map (xcb's list ends with XCB_NO_SYMBOL).
QList<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
    QList<xcb_keycode_t> codes;
    xcb_keycode_t* list = symbols ? xcb_key_symbols_get_keycode(symbols, keysym) : nullptr;
    for (const xcb_keycode_t* code = list; code && *code != XCB_NO_SYMBOL; ++code)
        if (!codes.contains(*code))
            codes << *code;
    free(list);
    return codes;
}

// The modifier that a key making Num_Lock is on in the modifier map. Only Mod1 to Mod5 count:
// Shift, Lock and Control keep their meaning in a grab.
quint16 numLockMask(xcb_connection_t* c, xcb_key_symbols_t* symbols) {
    const QList<xcb_keycode_t> numLock = keycodesOf(symbols, NumLockKeysym);
    if (numLock.isEmpty())
        return 0;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply)
        return 0;
    const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    quint16 mask = 0;
    for (int modifier = 3; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = map[modifier * perModifier + i];
            if (code != XCB_NO_SYMBOL && numLock.contains(code))
                mask |= quint16(1 << modifier);
        }
    free(reply);
    return mask;
}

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
    xcb_connection_t* c = X11Connection();
    if (!c || !readKeyboard(c)) {
        for (const TGlobalKey& key : keys)
            missing << key.Id;
        return missing;
    }
    for (const TGlobalKey& key : keys) {
        if (grab(c, key))
            m_keys << key;
        else
            missing << key.Id;
    }
    // The keyboard map is followed while a key is held: its changes come as events. Without
    // them the map read here may be out of date by the next Bind.
    if (m_keys.isEmpty())
        freeSymbols();
    else if (!m_filtering) {
        qGuiApp->installNativeEventFilter(this);
        m_filtering = true;
    }
    return missing;
}

void TX11GlobalKeys::freeSymbols() {
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    m_symbols = nullptr;
}

bool TX11GlobalKeys::readKeyboard(xcb_connection_t* c) {
    if (m_symbols)
        return true;
    m_symbols = xcb_key_symbols_alloc(c);
    if (!m_symbols)
        return false;
    m_numLock = numLockMask(c, m_symbols);
    return true;
}

bool TX11GlobalKeys::grab(xcb_connection_t* c, const TGlobalKey& key) {
    const xcb_window_t root = X11Root(c);
    const QList<xcb_keycode_t> codes = keycodesOf(m_symbols, key.Keysym);
    if (codes.isEmpty() || root == XCB_NONE)
        return false;
    const quint16 modifiers = key.Modifiers;
    const QList<quint16> variants = lockVariants(m_numLock);
    bool taken = false;
    QList<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t code : codes)
        for (const quint16 lock : variants)
            cookies << xcb_grab_key_checked(c, 1, root, modifiers | lock, code, XCB_GRAB_MODE_ASYNC,
                                            XCB_GRAB_MODE_ASYNC);
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            taken = true; // BadAccess: another program has it
            free(error);
        }
    }
    if (taken) {
        for (const xcb_keycode_t code : codes)
            for (const quint16 lock : variants)
                xcb_ungrab_key(c, code, root, modifiers | lock);
        xcb_flush(c);
        return false;
    }
    for (const xcb_keycode_t code : codes)
        m_grabs.append({key.Id, modifiers, code, m_numLock});
    return true;
}

void TX11GlobalKeys::ungrabAll(xcb_connection_t* c) {
    if (c) {
        const xcb_window_t root = X11Root(c);
        for (const Grab& grab : m_grabs)
            for (const quint16 lock : lockVariants(grab.NumLock))
                xcb_ungrab_key(c, grab.Keycode, root, grab.Modifiers | lock);
        xcb_flush(c);
    }
    m_grabs.clear();
}

void TX11GlobalKeys::UnbindAll() {
    ungrabAll(X11Connection());
    m_keys.clear();
    freeSymbols();
    if (m_filtering && qGuiApp) {
        qGuiApp->removeNativeEventFilter(this);
        m_filtering = false;
    }
}

// The keys are grabbed again at the codes and with the NumLock modifier of the new map. A
// key whose new codes another program holds, or that no key makes any more, is reported.
void TX11GlobalKeys::keyboardChanged() {
    m_regrabQueued = false;
    xcb_connection_t* c = X11Connection();
    if (!c || m_keys.isEmpty())
        return;
    ungrabAll(c);
    const QList<TGlobalKey> keys = m_keys;
    m_keys.clear();
    // The map is read anew. xcb_refresh_keyboard_mapping would miss a change told while its
    // last request is unanswered, as with the notice xmodmap sends for each key it changes.
    freeSymbols();
    QList<int> refused;
    const bool read = readKeyboard(c);
    for (const TGlobalKey& key : keys) {
        if (read && grab(c, key))
            m_keys << key;
        else
            refused << key.Id;
    }
    if (!refused.isEmpty())
        emit Refused(refused);
}

bool TX11GlobalKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & ~0x80;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
        // The grabs are made again after the events at hand (xmodmap tells of each key it
        // changes). Qt reads the same events for its own keyboard, so they go on.
        if ((mapping->request == XCB_MAPPING_KEYBOARD ||
             mapping->request == XCB_MAPPING_MODIFIER) &&
            !m_regrabQueued) {
            m_regrabQueued = true;
            QMetaObject::invokeMethod(this, &TX11GlobalKeys::keyboardChanged, Qt::QueuedConnection);
        }
        return false;
    }
    if (type != XCB_KEY_PRESS)
        return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    const quint16 state = press->state & ~(m_numLock | CapsLock);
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
