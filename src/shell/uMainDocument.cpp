// The document lifecycle: open, new, and the file commands of the tray menu.

#include "shell/uMain.h"

#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/Capture.h"
#include "document/RegionalFormats.h"
#include "platform/FileDialogs.h"
#include "storage/uHelpers.h"
#include "viewer/uVIewer.h"

#include <QFile>

#include <QAction>
#include <QFileInfo>

namespace {
const QString DocumentFilter = QStringLiteral("Jotwell Documents (*.Jotwell)");
}

// Makes path the open document. The new file is read before the old document goes, so a
// file that cannot be read leaves the open document as it was.
void TfrmMain::ReplaceDocument(const QString& path) {
    auto next = std::make_unique<TBigIniFile>(path);
    if (NoteDocument)
        NoteDocument->UpdateFile();
    DocumentFile = path;
    NoteDocument = std::move(next);
}

bool TfrmMain::OpenDocumentFile(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    if (path.contains(QChar(0)) || fileName.isEmpty()) {
        QString shown = path;
        shown.replace(QChar(0), QStringLiteral("\\0"));
        ShowWarning(QStringLiteral("Jotwell"),
                    QStringLiteral("\u201C%1\u201D is not a valid file name!").arg(shown));
        return false;
    }
    if (!QFileInfo::exists(path)) {
        ShowWarning(QStringLiteral("Jotwell"),
                    fileName + QStringLiteral(" - That file doesn't exist!"));
        return false;
    }
    try {
        ReplaceDocument(path);
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
        return false;
    }
    DocOptions = ReadDocumentOptions(*NoteDocument);
    Initials = ReadDocumentInitials(*NoteDocument, fileName);
    SetTrayHint();
    if (frmViewer)
        frmViewer->LoadDocument();
    mnuCurrent->setText(fileName);
    UpdateSettings([&] { AddToRecentList(ConfigFileName, QStringLiteral("MRU"), path, 35); });
    DrawTrayIcon();
    return true;
}

// The settings file follows the program's state; when it cannot be written, that is said,
// and the command that wanted it done has still done its own part.
void TfrmMain::UpdateSettings(const std::function<void()>& update) {
    try {
        update();
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
    }
}

void TfrmMain::NewDocument(const QString& path) {
    if (QFileInfo::exists(path)) {
        OpenDocumentFile(path);
        return;
    }
    ReplaceDocument(path);
    DocOptions = AppOptions;
    SetTrayHint();
    if (frmViewer)
        frmViewer->LoadDocument();
    const QString options = QStringLiteral("Options");
    NoteDocument->WriteColor(options, QStringLiteral("DefaultForeColor"),
                             AppOptions.DefaultForeColor);
    NoteDocument->WriteColor(options, QStringLiteral("DefaultBackColor"),
                             AppOptions.DefaultBackColor);
    NoteDocument->WriteString(options, QStringLiteral("FontName"), AppOptions.FontName);
    NoteDocument->WriteBool(options, QStringLiteral("DoBackup"), AppOptions.DoBackup);
    NoteDocument->WriteBool(options, QStringLiteral("DoNotifier"), AppOptions.DoNotifier);
    NoteDocument->WriteString(options, QStringLiteral("Initials"), Initials);
    NoteDocument->UpdateFile();
    // No note form is open yet in a new document's run.
    NoteDocument->WriteList(QStringLiteral("NoteForms"), QStringList());
    NoteDocument->UpdateFile();
    mnuCurrent->setText(QFileInfo(path).fileName());
    UpdateSettings([&] { AddToRecentList(ConfigFileName, QStringLiteral("MRU"), path, 35); });
    if (frmViewer) {
        const QString fileName = QFileInfo(path).fileName();
        frmViewer->setWindowTitle(fileName + QStringLiteral(" - Jotwell"));
        frmViewer->SetStatusText(fileName + QStringLiteral(" - Jotwell - Created @ ") +
                                 NowText());
    }
    DrawTrayIcon();
}

// The copy is taken from the file as it stands, before the old document is saved: the copy
// holds the last saved state, the old file the viewer's latest.
void TfrmMain::SaveDocumentAs() {
    const QString name = AskSaveFileName(nullptr, QStringLiteral("Save Jotwell Document As"),
                                         DocumentFilter, QStringLiteral("Jotwell"));
    if (!name.isEmpty()) {
        bool copied = false;
        if (name == DocumentFile) {
            copied = true;
        } else {
            QFile::remove(name);
            QFile source(DocumentFile);
            copied = source.copy(name);
            if (copied) {
                QFile copy(name);
                copy.open(QIODevice::ReadWrite);
                copy.setFileTime(QFileInfo(DocumentFile).lastModified(),
                                 QFileDevice::FileModificationTime);
            }
        }
        if (!copied) {
            ShowWarning(QStringLiteral("Jotwell"),
                        QStringLiteral("There was a problem saving as..."));
        } else {
            const QString options = QStringLiteral("Options");
            WriteDocumentOptions(*NoteDocument, DocOptions);
            if (frmViewer) {
                NoteDocument->WriteInteger(options, QStringLiteral("ViewerTop"), frmViewer->y());
                NoteDocument->WriteInteger(options, QStringLiteral("ViewerLeft"), frmViewer->x());
                NoteDocument->WriteInteger(options, QStringLiteral("ViewerWidth"),
                                           frmViewer->width());
                NoteDocument->WriteInteger(options, QStringLiteral("ViewerHeight"),
                                           frmViewer->height());
            }
            NoteDocument->UpdateFile();
            if (frmViewer)
                frmViewer->SaveDocument();
            OpenDocumentFile(name);
        }
    }
    UpdateSettings([this] { HarvestTags(*NoteDocument, ConfigFileName); });
}

void TfrmMain::actFileNewExecute() {
    const QString name = AskSaveFileName(nullptr, QStringLiteral("New Jotwell Document"),
                                         DocumentFilter, QStringLiteral("Jotwell"));
    if (!name.isEmpty())
        NewDocument(name);
}

void TfrmMain::actFileOpenExecute() {
    const QString name =
        AskOpenFileName(nullptr, QStringLiteral("Open Jotwell Document"), DocumentFilter);
    if (!name.isEmpty())
        OpenDocumentFile(name);
}
