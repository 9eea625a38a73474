// The viewer's commands on the notes of its list: edit, delete, move, copy, open the
// associated file or URL, selection, and the black-box folder.

#include "viewer/uVIewer.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/JotwellHost.h"
#include "editing/NoteEditing.h"
#include "platform/DesktopOpen.h"
#include "storage/uHelpers.h"
#include "viewer/NoteListModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTableView>

namespace {

TNoteRow rowOf(const NoteRecord& note) {
    std::array<QString, NoteCellCount> cells;
    cells[cellId] = note.NoteId;
    cells[cellSubject] = note.Subject;
    cells[cellCategory] = note.Category;
    cells[cellSubCategory] = note.SubCategory;
    cells[cellTags] = note.Tags;
    cells[cellComment] = note.Comment;
    cells[cellRemarks] = note.Remarks;
    cells[cellKeywords] = note.Keywords;
    cells[cellFore] = ColorToString(note.Fore);
    cells[cellBack] = ColorToString(note.Back);
    cells[cellFontName] = note.FontName;
    return TNoteRow(note.Title, cells);
}

const QString kJotwell = QStringLiteral("Jotwell");

} // namespace

void TfrmViewer::ConnectCommands() {
    connect(actNoteEdit, &QAction::triggered, this, &TfrmViewer::actNoteEditExecute);
    connect(lvNotes, &QAbstractItemView::doubleClicked, this, &TfrmViewer::actNoteEditExecute);
    connect(actNoteDelete, &QAction::triggered, this, &TfrmViewer::actNoteDeleteExecute);
    connect(actNoteMoveUp, &QAction::triggered, this, &TfrmViewer::actNoteMoveUpExecute);
    connect(actNoteMoveDown, &QAction::triggered, this, &TfrmViewer::actNoteMoveDownExecute);
    connect(actNoteCopyToClipboard, &QAction::triggered, this,
            &TfrmViewer::actNoteCopyToClipboardExecute);
    connect(actViewNote, &QAction::triggered, this, &TfrmViewer::actViewNoteExecute);
    connect(actViewAssociatedFile, &QAction::triggered, this,
            &TfrmViewer::actViewAssociatedFileExecute);
    connect(actViewURL, &QAction::triggered, this, &TfrmViewer::actViewURLExecute);
    connect(actSelectAll, &QAction::triggered, lvNotes, &QAbstractItemView::selectAll);
    connect(actSelectNone, &QAction::triggered, lvNotes, &QAbstractItemView::clearSelection);
    connect(actSelectInvert, &QAction::triggered, this, &TfrmViewer::actSelectInvertExecute);
    connect(actToolsViewBlackBox, &QAction::triggered, this,
            &TfrmViewer::actToolsViewBlackBoxExecute);
    connect(actToolsRestore, &QAction::triggered, this,
            [this] { m_host->RestoreFromBackupCommand(); });
}

QString TfrmViewer::SelectedId() const {
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? QString() : Notes->Row(rows.first()).Cell(cellId);
}

void TfrmViewer::actNoteEditExecute() {
    // The note goes by id: while the editor is open the document may be read again (another
    // program changed it), and its rows may stand elsewhere then, or not at all.
    const QString id = SelectedId();
    if (id.isEmpty())
        return;
    if (const std::optional<NoteRecord> note = EditNote(this, *m_host, id)) {
        const QList<int> rows = RowsOfIds({id});
        if (rows.isEmpty())
            NoteStored(id); // stored again as a new note: it joins the list
        else
            Notes->UpdateRow(rows.first(), rowOf(*note)); // in place: the list keeps its order
    }
    RefreshTagList();
}

void TfrmViewer::NoteChanged(const QString& id) {
    const QString wanted = UpperAscii(id);
    for (int row = 0; row < Notes->rowCount(); ++row) {
        if (UpperAscii(Notes->Row(row).Cell(cellId)) == wanted) {
            const QString stored = Notes->Row(row).Cell(cellId);
            Notes->UpdateRow(row,
                             rowOf(ReadNote(m_host->Document(), stored, ViewerNoteDefaults())));
            return;
        }
    }
}

TAskDefault TfrmViewer::DestroyDefault() const {
    return DestructiveDefault(m_host->ApplicationOptions().Conveniences.CautiousQuestions);
}

