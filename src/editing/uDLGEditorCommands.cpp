// The note editor's commands and the interface its callers use.

#include "editing/uDLGEditor.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uDLGTags.h"
#include "editing/uDLGMeta.h"
#include "platform/ColorButton.h"
#include "platform/DesktopOpen.h"
#include "platform/FileDialogs.h"
#include "platform/FileNameEdit.h"
#include "platform/Look.h"
#include "storage/Errors.h"
#include "storage/uHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimeEdit>
#include <QTreeWidget>

namespace {

const QString TextFilter = QStringLiteral("Text Files (*.txt)");

QIcon metaIcon() {
    return ThemeIcon(QStringLiteral("text-x-generic"), QStringLiteral("V"));
}

} // namespace

// --- the caller's interface ------------------------------------------------------------

void TfrmDLGEditor::PresetNote(const NoteRecord& note) {
    txtTitle->setText(note.Title);
    memNote->setPlainText(note.Note.join(QLatin1Char('\n')));
    txtSubject->setText(note.Subject);
    cboCategory->setCurrentText(note.Category);
    cboSubCategory->setCurrentText(note.SubCategory);
    txtTags->setText(note.Tags);
    cbFore->SetButtonColor(note.Fore);
    cbBack->SetButtonColor(note.Back);
    cboFont->setCurrentText(note.FontName);
    txtURL->setText(note.URL);
    feFile->SetFileName(note.AssociatedFile);
    deCreated->setDate(note.Created.date());
    teCreated->setTime(note.Created.time());
    deModified->setDate(note.Modified.date());
    teModified->setTime(note.Modified.time());
    txtComment->setText(note.Comment);
    txtRemarks->setText(note.Remarks);
    txtKeywords->setText(note.Keywords);
    lvMeta->clear();
    for (const NoteMeta& meta : note.Meta)
        AddMetaRow(meta.Name, meta.Contents);
    tmrUpdateTimer();
}

NoteRecord TfrmDLGEditor::ReadNote() {
    // The body's lines are its own, not those of the screen layout.
    memNote->setLineWrapMode(QPlainTextEdit::NoWrap);
    NoteRecord note;
    note.Title = txtTitle->text();
    note.Note = SplitLines(memNote->toPlainText());
    note.Subject = txtSubject->text();
    note.Category = cboCategory->currentText();
    note.SubCategory = cboSubCategory->currentText();
    note.Tags = txtTags->text();
    note.Fore = cbFore->ButtonColor();
    note.Back = cbBack->ButtonColor();
    note.FontName = cboFont->currentText();
    note.URL = txtURL->text();
    note.AssociatedFile = feFile->FileName();
    note.Created = QDateTime(deCreated->date(), teCreated->time());
    note.Modified = QDateTime(deModified->date(), teModified->time());
    note.Comment = txtComment->text();
    note.Remarks = txtRemarks->text();
    note.Keywords = txtKeywords->text();
    for (int i = 0; i < lvMeta->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvMeta->topLevelItem(i);
        note.Meta.append({row->text(0), row->text(1)});
    }
    return note;
}

void TfrmDLGEditor::SetNoteFormOpen(bool open) {
    chkShowNoteForm->setChecked(open);
    chkShowNoteForm->setEnabled(!open);
}

bool TfrmDLGEditor::ShowNoteFormRequested() const {
    return chkShowNoteForm->isChecked();
}

void TfrmDLGEditor::SetBodyFont(const QString& name) {
    QFont font(QFontDatabase::families().contains(name) ? name : QStringLiteral("Courier New"));
    font.setPointSize(11);
    memNote->setFont(font);
}

// --- the body ----------------------------------------------------------------------------

void TfrmDLGEditor::btnNewClick() {
    if (AskYesNo(QStringLiteral("This will clear the note, okay to continue?")) == mrYes)
        memNote->clear();
    memNote->setFocus();
}

