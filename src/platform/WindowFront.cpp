#include "platform/WindowFront.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void ForceFormToFront(QWidget* form) {
    if (!form)
        return;
    if (form->isMinimized())
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize area = screen->size();
        const QSize outer = form->frameGeometry().size();
        // Both halves truncate towards zero, as integer division does.
        form->move(screen->geometry().left() + (area.width() - outer.width()) / 2,
                   screen->geometry().top() + (area.height() - outer.height()) / 2);
    }
    form->raise();
    // Activation hands the keyboard focus to the window's own focus widget.
    form->activateWindow();
}
