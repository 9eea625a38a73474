/*
 * Runs the open and save dialogs through one shared function, run, which either asks the
 * replacement answer or shows a QFileDialog. Both public Ask functions only fill in a request for
 * it.
 */
#include "platform/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

FileDialogAnswer& answer() {
    static FileDialogAnswer instance;
    return instance;
}

QString run(QWidget* parent, FileDialogRequest request) {
    // Settled before the replacement is asked, so that it sees the same starting place a real
    // dialog would get.
    request.Directory = DialogStartPlace(request.Directory);
    if (answer())
        return answer()(request);
    QFileDialog dialog(parent, request.Title, request.Directory, request.Filter);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.DefaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmOverwrite);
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
