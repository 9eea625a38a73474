/*
 * Places the program's windows and sets how they stack and whether task bars list them, partly
 * through Qt and partly through X properties and messages. The X functions fetch Qt's connection
 * first and do nothing, or return empty margins, when there is none. The skip-task-bar state is
 * written by the program itself before the window is shown and requested from the window manager
 * afterwards. An application-wide event filter uses the stay-on-top functions to lift modal
 * dialogs above windows that stay on top.
 */
#include "platform/WindowPlacement.h"

#include "platform/X11.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Reads at most the first 64 atoms. A window without the property yields a reply of another type
// and format, which counts as not found.
bool hasAtom(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t wanted) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr);
    bool found = false;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            found = found || atoms[i] == wanted;
    }
    std::free(reply);
    return found;
}

} // namespace

void KeepOutOfTaskBar(QWidget* window) {
    xcb_connection_t* c = X11Connection();
    if (!c || !window)
        return;
    const auto id = xcb_window_t(window->winId()); // creates the native window, unmapped
    const xcb_atom_t state = X11Atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = X11Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = X11Atom(c, "_NET_WM_STATE_SKIP_PAGER");
    // A missing skipPager is tolerated: the message then carries 0 in its place, and the loop
    // passes over it.
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    if (window->isVisible()) {
        // A mapped window's state belongs to the window manager: ask it.
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = 1; // add
        event.data.data32[1] = skipTaskbar;
        event.data.data32[2] = skipPager;
        event.data.data32[3] = 1; // from an ordinary application
        // Goes to the root window, not to the window itself: the window manager listens there
        // through these two event masks.
        xcb_send_event(c, 0, X11Root(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // Appending keeps states already in the property, and the hasAtom test keeps a repeated
        // call from listing one twice.
        for (const xcb_atom_t wanted : {skipTaskbar, skipPager})
            if (wanted != XCB_ATOM_NONE && !hasAtom(c, id, state, wanted))
                xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                                    &wanted);
    }
    // xcb only queues requests; without the flush they could sit in the buffer.
    xcb_flush(c);
}

void SetStaysOnTop(QWidget* window, bool onTop) {
    Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (QWindow* handle = window->windowHandle()) {
        // QWidget::setWindowFlags would hide the window: tell the widget and the native
        // window apart, the native one changes its state in place.
        window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
}

bool StaysOnTop(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

QMargins FrameExtents(const QWidget* window) {
    xcb_connection_t* c = X11Connection();
    // The handle test keeps winId() from creating a native window merely to ask about its frame.
    if (!c || !window || !window->windowHandle())
        return {};
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t extents = X11Atom(c, "_NET_FRAME_EXTENTS");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    QMargins margins;
    // Four 32-bit values make 16 bytes. The property's order differs from that of QMargins: 1, 2,
    // 30, 4 becomes left 1, top 30, right 2, bottom 4.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
        margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left right top bottom
    }
    std::free(reply);
    return margins;
}

void ForceFormToFront(QWidget* form) {
    if (!form)
        return;
    if (form->isMinimized())
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize area = screen->size();
        // Taken with the frame, since move() places the frame's corner. An 801 by 600 window on a
        // 1920 by 1080 screen at 0, 0 goes to 559, 240; a 2001 wide one starts at -40.
        const QSize outer = form->frameGeometry().size();
        // Both halves truncate towards zero, as integer division does.
        form->move(screen->geometry().left() + (area.width() - outer.width()) / 2,
                   screen->geometry().top() + (area.height() - outer.height()) / 2);
    }
    form->raise();
    // Activation hands the keyboard focus to the window's own focus widget.
    form->activateWindow();
}

namespace {

// Sees the events of the whole application and returns false on every path, so that dialogs still
// get their Show event.
class TModalFront : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || w->windowModality() == Qt::NonModal || StaysOnTop(w))
            return false;
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool coveredOtherwise = std::any_of(windows.begin(), windows.end(), [w](QWidget* o) {
            return o != w && o->isVisible() && StaysOnTop(o);
        });
        if (coveredOtherwise)
            SetStaysOnTop(w, true);
        return false;
    }
};

} // namespace

void KeepModalDialogsInFront(QApplication& app) {
    // The application owns the filter. A second call would add another one.
    app.installEventFilter(new TModalFront(&app));
}
