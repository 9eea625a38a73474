#pragma once

// What a small desktop window asks of the window manager, and what the manager tells of it:
// staying out of the task bar, staying above the windows of all programs, the frame around it.

#include <QMargins>

class QWidget;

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
