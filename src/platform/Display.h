#pragma once

// Which window system Jotwell runs on, decided before the application object exists: the
// hand-over to a running instance needs none, and Qt aborts when it finds no display.

#include <QProcessEnvironment>
#include <QString>

// The Qt platform to ask for, or empty to leave it to Qt. On a Wayland session with XWayland
// the X11 platform: note forms need absolute places and to stay on top, which Wayland gives
// no client. QT_QPA_PLATFORM set by the user always wins.
QString PreferredPlatform(const QProcessEnvironment& environment);

// Whether the platform Qt will pick (QT_QPA_PLATFORM, else X11 or Wayland) has a display
// that answers. False with a sentence for the user in why.
bool DisplayReachable(const QProcessEnvironment& environment, QString& why);

// Whether windows run as Wayland clients, which cannot place themselves or read where they
// are: places read back are not to be stored, and a drag is the compositor's.
bool NativeWayland();
