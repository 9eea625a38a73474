#include "platform/FileDialogs.h"

#include "platform/ScreenPlace.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

namespace {

FileDialogAnswer& answer() {
    static FileDialogAnswer instance;
    return instance;
}

// The dialog comes up over the window that asked, its whole frame on the usable area of that
// window's screen: one larger than the area (its size as the last use left it, a small
// screen) is made smaller, down to what its controls need.
void placeOverParent(QFileDialog& dialog, QWidget* parent) {
    const QWidget* window = parent ? parent->window() : nullptr;
    if (window && (!window->isVisible() || window->testAttribute(Qt::WA_DontShowOnScreen)))
        window = QApplication::activeWindow(); // the owner never shows (the main form)
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The dialog's frame where the window system tells it before the dialog shows, else the
    // frame of the window that asked (or of another of the program's), as the window manager
    // frames them all alike.
    const auto frameOf = [](const QWidget* w) {
        const QRect outer = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    };
    dialog.winId(); // its window made now
    QMargins frame = dialog.windowHandle() ? dialog.windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && window)
        frame = frameOf(window);
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (frame.isNull() && other->isVisible() && !other->testAttribute(Qt::WA_DontShowOnScreen))
            frame = frameOf(other);
    QRect inside(QPoint(), dialog.size());
    inside.moveCenter(window ? window->geometry().center() : area.center());
    dialog.setGeometry(FitFrameInto(inside, frame, area, dialog.minimumSizeHint()));
}

QString run(QWidget* parent, FileDialogRequest request) {
    request.Directory = DialogStartPlace(request.Directory);
    if (answer())
        return answer()(request);
    QFileDialog dialog(parent, request.Title, request.Directory, request.Filter);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.DefaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmOverwrite);
    // Qt's own dialog is placed here; a desktop's own file chooser, where the platform gives
    // one, is placed by that desktop.
    placeOverParent(dialog, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

// Splits off the last part as a file name only when the place is no existing folder and has no
// closing slash. With "/gone" missing, "/gone/a.txt" gives "a.txt" in the documents folder, while
// "/gone/" gives that folder alone.
QString DialogStartPlace(const QString& place) {
    // "folder/" or "folder/name": the folder when it is there, with the name kept.
    QString folder = place, name;
    if (!place.isEmpty() && !place.endsWith(QLatin1Char('/')) && !QFileInfo(place).isDir()) {
        folder = QFileInfo(place).path();
        name = QFileInfo(place).fileName();
    }
    // The fallback is itself checked, since the documents location may be empty or name a folder
    // that was never created.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    if (name.isEmpty())
        return folder;
    return QDir(folder).filePath(name);
}

QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& directory) {
    return run(parent, {false, title, filter, QString(), directory});
}

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& defaultSuffix, const QString& directory,
                        bool confirmOverwrite) {
    return run(parent, {true, title, filter, defaultSuffix, directory, confirmOverwrite});
}

void SetFileDialogAnswerForTesting(FileDialogAnswer replacement) {
    answer() = std::move(replacement);
}
