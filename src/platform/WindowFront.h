#pragma once

class QWidget;

// Restores a minimised window, centres it on the primary screen (outer frame, whole pixels
// truncated) and makes it the active window with the keyboard focus.
void ForceFormToFront(QWidget* form);
