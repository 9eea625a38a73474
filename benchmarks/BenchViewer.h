#pragma once

// The start of the widget benchmarks: a copy of the document (they change it), the machine's
// floors on it (F: read and index it, W: write and flush it) and the engine's load of it as
// yardsticks, and the running main form with its viewer shown.

#include "BenchFloors.h"

#include "shell/uMain.h"
#include "viewer/uVIewer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

struct TViewerBench {
    QString Doc;
    double Load = 0; // the engine's load of the copy, best of three, in ms
    TFloors Floors;
    TfrmMain Main;
    TfrmViewer* Viewer = nullptr;

    TViewerBench(const QTemporaryDir& home, const char* source)
        : Doc(copyOf(home, source)), Floors(Doc) {
        Load = BestOf(3, [&] { TBigIniFile probe(Doc); });
        Main.FormCreate({Doc});
        Viewer = Main.Viewer();
        Viewer->resize(1067, 723);
        Viewer->show();
        QCoreApplication::processEvents();
        Main.WaitForCopies();
    }

    static QString copyOf(const QTemporaryDir& home, const char* source) {
        const QString doc = home.filePath(QStringLiteral("bench.Jotwell"));
        QFile::copy(QString::fromLocal8Bit(source), doc);
        QFile::setPermissions(doc, QFile::ReadOwner | QFile::WriteOwner);
        return doc;
    }
};
