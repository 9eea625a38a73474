#include "platform/ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>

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
