#pragma once

// Editing a stored note in the note editor: the one routine that fills the editor for an
// edit (the viewer and the note forms both use it), the one that stores what the editor
// returns, and the viewer's whole edit flow.

#include "document/NoteRecord.h"

#include <QString>

#include <optional>

class IJotwellHost;
class QWidget;
class TfrmDLGEditor;

// How the body font follows the note's font name.
enum class TBodyFont {
    ListedAt11, // the face when it is installed, else "Courier New"; 11 points
    FaceOnly,   // the face only (else "Courier New"); the size stays the editor's own
};

// Fills editor with note id of the open document: its keys with the editor's defaults, the
// modification moment set to now, the body font, the application's conveniences, and
// whether the note's form is open (the box is then ticked and disabled). Returns whether
// that form is open (asking brings it to the front, so it is asked once).
bool FillEditorForEdit(TfrmDLGEditor& editor, IJotwellHost& host, const QString& id,
                       TBodyFont bodyFont = TBodyFont::ListedAt11);

// After the editor returned OK: with a title that is not blank, the note is written back
// (its section erased and written again in key order, one write) and returned; otherwise
// nothing is written. A save that fails is reported; the change then stays in memory and is
// returned.
std::optional<NoteRecord> StoreEditedNote(TfrmDLGEditor& editor, IJotwellHost& host,
                                          const QString& id);

// The viewer's edit of note id: fill, show and store as above, then open the note's form
// when the editor asks for it, and let every open note form read its note again.
std::optional<NoteRecord> EditNote(QWidget* owner, IJotwellHost& host, const QString& id);
