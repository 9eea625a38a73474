#include "dialogs/uDLGTags.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uDLGTagSelector.h"
#include "platform/Look.h"
#include "storage/uHelpers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {} // namespace

// Splits at commas and puts each piece through TrimControls. Empty pieces are not filtered out
// here; runTagDialog leaves blank entries out when it builds the result.
QStringList CommaTextEntries(const QString& text) {
    QStringList pieces;
    SplitText(pieces, text, QLatin1Char(','));
    for (QString& piece : pieces)
        piece = TrimControls(piece);
    return pieces;
}

// Builds the dialog with an empty list; runTagDialog fills it before showing it.
TfrmDLGTags::TfrmDLGTags(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDLGTags"));
    setWindowTitle(QStringLiteral("Tag Editor"));

    stTag = new QLabel(QStringLiteral("Tag : "), this);
    stTag->setObjectName(QStringLiteral("stTag"));
    stTag->setFixedWidth(144);
    stTag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    MakeHeadingLabel(stTag);
    txtTag = new QLineEdit(this);
    txtTag->setObjectName(QStringLiteral("txtTag"));
    txtTag->setToolTip(QStringLiteral("Enter Tag and Press Add Button"));
    MakeUpperCaseEdit(txtTag);
    txtTag->installEventFilter(this);
    btnAddTagsEdit = new QToolButton(this);
    btnAddTagsEdit->setObjectName(QStringLiteral("btnAddTagsEdit"));
    btnAddTagsEdit->setFixedSize(26, 26);
    btnAddTagsEdit->setIcon(ThemeIcon(QStringLiteral("list-add"), QStringLiteral("+")));
    btnAddTagsEdit->setToolTip(QStringLiteral("Add"));

    tbTags = new QToolBar(this);
    tbTags->setObjectName(QStringLiteral("tbTags"));
    tbTags->setIconSize(QSize(22, 22));
    btnAdd =
        AddToolButton(tbTags, "btnAdd", ThemeIcon(QStringLiteral("list-add"), QStringLiteral("+")),
                      QStringLiteral("Add"));
    btnLoadTagList =
        AddToolButton(tbTags, "btnLoadTagList",
                      ThemeIcon(QStringLiteral("document-edit"), QStringLiteral("\u270E")),
                      QStringLiteral("Edit"));
    btnDelete = AddToolButton(tbTags, "btnDelete",
                              ThemeIcon(QStringLiteral("list-remove"), QStringLiteral("\u2212")),
                              QStringLiteral("Delete"));
    btnSelectFromCloud =
        AddToolButton(tbTags, "btnSelectFromCloud",
                      ThemeIcon(QStringLiteral("bookmark-new"), QStringLiteral("\u2601")),
                      QStringLiteral("Select from the Tag Cloud"));

    lbTags = new QListWidget(this);
    lbTags->setObjectName(QStringLiteral("lbTags"));
    lbTags->setSelectionMode(QAbstractItemView::ExtendedSelection);

    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] { done(mrOK); });
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });

    auto* top = new QHBoxLayout;
    top->addWidget(stTag);
    top->addWidget(txtTag, 1);
    top->addWidget(btnAddTagsEdit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(tbTags);
    layout->addWidget(lbTags, 1);
    layout->addWidget(ButtonPanel1);
    setFixedSize(450, 345);

    connect(btnAdd, &QToolButton::clicked, this, &TfrmDLGTags::btnAddClick);
    // The button beside the field and the one on the tool bar do the same as Enter in the field.
    connect(btnAddTagsEdit, &QToolButton::clicked, this, &TfrmDLGTags::btnAddClick);
    connect(btnLoadTagList, &QToolButton::clicked, this, &TfrmDLGTags::btnLoadTagListClick);
    connect(btnDelete, &QToolButton::clicked, this, &TfrmDLGTags::btnDeleteClick);
    connect(btnSelectFromCloud, &QToolButton::clicked, this, &TfrmDLGTags::btnSelectFromCloudClick);
    txtTag->setFocus();
}

