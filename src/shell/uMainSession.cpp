// The end of the session: logout, shutdown or a plain kill (SIGTERM, SIGHUP, SIGINT).

#include "shell/uMain.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/CommandGuard.h"
#include "document/Recovery.h"
#include "editing/uDLGEditor.h"
#include "platform/GlobalKeys.h"
#include "storage/uHelpers.h"
#include "viewer/uVIewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

void TfrmMain::EndSession() {
    if (m_closed || m_ending)
        return;
    m_ending = true;
    // Nobody answers now: reports go to standard error, and nothing that waited starts.
    SetMessagesToStandardError(true);
    m_guard->Clear();
    m_hotKeys->UnbindAll();
    StoreOpenEditors();
    // Every dialog closes as if cancelled, the innermost first; the commands that opened
    // them find the document closed below and do nothing more with it.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        modal->hide();
    }
    FormClose();
}

// A note typed into an editor that is still open is stored as its OK would store it: a new
// note for the add editors, the edited note for an edit. A note without a title takes the
// first line of its body.
void TfrmMain::StoreOpenEditors() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* editor = qobject_cast<TfrmDLGEditor*>(window);
        if (!editor || !editor->isVisible() || !NoteDocument || DocumentFile.isEmpty())
            continue;
        NoteRecord note = editor->ReadNote();
        if (note.Title.trimmed().isEmpty()) {
            for (const QString& line : note.Note)
                if (!line.trimmed().isEmpty()) {
                    note.Title = line.trimmed();
                    break;
                }
        }
        if (note.Title.trimmed().isEmpty())
            continue; // nothing typed
        const QString edited = editor->EditedNoteId();
        note.NoteId = edited.isEmpty() ? NewNoteId() : edited;
        if (edited.isEmpty())
            note.Tags = UpperAscii(note.Tags);
        bool stored = false;
        if (!m_foreign) {
            try {
                stored = WriteDocumentChange(
                    [&note](TBigIniFile& doc) {
                        const bool listed = doc.HasSection(note.NoteId.toUtf8());
                        ApplyNote(doc, note, listed ? TStoreMode::Edit : TStoreMode::Add);
                    },
                    {note.NoteId});
            } catch (const EJotwellError& e) {
                ShowErrorMessage(e.Message()); // to standard error
            }
        }
        if (!stored)
            KeepNoteForRecovery(note);
    }
}

void TfrmMain::KeepNoteForRecovery(const NoteRecord& note) {
    const QString path = RecoveryFileName();
    try {
        KeepForRecovery(note, path);
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
        return;
    }
    ShowWarning(
        QStringLiteral("Jotwell"),
        QStringLiteral("The note \u201C%1\u201D could not be saved in %2. It was kept in "
                       "%3 and is offered again at the next start.")
            .arg(note.Title, QFileInfo(DocumentFile).fileName(), QDir::toNativeSeparators(path)));
}

// Notes the document could not take go to the recovery file, with one message for them all.
void TfrmMain::KeepNotesForRecovery(const std::vector<NoteRecord>& notes) {
    const QString path = RecoveryFileName();
    try {
        for (const NoteRecord& note : notes)
            KeepForRecovery(note, path);
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
        return;
    }
    ShowWarning(QStringLiteral("Jotwell"),
                QStringLiteral("%1 could not be saved in %2. Kept in %3, they are offered "
                               "again at the next start.")
                    .arg(notes.size() == 1 ? QStringLiteral("A note")
                                           : QStringLiteral("%1 notes").arg(notes.size()),
                         QFileInfo(DocumentFile).fileName(), QDir::toNativeSeparators(path)));
}

// What the last write of the document left unsaved goes to the recovery file.
void TfrmMain::KeepUnsavedNotesForRecovery() {
    if (!NoteDocument || !NoteDocument->Modified() || m_foreign || DocumentFile.isEmpty())
        return;
    const QString path = RecoveryFileName();
    qsizetype kept = 0;
    try {
        kept = KeepUnsavedNotes(*NoteDocument, path);
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
        return;
    }
    if (kept > 0)
        ShowWarning(
            QStringLiteral("Jotwell"),
            QStringLiteral("%1 could not be saved in %2. Kept in %3, they are offered "
                           "again at the next start.")
                .arg(kept == 1 ? QStringLiteral("A note") : QStringLiteral("%1 notes").arg(kept),
                     QFileInfo(DocumentFile).fileName(), QDir::toNativeSeparators(path)));
}

// Notes a session could not save when it ended go into the open document, when the user
// says so; otherwise they stay where they are and are offered again at the next start.
void TfrmMain::OfferRecoveredNotes() {
    const QString path = RecoveryFileName();
    if (!QFileInfo(path).isFile() || !NoteDocument || DocumentFile.isEmpty() || m_foreign)
        return;
    std::unique_ptr<TBigIniFile> recovery;
    try {
        recovery = std::make_unique<TBigIniFile>(path);
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
        return;
    }
    const QStringList ids = RecoveredNotes(*recovery);
    if (ids.isEmpty())
        return;
    QStringList titles;
    for (const QString& id : ids.mid(0, 10))
        titles << QStringLiteral("\u2022 ") +
                      recovery->ReadString(id, QStringLiteral("Title"), QString());
    if (ids.size() > 10)
        titles << QStringLiteral("\u2026");
    const QString document = QFileInfo(DocumentFile).fileName();
    const QString notes = ids.size() == 1 ? QStringLiteral("the note")
                                          : QStringLiteral("the %1 notes").arg(ids.size());
    if (AskYesNo(QStringLiteral("Add %1 that could not be saved when Jotwell last ended to %2 "
                                "now? No keeps them in %3 for the next start.\n\n%4")
                     .arg(notes, document, QDir::toNativeSeparators(path),
                          titles.join(QLatin1Char('\n'))),
                 TAskDefault::Yes,
                 QStringLiteral("Notes recovered from the last session")) != mrYes ||
        !NoteDocument || DocumentFile.isEmpty() || m_foreign)
        return;
    try {
        if (!WriteDocumentChange(
                [&recovery](TBigIniFile& doc) { ApplyRecoveredNotes(*recovery, doc); }))
            return;
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message() + QStringLiteral("\n\nThe notes stay in ") +
                         QDir::toNativeSeparators(path) + QLatin1Char('.'));
        return;
    }
    recovery->DiscardChanges();
    recovery.reset();
    QFile::remove(path);
    if (frmViewer)
        frmViewer->LoadDocument();
    CopyToBlackBox();
}