void TfrmViewer::actNoteDeleteExecute() {
    // Only No stops: closing the question counts as consent.
    if (AskYesNo(QStringLiteral("Are you sure?"), DestroyDefault()) == mrNo)
        return;
    // The notes go by id: a document read again meanwhile lists them in other rows.
    const QList<int> selected = SelectedRows();
    const quint64 rowsAsSelected = Notes->Changes();
    QStringList ids;
    ids.reserve(selected.size());
    for (const int row : selected)
        ids << Notes->Row(row).Cell(cellId);
    if (!m_host->ConfirmDocumentWrite())
        return;
    TBigIniFile& doc = m_host->Document();
    const bool asSelected = Notes->Changes() == rowsAsSelected;
    const QList<int> rows = asSelected ? selected : RowsOfIds(ids);
    QStringList going = asSelected ? ids : QStringList();
    if (!asSelected) {
        going.reserve(rows.size());
        for (const int row : rows)
            going << Notes->Row(row).Cell(cellId);
    }
    m_host->CloseNoteForms(going);
    QStringList sections = going;
    for (const QString& id : going)
        sections << QStringLiteral("Form_") + id;
    doc.EraseSections(sections);
    Notes->RemoveRows(rows);
    // The sections and the Content list without them reach the file in one write, and the
    // tag pane follows the rows left; a save that did not happen leaves the pane to this.
    bool saved = false;
    try {
        saved = SaveDocument();
    } catch (const EInOutError& e) {
        ShowErrorMessage(e.Message());
    }
    if (!saved)
        RefreshTagList();
}

// Only the first selected note moves; it stays selected, alone, as the list switches
// multiple selection off for the move. The file follows at the next save.
void TfrmViewer::MoveSelectedNote(int step) {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const int from = rows.first();
    const int to = from + step;
    if (to < 0 || to >= Notes->rowCount()) {
        SelectRows({from});
        return;
    }
    Notes->MoveRow(from, to);
    SelectRows({to});
    lvNotes->scrollTo(Notes->index(to, 0));
}

void TfrmViewer::actNoteMoveUpExecute() {
    MoveSelectedNote(-1);
}

void TfrmViewer::actNoteMoveDownExecute() {
    MoveSelectedNote(+1);
}

void TfrmViewer::actNoteCopyToClipboardExecute() {
    const QString id = SelectedId();
    if (id.isEmpty())
        return;
    QApplication::clipboard()->setText(NoteBodyText(m_host->Document(), id));
}

// The one place the viewer opens a note's form.
void TfrmViewer::actViewNoteExecute() {
    const QString id = SelectedId();
    if (!id.isEmpty())
        m_host->OpenNoteForm(id);
}

void TfrmViewer::actViewAssociatedFileExecute() {
    const QString id = SelectedId();
    if (id.isEmpty()) {
        ShowWarning(kJotwell, QStringLiteral("Nothing selected!"));
        return;
    }
    const QString file =
        m_host->Document().ReadString(id, QStringLiteral("AssociatedFile"), QString());
    if (file.isEmpty()) {
        ShowWarning(kJotwell, QStringLiteral("That Note has no File Associated With It!"));
        return;
    }
    if (AskYesNo(QStringLiteral("This will shell association launch associated file, okay?")) ==
        mrYes)
        OpenWithDesktop(QUrl::fromLocalFile(file));
}

void TfrmViewer::actViewURLExecute() {
    const QString id = SelectedId();
    if (id.isEmpty()) {
        ShowWarning(kJotwell, QStringLiteral("Nothing selected!"));
        return;
    }
    const QString text = m_host->Document().ReadString(id, QStringLiteral("URL"), QString());
    if (text.isEmpty()) {
        ShowWarning(kJotwell, QStringLiteral("That Note has no URL Associated With It!"));
        return;
    }
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    if (!IsWebAddress(url)) {
        ShowWarning(kJotwell, QStringLiteral("\u201C%1\u201D is no web address; Jotwell does not "
                                             "open it!")
                                  .arg(ShownText(text)));
        return;
    }
    OpenWithDesktop(url);
}

void TfrmViewer::actSelectInvertExecute() {
    const QList<int> selected = SelectedRows();
    QList<int> inverted;
    qsizetype next = 0;
    for (int row = 0; row < Notes->rowCount(); ++row) {
        if (next < selected.size() && selected[next] == row)
            ++next;
        else
            inverted << row;
    }
    SelectRows(inverted);
}

void TfrmViewer::actToolsViewBlackBoxExecute() {
    OpenWithDesktop(QUrl::fromLocalFile(AddTrailingBackslash(m_host->BlackBoxFolder())));
}

// In the note list Home and End go to the first and the last note, as in every list; the
// table's own keys would go to the first and the last column. Enter edits the current note.
bool TfrmViewer::eventFilter(QObject* watched, QEvent* event) {
    // A key several commands show comes to one of them as ambiguous: it runs the command the
    // key belongs to.
    if (event->type() == QEvent::Shortcut && qobject_cast<QAction*>(watched)) {
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        for (const auto& [key, owner] : std::as_const(m_sharedKeys))
            if (shortcut->isAmbiguous() && shortcut->key() == key) {
                if (owner->isEnabled())
                    owner->trigger();
                return true;
            }
    }
    if (watched == lvNotes && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            actNoteEditExecute();
            return true;
        }
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
            !(key->modifiers() & Qt::ControlModifier)) {
            QKeyEvent rowKey(QEvent::KeyPress, key->key(), key->modifiers() | Qt::ControlModifier);
            QApplication::sendEvent(lvNotes, &rowKey);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
