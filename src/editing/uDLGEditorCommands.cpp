// The note editor's commands and the interface its callers use.

#include "editing/uDLGEditor.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uDLGTags.h"
#include "dialogs/uErrors.h"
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
#include <QTextBlock>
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
    m_long.Set(txtTitle, note.Title);
    PresetBody(note.Note);
    m_long.Set(txtSubject, note.Subject);
    m_long.Set(cboCategory->lineEdit(), note.Category);
    m_long.Set(cboSubCategory->lineEdit(), note.SubCategory);
    m_long.Set(txtTags, note.Tags);
    cbFore->SetButtonColor(note.Fore);
    cbBack->SetButtonColor(note.Back);
    m_long.Set(cboFont->lineEdit(), note.FontName);
    m_long.Set(txtURL, note.URL);
    m_long.Set(feFile->Edit, note.AssociatedFile);
    PresetStamp(m_created, CreatedControls(), note.Created, note.CreatedKeys);
    PresetStamp(m_modified, ModifiedControls(), note.Modified, note.ModifiedKeys);
    m_long.Set(txtComment, note.Comment);
    m_long.Set(txtRemarks, note.Remarks);
    m_long.Set(txtKeywords, note.Keywords);
    lvMeta->clear();
    for (const NoteMeta& meta : note.Meta)
        AddMetaRow(meta.Name, meta.Contents);
    tmrUpdateTimer();
}

