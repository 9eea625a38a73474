#include "app/JotwellApplication.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    JotwellApplication app(argc, argv);

    QPixmap picture(24, 24);
    picture.fill(QColor(0x1E, 0x1E, 0x1E));
    {
        QPainter painter(&picture);
        painter.setPen(Qt::gray);
        painter.drawRect(0, 0, 23, 23);
    }
    QMenu menu;
    QAction* exitAction = menu.addAction(QStringLiteral("&Exit"));
    QObject::connect(exitAction, &QAction::triggered, &app, &QApplication::quit);
    QSystemTrayIcon tray{QIcon(picture)};
    tray.setToolTip(QStringLiteral("Jotwell"));
    tray.setContextMenu(&menu);
    tray.show();
    return app.exec();
}
