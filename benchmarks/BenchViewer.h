#pragma once

// The start of the widget benchmarks: a copy of the document (they change it), the engine's
// load of it as the yardstick, and the running main form with its viewer shown.

#include "BenchSupport.h"

#include "shell/uMain.h"
#include "viewer/uVIewer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

struct TViewerBench {
    QString Doc;
    double Load = 0; // the engine's load of the copy, best of three, in ms
    TfrmMain Main;
    TfrmViewer* Viewer = nullptr;

    TViewerBench(const QTemporaryDir& home, const char* source) {
        Doc = home.filePath(QStringLiteral("bench.Jotwell"));
        QFile::copy(QString::fromLocal8Bit(source), Doc);
        QFile::setPermissions(Doc, QFile::ReadOwner | QFile::WriteOwner);
        Load = BestOf(3, [&] { TBigIniFile probe(Doc); });
        Main.FormCreate({Doc});
        Viewer = Main.Viewer();
        Viewer->resize(1067, 723);
        Viewer->show();
        QCoreApplication::processEvents();
        Main.WaitForCopies();
    }
};
