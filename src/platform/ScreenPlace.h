#pragma once

// Where a small window stored at some place on the desktop can be shown: a place from a
// screen that is gone (a monitor removed, a document from another machine) would put the
// window where nobody can reach it.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// form: the window at its stored place; screens: each screen's whole area and the part of
// it that windows may use. The stored place stays when the window's grip strip (its top
// `grip` pixels) shows on a screen, at least 48 pixels of it or its whole width; otherwise
// the window goes to the nearest place inside the usable area of the nearest screen.
struct TScreenArea {
    QRect Whole;
    QRect Usable;
};
QPoint NearestVisiblePlace(const QRect& form, const QList<TScreenArea>& screens, int grip);

// The same on this desktop's screens.
QPoint NearestVisiblePlace(const QPoint& place, const QSize& size, int grip);

// Where a framed window's inside goes so that all of its frame shows inside area: the size
// shrunk to fit (never below minimum), then the frame moved in.
QRect FitFrameInto(const QRect& inside, const QMargins& frame, const QRect& area,
                   const QSize& minimum);

class QApplication;
// From now on every framed window of the program that shows comes up with its whole frame
// on its screen's usable area, title bar included; once the window manager has framed it,
// it is checked again with the real frame.
void KeepWindowsOnScreen(QApplication& app);
