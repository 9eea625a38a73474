#include "editing/NoteEditing.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uErrors.h"
#include "document/JotwellHost.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"

bool FillEditorForEdit(TfrmDLGEditor& editor, IJotwellHost& host, const QString& id,
                       TBodyFont bodyFont) {
    TBigIniFile& doc = host.Document();
    const rOptions& app = host.ApplicationOptions();
    const QDateTime now = CurrentDateTime();
    const QString subject =
        doc.ReadString(QStringLiteral("Properties"), QStringLiteral("Subject"), QString());
    NoteRecord note = ReadNote(
        doc, id,
        EditorNoteDefaults(app.DefaultForeColor, app.DefaultBackColor, app.FontName, subject, now));
    note.Modified = now;              // an edit is stamped with the moment the editor opened
    note.ModifiedKeys = TStampKeys(); // written anew, whatever the old stamp held
    const bool formOpen = host.IsNoteFormOpen(id);
    editor.SetNoteFormOpen(formOpen);
    editor.SetEditedNoteId(id);
    editor.PresetNote(note);
    if (bodyFont == TBodyFont::ListedAt11)
        editor.SetBodyFont(note.FontName);
    else
        editor.SetBodyFace(note.FontName);
    return formOpen;
}

std::optional<NoteRecord> StoreEditedNote(TfrmDLGEditor& editor, IJotwellHost& host,
                                          const QString& id) {
    NoteRecord note = editor.ReadNote();
    if (note.Title.trimmed().isEmpty()) // a title of blanks counts as cancel
        return std::nullopt;
    if (!host.ConfirmDocumentWrite())
        return std::nullopt;
    note.NoteId = id;
    // A note deleted by another program while it was edited here comes back as a new one.
    try {
        host.WriteDocumentChange([&note, &id](TBigIniFile& doc) {
            const bool listed = doc.HasSection(id.toUtf8());
            ApplyNote(doc, note, listed ? TStoreMode::Edit : TStoreMode::Add);
        });
    } catch (const EInOutError& e) {
        ShowErrorMessage(e.Message() +
                         QStringLiteral("\n\nThe change is kept and saved with the next change."));
    }
    return note;
}

std::optional<NoteRecord> EditNote(QWidget* owner, IJotwellHost& host, const QString& id) {
    TfrmDLGEditor editor(owner, host.SettingsFile());
    const bool formWasOpen = FillEditorForEdit(editor, host, id);
    if (editor.exec() != mrOK)
        return std::nullopt;
    std::optional<NoteRecord> note = StoreEditedNote(editor, host, id);
    if (!note)
        return note;
    if (editor.ShowNoteFormRequested() && !formWasOpen)
        host.OpenNoteForm(id);
    host.RefreshNoteForms();
    return note;
}
