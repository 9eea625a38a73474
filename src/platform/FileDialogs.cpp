#include "platform/FileDialogs.h"

#include <QFileDialog>

namespace {

FileDialogAnswer& answer() {
    static FileDialogAnswer instance;
    return instance;
}

QString run(QWidget* parent, const FileDialogRequest& request) {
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
