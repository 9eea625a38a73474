// Backups, notices and the black box: the hourly copy of the open document, the balloon
// notices, the black-box copy, and restoring a document from any of these copies.

#include "shell/uMain.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uDLGRestore.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/AppFolders.h"
#include "document/Backups.h"
#include "document/CopyQueue.h"
#include "document/RegionalFormats.h"
#include "platform/FileDialogs.h"
#include "viewer/uVIewer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

bool isInside(const QString& path, const QString& folder) {
    return QFileInfo(path).absolutePath() == QFileInfo(folder + QStringLiteral(".")).absolutePath();
}

} // namespace

// Once an hour, while the document's backup option is on. A document the user has not
// changed is only copied: the viewer writes only a state that differs from the file's (any
// key it keeps), and a file that is no Jotwell document is never written at all.
void TfrmMain::tmrBackupTimer() {
    BackupCheck(false);
}

// viewerJustLoaded: the check of an open or a new document, whose viewer was just read from
// the file and holds nothing to write.
void TfrmMain::BackupCheck(bool viewerJustLoaded) {
    const QDateTime now = CurrentDateTime();
    const int hour = now.time().hour();
    if (!DocOptions.DoBackup || hour == LastBackupHour)
        return;
    LastBackupHour = hour;
    if (DocumentFile.isEmpty() || !NoteDocument)
        return;
    try {
        // The viewer writes only what differs from the file; either way the black box is
        // brought up to date.
        if (frmViewer && !viewerJustLoaded)
            frmViewer->SaveDocument(TfrmViewer::TSaveKind::Automatic);
        if (!m_foreign && NoteDocument->Modified() && ConfirmDocumentWrite())
            NoteDocument->UpdateFile();
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message()); // the copy below still keeps what the file holds
    }
    if (!QFileInfo(DocumentFile).isFile())
        return; // nothing written yet
    // Copied at the hour already (a dialog was open then): again only when the file changed.
    if (m_backupCopiedHour == hour && SightOf(DocumentFile) == m_backupCopiedSight)
        return;
    RequestBackupCopy(now);
}

void TfrmMain::BackupCopyNow() {
    const QDateTime now = CurrentDateTime();
    const int hour = now.time().hour();
    if (!DocOptions.DoBackup || hour == LastBackupHour || hour == m_backupCopiedHour ||
        DocumentFile.isEmpty() || !QFileInfo(DocumentFile).isFile())
        return;
    m_backupCopiedHour = hour;
    m_backupCopiedSight = SightOf(DocumentFile);
    RequestBackupCopy(now);
}

void TfrmMain::RequestBackupCopy(const QDateTime& now) {
    const int hour = now.time().hour();
    const QString folder = ::BackupDir();
    QDir().mkpath(folder);
    const QString target = folder + BackupFileName(hour);
    m_pendingBackups.insert(target,
                            {hour, now.time().toString(QStringLiteral("HH:mm")), DocumentFile});
    m_copies->Request(DocumentFile, target, true, TCopyCheck::WholeDocument);
}

void TfrmMain::CopyFinished(const QString& target, bool ok, const QString& reason) {
    const auto backup = m_pendingBackups.constFind(target);
    if (backup == m_pendingBackups.constEnd()) { // the black box
        if (ok)
            m_failedCopies.removeAll(target);
        else
            ReportCopyFailure(target, QStringLiteral("The black-box copy could not be made: %1\n"
                                                     "The earlier copy is kept.")
                                          .arg(reason));
        return;
    }
    const TPendingBackup made = *backup;
    m_pendingBackups.erase(backup);
    if (!ok) {
        ReportCopyFailure(target, QStringLiteral("The backup of %1 could not be made: %2\n"
                                                 "The earlier backup of that hour is kept.")
                                      .arg(made.Stamp, reason));
        return;
    }
    m_failedCopies.removeAll(target);
    try {
        RecordBackupSource(QFileInfo(target).absolutePath(), made.Hour, made.Document);
    } catch (const EJotwellError&) {
        // the backup is there; the restore list then offers it as of an unknown document
    }
    ShowNotice(QStringLiteral("Backup Created @ ") + made.Stamp);
}

void TfrmMain::WaitForCopies() {
    m_copies->WaitForDone();
}

void TfrmMain::ShowNotice(const QString& text) {
    if (DocOptions.DoNotifier)
        Notify(text);
}

void TfrmMain::Notify(const QString& text) {
    m_lastNotice = {QStringLiteral("Jotwell - ") + QFileInfo(DocumentFile).fileName(), text};
    if (sysTray->Notify(m_lastNotice.Title, text, 1500))
        return;
    // No notification area and no notification service: the viewer's status line and
    // standard error.
    std::fprintf(stderr, "Jotwell: %s\n", qPrintable(text));
    if (frmViewer)
        frmViewer->SetStatusText(text);
}

// A copy that fails says so once, whether notices are on or not: a user who turned the
// balloons off still has to know that the copies stopped.
void TfrmMain::ReportCopyFailure(const QString& target, const QString& text) {
    if (m_failedCopies.contains(target))
        return;
    m_failedCopies << target;
    Notify(text);
}

void TfrmMain::CopyToBlackBox() {
    if (DocumentFile.isEmpty() || !QFileInfo(DocumentFile).isFile())
        return;
    QDir().mkpath(BlackBoxDir);
    m_copies->Request(DocumentFile, BlackBoxDir + QFileInfo(DocumentFile).fileName(), false,
                      TCopyCheck::NoFewerNotes);
}

// The chosen copy becomes a document of its own, under a name that is neither the open
// document nor any of the copies: restoring never overwrites what it restores from.
void TfrmMain::RestoreFromBackupCommand() {
    const QList<TBackupCopy> copies = ListBackupCopies(::BackupDir(), BlackBoxDir, DocumentFile);
    TfrmDLGRestore dialog(frmViewer, QFileInfo(DocumentFile).fileName(), copies);
    if (dialog.exec() != mrOK || dialog.ChosenCopy().isEmpty())
        return;
    const QString copy = dialog.ChosenCopy();
    const QString name =
        AskSaveFileName(frmViewer, QStringLiteral("Restore Jotwell Document As"),
                        QStringLiteral("Jotwell Documents (*.Jotwell)"), QStringLiteral("Jotwell"));
    if (name.isEmpty())
        return;
    const QString absolute = QFileInfo(name).absoluteFilePath();
    if (absolute == QFileInfo(DocumentFile).absoluteFilePath() ||
        isInside(absolute, ::BackupDir()) || isInside(absolute, BlackBoxDir)) {
        ShowWarning(QStringLiteral("Jotwell"),
                    QStringLiteral("\u201C%1\u201D is the open document or one of its copies. "
                                   "Choose a name of its own for the restored document.")
                        .arg(QFileInfo(name).fileName()));
        return;
    }
    QString reason;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool copied = CheckedCopy(copy, absolute, false, &reason);
    QApplication::restoreOverrideCursor();
    if (!copied) {
        ShowWarning(QStringLiteral("Jotwell"),
                    QStringLiteral("The copy could not be restored:\n\n") + reason);
        return;
    }
    OpenDocumentFile(absolute);
}
