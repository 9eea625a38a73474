// The end of the session: logout, shutdown or a plain kill (SIGTERM, SIGHUP, SIGINT).

#include "shell/uMain.h"

#include "dialogs/uErrors.h"
#include "document/CommandGuard.h"
#include "editing/uDLGEditor.h"
#include "platform/GlobalHotKeys.h"
#include "storage/uHelpers.h"

#include <QApplication>

#include <cstdio>

void TfrmMain::EndSession() {
    if (m_closed || m_ending)
        return;
    m_ending = true;
    // Nobody answers now: reports go to standard error, and nothing that waited starts.
    SetMessagesToStandardError(true);
    m_guard->Clear();
    m_hotKeys->UnregisterAll();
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
        if (m_foreign) {
            std::fprintf(stderr,
                         "Jotwell: the note \"%s\" was not stored: the open file is not a "
                         "Jotwell document.\n",
                         qPrintable(note.Title));
            continue;
        }
        try {
            if (!CheckDocumentOnDisk())
                continue;
            const bool listed = NoteDocument->HasSection(note.NoteId.toUtf8());
            StoreNote(*NoteDocument, note, listed ? TStoreMode::Edit : TStoreMode::Add);
        } catch (const EJotwellError& e) {
            ShowErrorMessage(e.Message()); // to standard error; FormClose tries once more
        }
    }
}
