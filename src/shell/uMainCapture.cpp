// Capturing a note: the tray's Add and Add from Clipboard, the hot keys and hand-overs open
// the editor preset for a new note, and its OK stores the note in the open document.

#include "shell/uMain.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/Capture.h"
#include "document/CommandGuard.h"
#include "document/RegionalFormats.h"
#include "editing/WebClip.h"
#include "editing/uDLGEditor.h"
#include "storage/uHelpers.h"
#include "viewer/uVIewer.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>

void TfrmMain::actNoteAddExecute() {
    RunCapture(false);
}

void TfrmMain::actNoteAddFromClipboardExecute() {
    RunCapture(true);
}

// One command at a time: a hot key pressed while the editor (or any dialog) is open runs
// after it, once: a held key's repeats are dropped while its capture waits.
void TfrmMain::RunCapture(bool fromClipboard) {
    if (m_closed)
        return;
    m_guard->RunOrQueue([this, fromClipboard] { CaptureNow(fromClipboard); },
                        fromClipboard ? QStringLiteral("capture from clipboard")
                                      : QStringLiteral("capture"));
}

// Nothing escapes: a note that cannot be saved is reported and kept in memory, and capture
// goes on working.
void TfrmMain::CaptureNow(bool fromClipboard) {
    QString stored; // also when the save failed: the note is in the document in memory
    QString formOf;
    try {
        Capture(fromClipboard, stored, formOf);
    } catch (const EInOutError& e) {
        ShowErrorMessage(e.Message() +
                         QStringLiteral("\n\nThe note is kept and saved with the next change."));
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
    }
    if (frmViewer) {
        if (!stored.isEmpty())
            frmViewer->NoteStored(stored); // recounts the tag pane too
        else
            frmViewer->RefreshTagList();
    }
    if (!formOf.isEmpty())
        OpenNoteForm(formOf);
}

void TfrmMain::Capture(bool fromClipboard, QString& stored, QString& formOf) {
    if (DocumentFile.isEmpty()) {
        // Start-up could open no document: a note now would be kept nowhere.
        ShowWarning(QStringLiteral("Jotwell"),
                    QStringLiteral("No document is open! Open or create one from the tray "
                                   "menu first."));
        return;
    }
    const QDateTime now = CurrentDateTime();
    NoteRecord presets;
    if (fromClipboard) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        const QString text = data && data->hasText() ? data->text() : QString();
        presets = ClipboardNotePresets(*NoteDocument, DocOptions, now, text);
    } else {
        presets = NewNotePresets(*NoteDocument, DocOptions, now);
    }
    TfrmDLGEditor editor(nullptr, ConfigFileName);
    // The choices held now, also while the settings live in memory only.
    editor.SetConveniences(AppOptions.Conveniences);
    editor.setWindowTitle((QFileInfo(DocumentFile).suffix().isEmpty()
                               ? QString()
                               : QLatin1Char('.') + QFileInfo(DocumentFile).suffix()) +
                          QStringLiteral(" - Jotwell :: Add Note"));
    // With AutoClip on, a web address taken from the clipboard brings its page: the page's
    // text is the body and its first line the title; without a page, the clipboard's text.
    const QString upper = UpperAscii(presets.URL);
    if (fromClipboard && AppOptions.AutoClip &&
        (upper.contains(QLatin1String("HTTP:")) || upper.contains(QLatin1String("HTTPS:")))) {
        NoteRecord withoutBody = presets;
        withoutBody.Note.clear();
        editor.PresetNote(withoutBody);
        AutoClipPage(editor);
        const QStringList clipped = editor.BodyLines();
        if (clipped.join(QString()).trimmed().isEmpty())
            editor.PresetBody(presets.Note);
        else
            editor.SetFieldText(editor.txtTitle, clipped.first());
    } else {
        editor.PresetNote(presets);
    }
    QTimer::singleShot(0, &editor, [&editor] {
        editor.raise();
        editor.activateWindow();
    });
    // On Wayland only the program with the focus may read the clipboard: the text comes
    // once the editor has it (Qt says so as a clipboard change), while nothing is typed yet.
    if (fromClipboard && presets.Note.join(QString()).isEmpty()) {
        const QString document = DocumentFile;
        connect(QApplication::clipboard(), &QClipboard::dataChanged, &editor,
                [this, &editor, now, document] {
                    const QMimeData* data = QApplication::clipboard()->mimeData();
                    const QString text = data && data->hasText() ? data->text() : QString();
                    if (!text.isEmpty() && NoteDocument && DocumentFile == document)
                        editor.RepresetIfUntouched(
                            ClipboardNotePresets(*NoteDocument, DocOptions, now, text));
                });
    }
    if (editor.exec() != mrOK || editor.txtTitle->text().trimmed().isEmpty())
        return;
    NoteRecord note = editor.ReadNote();
    note.NoteId = NewNoteId();
    note.Tags = UpperAscii(note.Tags);
    // A file that is no document is asked about; when the user declines, the note goes to
    // the new document Save As made, or nowhere when that was cancelled too.
    const bool confirmed = ConfirmDocumentWrite();
    // The session ended while a question about the file was open: the note whose OK was
    // pressed is kept for the next start.
    if (m_closed) {
        KeepNoteForRecovery(note);
        return;
    }
    if (!confirmed && m_foreign)
        return;
    stored = note.NoteId;
    if (editor.ShowNoteFormRequested())
        formOf = note.NoteId;
    WriteDocumentChange([&note](TBigIniFile& doc) { ApplyNote(doc, note, TStoreMode::Add); },
                        {note.NoteId});
}
