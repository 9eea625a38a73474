// The document lifecycle: open, new, and the file commands of the tray menu.

#include "shell/uMain.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/Capture.h"
#include "document/RegionalFormats.h"
#include "platform/FileDialogs.h"
#include "storage/uHelpers.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QFileInfo>

namespace {
const QString DocumentFilter = QStringLiteral("Jotwell Documents (*.Jotwell)");
}

// Makes path the open document. The new file is read before the old document goes, so a
// file that cannot be read leaves the open document as it was, its note forms too. The open
// document opened again is read after its own pending changes are written: read before,
// it would take that write for another program's.
void TfrmMain::ReplaceDocument(const QString& path) {
    const bool same =
        NoteDocument && !DocumentFile.isEmpty() &&
        QFileInfo(path).absoluteFilePath() == QFileInfo(DocumentFile).absoluteFilePath();
    std::unique_ptr<TBigIniFile> next;
    if (!same)
        next = std::make_unique<TBigIniFile>(path);
    const QStringList shown = CloseAllNoteForms(); // their places go to the old document
    if (NoteDocument) {
        try {
            ReleaseDocumentChanges();
        } catch (const EJotwellError&) {
            for (const QString& id : shown)
                OpenNoteForm(id);
            throw;
        }
    }
    if (same) {
        try {
            next = std::make_unique<TBigIniFile>(path);
        } catch (const EJotwellError&) {
            for (const QString& id : shown)
                OpenNoteForm(id);
            throw;
        }
    }
    DocumentFile = path;
    NoteDocument = std::move(next);
    m_foreign = NoteDocument->LooksForeign();
    WatchDocument();
}

// The open document's pending changes go to its file, unless the file is not a document
// of ours: that is never rewritten without the user's word. True when nothing of them is
// left out of the file.
bool TfrmMain::ReleaseDocumentChanges() {
    if (m_foreign) {
        const bool nothing = !NoteDocument->Modified();
        NoteDocument->DiscardChanges();
        return nothing;
    }
    if (!NoteDocument->Modified())
        return true;
    if (!CheckDocumentOnDisk(true))
        return false;
    NoteDocument->UpdateFile();
    PendingWritten();
    return true;
}

bool TfrmMain::ConfirmDocumentWrite() {
    if (!CheckDocumentOnDisk())
        return false;
    if (!m_foreign)
        return true;
    const QString name = QFileInfo(DocumentFile).fileName();
    if (AskYesNo(QStringLiteral("\u201C%1\u201D does not look like a Jotwell document. Replace its "
                                "contents with a Jotwell document?")
                     .arg(name),
                 TAskDefault::No) == mrYes) {
        m_foreign = false;
        return true;
    }
    // The file stays as it is; the notes can go to a document of their own.
    const QString target =
        AskSaveFileName(nullptr, QStringLiteral("Save Jotwell Document As"), DocumentFilter,
                        QStringLiteral("Jotwell"), QString(), false);
    if (!target.isEmpty())
        NewDocument(target);
    return false;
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
    BackupCheck(true);
    OpenListedNoteForms();
    mnuCurrent->setText(fileName);
    // The settings follow the program's state; a write that fails is said, and the command
    // has done its own part all the same.
    WriteReportingFailure(
        [&] { AddToRecentList(ConfigFileName, QStringLiteral("MRU"), path, 35); });
    CopyToBlackBox();
    DrawTrayIcon();
    return true;
}

void TfrmMain::NewDocument(const QString& path) {
    if (QFileInfo::exists(path)) {
        OpenDocumentFile(path);
        return;
    }
    // A new document takes the initials in use; the first one of a run has none to take and
    // gets its own by the file-name rule.
    if (DocumentFile.isEmpty())
        Initials = DefaultInitials(QFileInfo(path).fileName());
    ReplaceDocument(path);
    DocOptions = AppOptions;
    SetTrayHint();
    if (frmViewer)
        frmViewer->LoadDocument();
    BackupCheck(true);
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
    StoreNoteFormsList();
    NoteDocument->UpdateFile();
    mnuCurrent->setText(QFileInfo(path).fileName());
    WriteReportingFailure(
        [&] { AddToRecentList(ConfigFileName, QStringLiteral("MRU"), path, 35); });
    if (frmViewer) {
        const QString fileName = QFileInfo(path).fileName();
        frmViewer->setWindowTitle(fileName + QStringLiteral(" - Jotwell"));
        frmViewer->SetStatusText(fileName + QStringLiteral(" - Jotwell - Created @ ") + NowText());
    }
    CopyToBlackBox();
    DrawTrayIcon();
}

// The copy is taken from the file as it stands, before the old document is saved: the copy
// holds the last saved state, the old file the viewer's latest.
void TfrmMain::SaveDocumentAs() {
    // An existing file is replaced without a question, unless the user wants to be asked.
    const QString name = AskSaveFileName(nullptr, QStringLiteral("Save Jotwell Document As"),
                                         DocumentFilter, QStringLiteral("Jotwell"), QString(),
                                         AppOptions.Conveniences.AskBeforeReplace);
    if (!name.isEmpty()) {
        QString reason;
        const bool copied =
            QFileInfo(name).absoluteFilePath() == QFileInfo(DocumentFile).absoluteFilePath() ||
            CopyFileReplacing(DocumentFile, name, &reason);
        if (!copied) {
            ShowWarning(QStringLiteral("Jotwell"),
                        QStringLiteral("There was a problem saving as...\n\n") + reason);
        } else {
            // The viewer's state goes to the old document; not to a file that is no document.
            if (!m_foreign && CheckDocumentOnDisk(true)) {
                WriteDocumentOptions(*NoteDocument, DocOptions);
                if (frmViewer)
                    frmViewer->WritePlacement(*NoteDocument);
                NoteDocument->UpdateFile();
                if (frmViewer)
                    frmViewer->SaveDocument();
            }
            if (OpenDocumentFile(name))
                CopyToBlackBox();
        }
    }
    WriteReportingFailure([this] { HarvestTags(*NoteDocument, ConfigFileName); });
}

void TfrmMain::actFileNewExecute() {
    // New on an existing file opens it: nothing to ask about overwriting.
    const QString name =
        AskSaveFileName(nullptr, QStringLiteral("New Jotwell Document"), DocumentFilter,
                        QStringLiteral("Jotwell"), QString(), false);
    if (!name.isEmpty())
        NewDocument(name);
}

void TfrmMain::actFileOpenExecute() {
    const QString name =
        AskOpenFileName(nullptr, QStringLiteral("Open Jotwell Document"), DocumentFilter, LastDir);
    if (!name.isEmpty())
        OpenDocumentFile(name);
}
