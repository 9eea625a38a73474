#pragma once

// Stands in for the file dialogs and the desktop while a test runs: every file dialog is
// recorded and answered with Answer, every address the program opens is recorded.

#include "platform/DesktopOpen.h"
#include "platform/FileDialogs.h"

#include <QList>
#include <QUrl>

struct TOutsideAnswers {
    QList<FileDialogRequest> Requests;
    QString Answer;
    QList<QUrl> Opened;

    void Install() {
        SetFileDialogAnswerForTesting([this](const FileDialogRequest& r) {
            Requests << r;
            return Answer;
        });
        SetDesktopOpenerForTesting([this](const QUrl& url) {
            Opened << url;
            return true;
        });
    }
    static void Remove() {
        SetFileDialogAnswerForTesting({});
        SetDesktopOpenerForTesting({});
    }
    void Clear() {
        Requests.clear();
        Opened.clear();
        Answer.clear();
    }
};
