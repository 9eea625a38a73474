#include "platform/ScreenPlace.h"

#include "platform/Display.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace {

qint64 squaredDistance(const QRect& area, const QPoint& point) {
    const qint64 dx = point.x() < area.left()    ? area.left() - point.x()
                      : point.x() > area.right() ? point.x() - area.right()
                                                 : 0;
    const qint64 dy = point.y() < area.top()      ? area.top() - point.y()
                      : point.y() > area.bottom() ? point.y() - area.bottom()
                                                  : 0;
    return dx * dx + dy * dy;
}

int clampInto(int start, int length, int areaStart, int areaLength) {
    // Too big for the area: its start (where the grip is) shows.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

QPoint NearestVisiblePlace(const QRect& form, const QList<TScreenArea>& screens, int grip) {
    if (screens.isEmpty())
        return form.topLeft();
    const QRect strip(form.left(), form.top(), form.width(), std::min(grip, form.height()));
    const int enough = std::min(48, form.width());
    for (const TScreenArea& screen : screens) {
        const QRect shown = strip.intersected(screen.Whole);
        if (shown.width() >= enough && shown.height() == strip.height())
            return form.topLeft();
    }
    const TScreenArea* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const TScreenArea& screen : screens) {
        const qint64 d = squaredDistance(screen.Whole, form.center());
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    const QRect area = nearest->Usable.isValid() ? nearest->Usable : nearest->Whole;
    return {clampInto(form.left(), form.width(), area.left(), area.width()),
            clampInto(form.top(), form.height(), area.top(), area.height())};
}

QPoint NearestVisiblePlace(const QPoint& place, const QSize& size, int grip) {
    QList<TScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << TScreenArea{screen->geometry(), screen->availableGeometry()};
    return NearestVisiblePlace(QRect(place, size), areas, grip);
}

QRect FitFrameInto(const QRect& inside, const QMargins& frame, const QRect& area,
                   const QSize& minimum) {
    const int extraWidth = frame.left() + frame.right();
    const int extraHeight = frame.top() + frame.bottom();
    const QSize size(
        std::max(minimum.width(), std::min(inside.width(), area.width() - extraWidth)),
        std::max(minimum.height(), std::min(inside.height(), area.height() - extraHeight)));
    const QPoint frameAt(clampInto(inside.left() - frame.left(), size.width() + extraWidth,
                                   area.left(), area.width()),
                         clampInto(inside.top() - frame.top(), size.height() + extraHeight,
                                   area.top(), area.height()));
    return {frameAt + QPoint(frame.left(), frame.top()), size};
}

namespace {

// The frame the window manager gave the last framed window: the best guess for the next one
// before the manager has framed it.
QMargins& lastFrame() {
    // Until one is seen: a usual title bar and thin borders under X11.
    static QMargins frame = QGuiApplication::platformName() == QLatin1String("xcb")
                                ? QMargins(2, 26, 2, 2)
                                : QMargins();
    return frame;
}

bool isFramedWindow(const QWidget* w) {
    if (!w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    const Qt::WindowType type = w->windowType();
    return (type == Qt::Window || type == Qt::Dialog) &&
           !w->windowFlags().testFlag(Qt::FramelessWindowHint);
}

void fit(QWidget* w) {
    if (!w->isVisible() ||
        (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QScreen* screen = w->screen();
    if (!screen)
        return;
    if (NativeWayland()) {
        // The compositor places windows; the size is the program's: a window taller or
        // wider than the screen would run off it.
        const QRect outer = w->frameGeometry(), inner = w->geometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                             outer.right() - inner.right(), outer.bottom() - inner.bottom());
        const QSize wanted = w->size()
                                 .boundedTo(screen->availableGeometry().size().shrunkBy(frame))
                                 .expandedTo(w->minimumSize());
        if (wanted != w->size())
            w->resize(wanted);
        return;
    }
    QMargins frame = lastFrame();
    if (const QMargins extents = FrameExtents(w); !extents.isNull())
        frame = lastFrame() = extents;
    const QRect wanted =
        FitFrameInto(w->geometry(), frame, screen->availableGeometry(), w->minimumSize());
    if (wanted != w->geometry())
        w->setGeometry(wanted);
}

// A dialog owned by a window that never shows (the program's hidden main window) would be
// centred over that window's empty corner: it goes over the active window of the program
// instead, or the middle of the screen.
void placeOverAShownWindow(QWidget* w) {
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (!qobject_cast<QDialog*>(w) || !owner ||
        (owner->isVisible() && !owner->testAttribute(Qt::WA_DontShowOnScreen)))
        return;
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect over = active && active != w && active->isVisible() ? active->frameGeometry()
                                                                    : screen->availableGeometry();
    const QMargins frame = lastFrame();
    const QSize outer = w->size().grownBy(frame);
    const QPoint frameAt(over.center().x() - outer.width() / 2,
                         over.center().y() - outer.height() / 2);
    const QRect wanted = FitFrameInto(QRect(frameAt + QPoint(frame.left(), frame.top()), w->size()),
                                      frame, screen->availableGeometry(), w->minimumSize());
    w->setGeometry(wanted);
}

class TWindowFitter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (isFramedWindow(w)) {
                // A window with a place of its own is fitted before it maps. One without is
                // placed after this event (a dialog centres itself over its parent or the
                // screen, the window manager places the others): moving it now would pin it
                // to the corner it has not left yet.
                if (w->testAttribute(Qt::WA_Moved) || NativeWayland())
                    fit(w);
                else
                    placeOverAShownWindow(w);
                // Again once the window manager has framed it and said how.
                for (const int ms : {150, 600})
                    QTimer::singleShot(ms, w, [w] { fit(w); });
            }
        } else if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
            // Back from maximised: the manager restores the place it kept, fitted or not.
            auto* w = static_cast<QWidget*>(watched);
            if (isFramedWindow(w))
                QTimer::singleShot(150, w, [w] { fit(w); });
        }
        return false;
    }
};

} // namespace

void KeepWindowsOnScreen(QApplication& app) {
    app.installEventFilter(new TWindowFitter(&app));
}
