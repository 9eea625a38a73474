#pragma once

// A running main form on one document in a fresh home: what the viewer's tests start from.

#include "shell/uMain.h"
#include "support/TestSupport.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <memory>

struct TViewerSession {
    std::unique_ptr<QTemporaryDir> Home;
    std::unique_ptr<TfrmMain> Main;
    QString Doc;

    // A fresh home and the document's path in it.
    void Begin(const QString& documentName) {
        Main.reset();
        Home = UseFreshHome();
        Doc = Home->filePath(documentName);
    }
    // The document written with these bytes and opened by a new main form.
    void Start(const QByteArray& bytes) {
        Main.reset();
        WriteBytes(Doc, bytes);
        Restart();
    }
    // A new main form on the document as the file now holds it.
    void Restart() {
        Main.reset();
        Main = std::make_unique<TfrmMain>();
        Main->FormCreate({Doc});
    }
    void End() { Main.reset(); }
    TfrmViewer* Viewer() const { return Main->Viewer(); }
};

// The note ids of the viewer's rows, in list order.
inline QStringList RowIds(TfrmViewer* viewer) {
    QStringList ids;
    for (const TNoteRow& row : viewer->Notes->Rows())
        ids << row.Cell(cellId);
    return ids;
}