void TfrmDLGEditor::PresetBody(const QStringList& body) {
    // A line of many thousand characters would be wrapped by looking for a word boundary
    // again for every screen line; wrapping anywhere keeps showing it linear.
    const bool longLine = std::any_of(body.begin(), body.end(),
                                      [](const QString& line) { return line.size() > 10000; });
    memNote->setWordWrapMode(longLine ? QTextOption::WrapAnywhere
                                      : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A long body goes into the memo when the editor is shown: laid out once at its real
    // width, not first at the width of a memo that was never shown.
    qsizetype size = 0;
    for (const QString& line : body)
        size += line.size() + 1;
    m_bodyPending = !isVisible() && size > 100000;
    if (m_bodyPending)
        memNote->clear();
    else
        memNote->setPlainText(body.join(QLatin1Char('\n')));
    m_presetBody = body;
    m_bodyIsPreset = true;
    m_bodyChecked = false;
    tmrUpdateTimer();
}

// The memo's lines as the user sees them break: a block is a line. Unlike toPlainText(),
// a block's text keeps a line separator (U+2028) as the character it is.
QStringList TfrmDLGEditor::BodyLines() const {
    if (m_bodyIsPreset)
        return m_presetBody;
    QStringList lines;
    for (QTextBlock block = memNote->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a line break at the very end starts no line
    return lines;
}

NoteRecord TfrmDLGEditor::ReadNote() {
    // The body's lines are its own, not those of the screen layout: they come from the
    // text's blocks, so the wrapping on screen need not be turned off first (which would
    // lay a long body out once more).
    NoteRecord note;
    note.Title = m_long.Text(txtTitle);
    note.Note = BodyLines();
    note.Subject = m_long.Text(txtSubject);
    note.Category = m_long.Text(cboCategory->lineEdit());
    note.SubCategory = m_long.Text(cboSubCategory->lineEdit());
    note.Tags = m_long.Text(txtTags);
    note.Fore = cbFore->ButtonColor();
    note.Back = cbBack->ButtonColor();
    note.FontName = m_long.Text(cboFont->lineEdit());
    note.URL = m_long.Text(txtURL);
    note.AssociatedFile = m_long.Text(feFile->Edit);
    note.Created = ReadStamp(m_created, CreatedControls());
    note.Modified = ReadStamp(m_modified, ModifiedControls());
    note.CreatedKeys = m_created.Keys;
    note.ModifiedKeys = m_modified.Keys;
    note.Comment = m_long.Text(txtComment);
    note.Remarks = m_long.Text(txtRemarks);
    note.Keywords = m_long.Text(txtKeywords);
    for (int i = 0; i < lvMeta->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvMeta->topLevelItem(i);
        note.Meta.append(
            {row->data(0, Qt::UserRole).toString(), row->data(1, Qt::UserRole).toString()});
    }
    return note;
}

TfrmDLGEditor::TStampControls TfrmDLGEditor::CreatedControls() const {
    return {deCreated, teCreated, txtCreatedDate, txtCreatedTime};
}

TfrmDLGEditor::TStampControls TfrmDLGEditor::ModifiedControls() const {
    return {deModified, teModified, txtModifiedDate, txtModifiedTime};
}

// A stored stamp that reads as no one moment is shown as its texts stand: showing today in
// its place would say it was made today, and OK would store that.
void TfrmDLGEditor::PresetStamp(TShownStamp& shown, const TStampControls& controls,
                                const QDateTime& moment, const TStampKeys& keys) {
    const QDateTime local = moment.toLocalTime();
    controls.Date->setDate(local.date());
    controls.Time->setTime(local.time());
    const bool asStored = keys.Stored && !keys.Moment.isValid() && moment == keys.Given;
    controls.DateText->setText(asStored ? keys.Date : QString());
    controls.TimeText->setText(asStored ? keys.Time : QString());
    controls.Date->setVisible(!asStored);
    controls.Time->setVisible(!asStored);
    controls.DateText->setVisible(asStored);
    controls.TimeText->setVisible(asStored);
    shown = {moment, keys, controls.Date->date(), controls.Time->time()};
}

QDateTime TfrmDLGEditor::ReadStamp(const TShownStamp& shown, const TStampControls& controls) const {
    if (shown.Moment.isValid() && controls.Date->date() == shown.Date &&
        controls.Time->time() == shown.Time)
        return shown.Moment;
    return QDateTime(controls.Date->date(), controls.Time->time());
}

void TfrmDLGEditor::SetNoteFormOpen(bool open) {
    chkShowNoteForm->setChecked(open);
    chkShowNoteForm->setEnabled(false);
}

bool TfrmDLGEditor::ShowNoteFormRequested() const {
    return chkShowNoteForm->isChecked();
}

void TfrmDLGEditor::SetBodyFont(const QString& name) {
    QFont font(QFontDatabase::families().contains(name) ? name : QStringLiteral("Courier New"));
    font.setPointSize(11);
    memNote->setFont(font);
}

void TfrmDLGEditor::SetBodyFace(const QString& name) {
    QFont font = memNote->font();
    font.setFamily(name.trimmed().isEmpty() ? QStringLiteral("Courier New") : name);
    memNote->setFont(font);
}

// --- the body ----------------------------------------------------------------------------

void TfrmDLGEditor::btnNewClick() {
    if (AskYesNo(QStringLiteral("This will clear the note, okay to continue?"),
                 DestructiveDefault(m_conveniences.CautiousQuestions)) == mrYes)
        memNote->clear();
    memNote->setFocus();
}

// A file that cannot be read or written is the standard error report's, said here: the
// command is a slot, and nothing throws through the toolkit's signals.
void TfrmDLGEditor::btnOpenClick() {
    const QString name = AskOpenFileName(this, QStringLiteral("Load existing file..."), TextFilter);
    if (!name.isEmpty()) {
        QFile file(name);
        QByteArray bytes;
        if (!file.open(QIODevice::ReadOnly)) {
            ShowErrorMessage(
                QStringLiteral("Cannot open \"%1\": %2").arg(name, file.errorString()));
        } else if (bytes = file.readAll(); file.error() != QFileDevice::NoError) {
            ShowErrorMessage(
                QStringLiteral("Cannot read \"%1\": %2").arg(name, file.errorString()));
        } else {
            memNote->setPlainText(SplitLines(QString::fromUtf8(bytes)).join(QLatin1Char('\n')));
        }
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
            ShowErrorMessage(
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

// A row shows the start of a long name or contents; the whole value rides along with it.
void TfrmDLGEditor::SetMetaRow(QTreeWidgetItem* row, const QString& name, const QString& contents) {
    row->setText(0, ShownText(name));
    row->setText(1, ShownText(contents));
    row->setData(0, Qt::UserRole, name);
    row->setData(1, Qt::UserRole, contents);
    row->setIcon(0, metaIcon());
}

void TfrmDLGEditor::AddMetaRow(const QString& name, const QString& contents) {
    auto* row = new QTreeWidgetItem;
    SetMetaRow(row, name, contents);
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
    meta.txtVariable->setText(row->data(0, Qt::UserRole).toString());
    meta.memContents->setPlainText(row->data(1, Qt::UserRole).toString());
    if (meta.exec() != mrOK)
        return;
    SetMetaRow(row, meta.txtVariable->text(), meta.memContents->toPlainText());
}

void TfrmDLGEditor::btnDeleteVarClick() {
    if (AskYesNo(QStringLiteral("Okay to continue, items will be deleted?"),
                 DestructiveDefault(m_conveniences.CautiousQuestions)) == mrNo)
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
    // Web addresses only, and only a text that reads as one as it stands: the field may hold
    // anything a clipboard brought, which is never guessed into an address. Anything else is
    // left alone without a word.
    const QUrl url(TrimControls(m_long.Text(txtURL)));
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        OpenWithDesktop(url);
}

void TfrmDLGEditor::txtTagsClick() {
    m_long.Set(txtTags, EditTagList(m_long.Text(txtTags),
                                    DestructiveDefault(m_conveniences.CautiousQuestions)));
}

void TfrmDLGEditor::txtKeywordsButtonClick() {
    m_long.Set(txtKeywords, EditKeywordList(m_long.Text(txtKeywords),
                                            DestructiveDefault(m_conveniences.CautiousQuestions)));
}
