/*
 * Gives access to Qt's own X connection, its root window and a cache of atoms that all callers
 * share.
 */
#include "platform/X11.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>

#include <cstdlib>
#include <cstring>

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t X11Root(xcb_connection_t* c) {
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The first screen's root, whichever screen the display names.
    return it.rem ? it.data->root : xcb_window_t(XCB_NONE);
}

xcb_atom_t X11Atom(xcb_connection_t* c, const char* name) {
    static QHash<QByteArray, xcb_atom_t> known; // one connection for the whole run
    const QByteArray key(name);
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    // The server creates an atom it lacks, so none means the request failed; that is not kept, and
    // the next call asks again.
    if (atom != XCB_ATOM_NONE)
        known.insert(key, atom);
    return atom;
}