QStringList TfrmDLGTags::Entries() const {
    QStringList entries;
    for (int i = 0; i < lbTags->count(); ++i)
        entries << lbTags->item(i)->text();
    return entries;
}

// Compares whole entries without regard to case, so "Home" counts as held when the list has
// "HOME". Both ways of adding, from the field and from the tag selector, ask here first.
bool TfrmDLGTags::Holds(const QString& text) const {
    for (int i = 0; i < lbTags->count(); ++i)
        if (lbTags->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Appends at the end, so the user's order is kept. A duplicate is left standing in the field where
// it can be corrected; the field is cleared only after a successful add.
void TfrmDLGTags::btnAddClick() {
    const QString text = txtTag->text();
    if (text.isEmpty() || Holds(text))
        return;
    lbTags->addItem(text);
    txtTag->clear();
}

// Enter in the field adds and keeps the dialog open; it never reaches the OK button.
bool TfrmDLGTags::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtTag && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnAddClick();
            // The key counts as handled, so the dialog does not also act on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDLGTags::btnLoadTagListClick() {
    const QList<QListWidgetItem*> selected = lbTags->selectedItems();
    if (selected.isEmpty())
        return;
    // selectedItems promises no row order, so the topmost selected row is looked for. With rows 4
    // and 2 returned in that order, the loop moves from 4 to 2 and row 2 is edited.
    QListWidgetItem* item = selected.first();
    for (QListWidgetItem* other : selected)
        if (lbTags->row(other) < lbTags->row(item))
            item = other;
    // ok tells Cancel apart from an accepted text; the entry changes only for an accepted text
    // that is not empty.
    bool ok = false;
    const QString text = QInputDialog::getText(this, windowTitle(), QStringLiteral("Edit Tag:"),
                                               QLineEdit::Normal, item->text(), &ok);
    if (ok && !text.isEmpty())
        item->setText(text);
}

void TfrmDLGTags::btnDeleteClick() {
    if (lbTags->selectedItems().isEmpty())
        return;
    if (AskYesNo(QStringLiteral("Are you sure?"), DeleteDefault) != mrYes)
        return;
    for (int i = lbTags->count() - 1; i >= 0; --i)
        if (lbTags->item(i)->isSelected())
            delete lbTags->takeItem(i);
}

// Runs the selector on top of this dialog and appends the ticked tags, skipping those already
// held. With HOME in the list and "Garden" and "Home" ticked, just "Garden" is added. Cancelling
// the selector changes nothing.
void TfrmDLGTags::btnSelectFromCloudClick() {
    TfrmDLGTagSelector selector(this);
    if (selector.exec() != mrOK)
        return;
    for (const QString& tag : selector.CheckedTags())
        if (!Holds(tag))
            lbTags->addItem(tag);
}

namespace {

// Anything but OK returns the text exactly as it came in, not a version split and joined again. On
// OK, entries made up of white space are left out, so rows "A", " " and "B" give "A,B"; the others
// are joined as they stand, without trimming. A list with no entries left gives an empty string.
QString runTagDialog(TfrmDLGTags& form, const QString& text) {
    form.lbTags->addItems(CommaTextEntries(text));
    if (form.exec() != mrOK)
        return text;
    QStringList kept;
    for (const QString& entry : form.Entries())
        if (!entry.trimmed().isEmpty())
            kept << entry;
    return kept.join(QLatin1Char(','));
}

} // namespace

QString EditTagList(const QString& text, TAskDefault deleteDefault) {
    TfrmDLGTags form(QApplication::activeWindow());
    form.DeleteDefault = deleteDefault;
    return runTagDialog(form, text);
}

QString EditKeywordList(const QString& text, TAskDefault deleteDefault) {
    TfrmDLGTags form(QApplication::activeWindow());
    form.DeleteDefault = deleteDefault;
    form.setWindowTitle(QStringLiteral("Keywords Editor"));
    for (QAction* action : form.tbTags->actions())
        if (form.tbTags->widgetForAction(action) == form.btnSelectFromCloud)
            action->setVisible(false);
    form.btnSelectFromCloud->setEnabled(false);
    return runTagDialog(form, text);
}
