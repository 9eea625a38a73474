#pragma once

// The standard open and save dialogs, Qt's own, each over the window that asked and wholly
// on that window's screen. Tests answer them through one narrow override instead of driving
// the file dialog.

#include <QString>

#include <functional>

class QWidget;

struct FileDialogRequest {
    bool Save = false;
    QString Title;
    QString Filter;
    QString DefaultSuffix;
    QString Directory;
    bool ConfirmOverwrite = true; // a save dialog asks before an existing file is chosen
};

// Where a dialog opens for a folder or "folder/file name" asked for: there when the folder
// exists, else in the documents folder (the home folder when there is none), the file name
// kept. Never the process's working folder.
QString DialogStartPlace(const QString& place);

// The chosen file, or an empty text when cancelled.
QString AskOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& directory = QString());
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& defaultSuffix, const QString& directory = QString(),
                        bool confirmOverwrite = true);

using FileDialogAnswer = std::function<QString(const FileDialogRequest&)>;
void SetFileDialogAnswerForTesting(FileDialogAnswer answer);
