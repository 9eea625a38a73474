#pragma once

// Where the program's windows go and how they stand among other windows: what a window asks
// of the window manager and what the manager tells of it. On X11 the program may place its
// windows and set their states itself (the xcb route below); on other window systems each
// call does what that system lets a program do, and nothing where it lets it do nothing.

#include <QMargins>

class QWidget;

// Restores a minimised window, centres it on the primary screen (outer frame, whole pixels
// truncated) and makes it the active window with the keyboard focus.
void ForceFormToFront(QWidget* form);

// On X11 the skip-task-bar state has to be on the window before it is mapped (task bars read
// it once); Qt keeps it when it maps the window. A shown window gets it from the manager.
void KeepOutOfTaskBar(QWidget* window);

// Stays above every other window, or becomes an ordinary one again, without being hidden and
// shown again (which would make it flicker and lose the skip-task-bar state).
void SetStaysOnTop(QWidget* window, bool onTop);
bool StaysOnTop(const QWidget* window);

// The frame the window manager put around a shown window (_NET_FRAME_EXTENTS on X11); empty
// while it is not known.
QMargins FrameExtents(const QWidget* window);

class QApplication;
// From now on a modal dialog that shows while one of the program's windows stays above all
// others (a note form kept on top) stays above too: the question it asks is never hidden
// behind the program's own note forms.
void KeepModalDialogsInFront(QApplication& app);
