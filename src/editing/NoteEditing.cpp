#include "editing/NoteEditing.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uErrors.h"
#include "document/JotwellHost.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"

namespace {

const char* const EditedFromProperty = "editedFrom";

// The note as another program changed it while it was edited here stays beside the edit,
// as a merge keeps it: a new note whose title starts with "(conflict) ", listed after it.
void keepOtherVersion(TBigIniFile& doc, const QString& id, const QStringList& lines,
                      const QString& kept) {
    doc.EraseSection(kept);
    for (const QString& line : lines)
        if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0)
            doc.WriteString(kept, line.left(equals), line.mid(equals + 1));
    doc.WriteString(kept, QStringLiteral("Title"),
                    QStringLiteral("(conflict) ") +
                        doc.ReadString(id, QStringLiteral("Title"), QString()));
    QStringList content;
    doc.ReadList(QStringLiteral("Content"), content, QString());
    if (content.contains(kept))
        return;
    const qsizetype at = content.indexOf(id);
    content.insert(at < 0 ? content.size() : at + 1, kept);
    doc.WriteList(QStringLiteral("Content"), content);
}

} // namespace

bool FillEditorForEdit(TfrmDLGEditor& editor, IJotwellHost& host, const QString& id,
                       TBodyFont bodyFont) {
    TBigIniFile& doc = host.Document();
    const rOptions& app = host.ApplicationOptions();
    editor.SetConveniences(app.Conveniences);
    const QDateTime now = CurrentDateTime();
    const QString subject =
        doc.ReadString(QStringLiteral("Properties"), QStringLiteral("Subject"), QString());
    NoteRecord note = ReadNote(
        doc, id,
        EditorNoteDefaults(app.DefaultForeColor, app.DefaultBackColor, app.FontName, subject, now));
    note.Modified = now;              // an edit is stamped with the moment the editor opened
    note.ModifiedKeys = TStampKeys(); // written anew, whatever the old stamp held
    // What the note held when the edit began: a version another program writes meanwhile is
    // told by it when the edit is stored.
    QStringList editedFrom;
    doc.ReadSectionValues(id, editedFrom);
    editor.setProperty(EditedFromProperty, editedFrom);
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
    // A file that is no document is asked about; when the user declines, nothing is stored.
    // Otherwise the edit is stored whatever the file does meanwhile: written, or held until
    // another program has finished writing the file.
    if (!host.ConfirmDocumentWrite() && host.DocumentIsForeign())
        return std::nullopt;
    note.NoteId = id;
    // A note deleted by another program while it was edited here comes back as a new one;
    // one it changed meanwhile is kept beside the edit.
    const QStringList editedFrom = editor.property(EditedFromProperty).toStringList();
    QStringList there;
    host.Document().ReadSectionValues(id, there);
    QStringList sections{id};
    if (!there.isEmpty() && !editedFrom.isEmpty() && there != editedFrom)
        sections << NewNoteId();
    try {
        host.WriteDocumentChange(
            [&note, &id, &sections](TBigIniFile& doc) {
                const bool listed = doc.HasSection(id.toUtf8());
                if (listed && sections.size() > 1 && !doc.HasSection(sections[1].toUtf8())) {
                    QStringList lines;
                    doc.ReadSectionValues(id, lines);
                    keepOtherVersion(doc, id, lines, sections[1]);
                }
                ApplyNote(doc, note, listed ? TStoreMode::Edit : TStoreMode::Add);
            },
            sections);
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
    // The form is opened only after the note was stored, and only if it was not open when the
    // editor was filled.
    if (editor.ShowNoteFormRequested() && !formWasOpen)
        host.OpenNoteForm(id);
    host.RefreshNoteForms();
    return note;
}