void TfrmDLGEditor::btnOpenClick() {
    const QString name = AskOpenFileName(this, QStringLiteral("Load existing file..."), TextFilter);
    if (!name.isEmpty()) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            throw EInOutError(
                QStringLiteral("Cannot open \"%1\": %2").arg(name, file.errorString()));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EInOutError(
                QStringLiteral("Cannot read \"%1\": %2").arg(name, file.errorString()));
        memNote->setPlainText(SplitLines(QString::fromUtf8(bytes)).join(QLatin1Char('\n')));
    }
    memNote->setFocus();
}

void TfrmDLGEditor::btnSaveAsClick() {
    const QString name =
        AskSaveFileName(this, QStringLiteral("Save note as..."), TextFilter, QStringLiteral("txt"));
    if (!name.isEmpty()) {
        QSaveFile file(name);
        QByteArray bytes;
        for (const QString& line : SplitLines(memNote->toPlainText()))
            bytes += line.toUtf8() + '\n';
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw EInOutError(
                QStringLiteral("Cannot save \"%1\": %2").arg(name, file.errorString()));
    }
    memNote->setFocus();
}

void TfrmDLGEditor::btnCutClick() {
    memNote->cut();
    memNote->setFocus();
}

void TfrmDLGEditor::btnCopyClick() {
    memNote->copy();
    memNote->setFocus();
}

void TfrmDLGEditor::btnPasteClick() {
    memNote->paste();
    memNote->setFocus();
}

// --- meta data ---------------------------------------------------------------------------

void TfrmDLGEditor::AddMetaRow(const QString& name, const QString& contents) {
    auto* row = new QTreeWidgetItem({name, contents});
    row->setIcon(0, metaIcon());
    lvMeta->addTopLevelItem(row);
}

void TfrmDLGEditor::btnAddVarClick() {
    TfrmDLGMeta meta(this);
    if (meta.exec() == mrOK)
        AddMetaRow(meta.txtVariable->text(), meta.memContents->toPlainText());
}

void TfrmDLGEditor::btnEditVarClick() {
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < lvMeta->topLevelItemCount() && !row; ++i)
        if (lvMeta->topLevelItem(i)->isSelected())
            row = lvMeta->topLevelItem(i);
    if (!row)
        return;
    TfrmDLGMeta meta(this);
    meta.txtVariable->setText(row->text(0));
    meta.memContents->setPlainText(row->text(1));
    if (meta.exec() != mrOK)
        return;
    row->setText(0, meta.txtVariable->text());
    row->setText(1, meta.memContents->toPlainText());
    row->setIcon(0, metaIcon());
}

void TfrmDLGEditor::btnDeleteVarClick() {
    if (AskYesNo(QStringLiteral("Okay to continue, items will be deleted?")) == mrNo)
        return;
    for (int i = lvMeta->topLevelItemCount() - 1; i >= 0; --i)
        if (lvMeta->topLevelItem(i)->isSelected())
            delete lvMeta->takeTopLevelItem(i);
}

// --- associated file, URL, tags and keywords ---------------------------------------------

void TfrmDLGEditor::btnLaunchFileClick() {
    const QString name = feFile->FileName();
    if (!name.isEmpty() && QFileInfo::exists(name))
        OpenWithDesktop(QUrl::fromLocalFile(name));
}

void TfrmDLGEditor::btnLaunchFileDirClick() {
    const QString name = feFile->FileName();
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return;
    const QString folder = name.left(slash + 1);
    if (QFileInfo(folder).isDir())
        OpenWithDesktop(QUrl::fromLocalFile(folder));
}

void TfrmDLGEditor::txtURLButtonClick() {
    const QString text = txtURL->text();
    if (text.trimmed().isEmpty())
        return;
    const QString upper = text.toUpper();
    if (upper.contains(QLatin1String("HTTP:")) || upper.contains(QLatin1String("HTTPS:")))
        OpenWithDesktop(QUrl(text, QUrl::TolerantMode));
}

void TfrmDLGEditor::txtTagsClick() {
    txtTags->setText(EditTagList(txtTags->text()));
}

void TfrmDLGEditor::txtKeywordsButtonClick() {
    txtKeywords->setText(EditKeywordList(txtKeywords->text()));
}
