#pragma once

// Editing a stored note in the note editor: the one routine that fills the editor for an
// edit (the viewer and the note forms both use it) and the whole edit flow.

#include "document/NoteRecord.h"

#include <QString>

#include <optional>

class IJotwellHost;
class QWidget;
class TfrmDLGEditor;

// Fills editor with note id of the open document: its keys with the editor's defaults, the
// modification moment set to now, the body font, and whether the note's form is open (the
// box is then ticked and disabled). Returns whether that form is open (asking brings it to
// the front, so it is asked once).
bool FillEditorForEdit(TfrmDLGEditor& editor, IJotwellHost& host, const QString& id);

// Edits note id: on OK with a title that is not blank, the note is written back (its section
// erased and written again in key order, one write) and returned; otherwise nothing is
// written. A save that fails is reported; the change then stays in memory and is returned.
std::optional<NoteRecord> EditNote(QWidget* owner, IJotwellHost& host, const QString& id);
