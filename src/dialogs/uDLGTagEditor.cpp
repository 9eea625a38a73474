#include "dialogs/uDLGTagEditor.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uDLGInputTXT.h"
#include "dialogs/uErrors.h"
#include "document/AppFolders.h"
#include "platform/Look.h"
#include "storage/uBigIni.h"
#include "storage/uHelpers.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// An empty configFile is replaced by ConfigFileName() once, here, so loading and saving use the
// same file. CustomizeWindowHint turns off the default window decorations, which leaves just the
// title, system menu and close button named beside it.
TfrmDLGTagEditor::TfrmDLGTagEditor(QWidget* owner, const QString& configFile)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_configFile(configFile.isEmpty() ? ConfigFileName() : configFile) {
    setObjectName(QStringLiteral("frmDLGTagEditor"));
    setWindowTitle(QStringLiteral("Jotwell Tag Editor"));

    Label1 = new QLabel(QStringLiteral("Tags : "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    MakeHeadingLabel(Label1);
    txtTags = new QLineEdit(this);
    txtTags->setObjectName(QStringLiteral("txtTags"));
    txtTags->setToolTip(QStringLiteral("Enter Tag (Press the Add Button)"));
    QAction* addFromField = txtTags->addAction(
        ThemeIcon(QStringLiteral("list-add"), QStringLiteral("+")), QLineEdit::TrailingPosition);
    addFromField->setObjectName(QStringLiteral("txtTagsButton"));
    connect(addFromField, &QAction::triggered, this, &TfrmDLGTagEditor::btnAddClick);
    MakeUpperCaseEdit(txtTags);
    // Lets eventFilter see Enter before the field and the dialog do.
    txtTags->installEventFilter(this);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(22, 22));
    btnAdd = AddToolButton(ToolBar1, "btnAdd",
                           ThemeIcon(QStringLiteral("list-add"), QStringLiteral("+")),
                           QStringLiteral("Add"));
    btnEdit = AddToolButton(ToolBar1, "btnEdit",
                            ThemeIcon(QStringLiteral("document-edit"), QStringLiteral("\u270E")),
                            QStringLiteral("Edit"));
    btnDelete = AddToolButton(ToolBar1, "btnDelete",
                              ThemeIcon(QStringLiteral("list-remove"), QStringLiteral("\u2212")),
                              QStringLiteral("Delete"));
    btnSort = AddToolButton(ToolBar1, "btnSort",
                            ThemeIcon(QStringLiteral("view-sort-ascending"), QStringLiteral("A")),
                            QStringLiteral("Sort"));

    lbTags = new QListWidget(this);
    lbTags->setObjectName(QStringLiteral("lbTags"));
    lbTags->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbTags->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] { done(mrOK); });
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(txtTags, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(ToolBar1);
    layout->addWidget(lbTags, 1);
    layout->addWidget(ButtonPanel1);
    setFixedSize(442, 355);

    connect(btnAdd, &QToolButton::clicked, this, &TfrmDLGTagEditor::btnAddClick);
    connect(btnEdit, &QToolButton::clicked, this, &TfrmDLGTagEditor::btnEditClick);
    connect(btnDelete, &QToolButton::clicked, this, &TfrmDLGTagEditor::btnDeleteClick);
    connect(btnSort, &QToolButton::clicked, this, &TfrmDLGTagEditor::btnSortClick);

    // FormCreate: the master list as stored.
    TBigIniFile settings(m_configFile);
    // The tags are shown in their stored order; sorting first happens on an add, an edit or the
    // Sort button.
    QStringList tags;
    settings.ReadList(QStringLiteral("Tags"), tags, QString());
    lbTags->addItems(tags);
    txtTags->setFocus();
}

// Sorts the texts and writes them back into the existing items, so the items themselves never
// move. A selection therefore stays on its row and does not follow its tag: with B selected above
// A, the rows become A and B, and A is the selected one.
void TfrmDLGTagEditor::SortTags() {
    QStringList entries;
    for (int i = 0; i < lbTags->count(); ++i)
        entries << lbTags->item(i)->text();
    SortIgnoringCase(entries);
    for (int i = 0; i < lbTags->count(); ++i)
        lbTags->item(i)->setText(entries[i]);
}

// Adds the field's text in upper case unless the list has it already in any case. With "Home" in
// the list, typing "home" adds nothing. The list is sorted and the field cleared in each case,
// also when the field was empty or the tag was a duplicate.
void TfrmDLGTagEditor::btnAddClick() {
    const QString text = txtTags->text().toUpper();
    if (!text.isEmpty()) {
        bool held = false;
        for (int i = 0; i < lbTags->count() && !held; ++i)
            held = lbTags->item(i)->text().compare(text, Qt::CaseInsensitive) == 0;
        if (!held)
            lbTags->addItem(text);
    }
    SortTags();
    txtTags->clear();
}

// Enter in the field adds, as the field's button does, and keeps the dialog open.
bool TfrmDLGTagEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtTags && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnAddClick();
            // Returning true stops the key here; passed on, it could press the dialog's default
            // button and close it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDLGTagEditor::btnEditClick() {
    // Several rows may be selected, but one is edited: the topmost, found by walking down the rows
    // until the first selected one.
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < lbTags->count() && !item; ++i)
        if (lbTags->item(i)->isSelected())
            item = lbTags->item(i);
    if (!item)
        return;
    const QString text =
        InputText(QStringLiteral("Jotwell"), QStringLiteral("Edit Tag: "), item->text());
    // An empty answer leaves the tag as it was.
    if (text.isEmpty())
        return;
    item->setText(text);
    SortTags();
}

void TfrmDLGTagEditor::btnDeleteClick() {
    if (lbTags->selectedItems().isEmpty())
        return;
    if (AskYesNo(QStringLiteral("Are you sure?"), DeleteDefault) == mrNo)
        return;
    for (int i = lbTags->count() - 1; i >= 0; --i)
        if (lbTags->item(i)->isSelected())
            delete lbTags->takeItem(i);
}

void TfrmDLGTagEditor::btnSortClick() {
    SortTags();
}

// FormClose: OK, Cancel and the close box all store the list.
void TfrmDLGTagEditor::done(int result) {
    // The buttons call done directly; Escape and the close box get here through QDialog's reject.
    // The rows are collected first, then written and flushed inside WriteReportingFailure, and the
    // base class ends the dialog last.
    QStringList tags;
    for (int i = 0; i < lbTags->count(); ++i)
        tags << lbTags->item(i)->text();
    WriteReportingFailure([&] {
        TBigIniFile settings(m_configFile);
        settings.WriteList(QStringLiteral("Tags"), tags);
        settings.UpdateFile();
    });
    QDialog::done(result);
}
