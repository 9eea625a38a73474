#include "dialogs/uDLGProperties.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uDLGTags.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/Categories.h"
#include "platform/ColorButton.h"
#include "platform/DesktopOpen.h"
#include "platform/DialogPages.h"
#include "platform/Look.h"
#include "storage/uBigIni.h"
#include "storage/uHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The index counts the pages from 0 to 3 in the order they are added to the stack; both arrays
// need an entry for each page.
QIcon pageIcon(int page) {
    static const char* const icons[] = {"document-properties", "user-identity",
                                        "accessories-text-editor", "preferences-system"};
    static const char* const glyphs[] = {"P", "U", "N", "O"};
    return ThemeIcon(icons[page], glyphs[page]);
}

// The hint is also set as placeholder, so it shows inside the field while that is empty.
QLineEdit* edit(const char* name, const QString& hint, QWidget* parent) {
    QLineEdit* e = DialogLineEdit(name, hint, parent);
    e->setPlaceholderText(hint);
    return e;
}

// The box takes free text, but NoInsert keeps Enter from adding it to the drop-down list. That is
// why FormClose passes the typed text separately from the items. setEditable has to come before
// lineEdit(), which is null for a box that cannot be edited.
QComboBox* categoryBox(const char* name, const QString& hint, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(hint);
    box->lineEdit()->setPlaceholderText(hint);
    return box;
}

// A button inside an edit, at its right end.
void editButton(QLineEdit* e, const char* icon, const char* glyph, const QString& hint,
                QObject* receiver, void (TfrmDLGProperties::*handler)(),
                TfrmDLGProperties* dialog) {
    // The edit owns the new action. Its object name is built from the edit's: "txtURL" gives
    // "txtURLButton".
    QAction* a = e->addAction(ThemeIcon(icon, glyph), QLineEdit::TrailingPosition);
    a->setObjectName(e->objectName() + QStringLiteral("Button"));
    a->setToolTip(hint);
    // The lambda drops the checked flag that triggered carries, as the handlers take no argument.
    // With receiver as context, the connection ends when that object is destroyed.
    QObject::connect(a, &QAction::triggered, receiver, [dialog, handler] { (dialog->*handler)(); });
}

} // namespace

TfrmDLGProperties::TfrmDLGProperties(QWidget* owner, const QString& configFile)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_configFile(configFile) {
    setObjectName(QStringLiteral("frmDLGProperties"));
    PaintDialogBackground(this);

    tvSelector = DialogPageSelector(this, 236, 17, 36);
    const QStringList nodes{QStringLiteral("General Properties"), QStringLiteral("User Details"),
                            QStringLiteral("Notes"), QStringLiteral("Options")};
    for (int i = 0; i < nodes.size(); ++i)
        AddSelectorNode(tvSelector, nodes[i], pageIcon(i), i);
    nbSelector = new QStackedWidget(this);
    nbSelector->setObjectName(QStringLiteral("nbSelector"));

    // Both variables are reused for all four pages: each DialogPage call points body at the new
    // page's layout. A page's rows, stretch and addWidget must therefore be finished before the
    // next call.
    QVBoxLayout* body = nullptr;
    QWidget* page = DialogPage("pgGeneral", pageIcon(0), QStringLiteral(" General Properties"),
                               nbSelector, &body);
    txtTitle = edit("txtTitle", QStringLiteral("Enter a title for the file"), page);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Title : "), page), txtTitle);
    txtSubject = edit("txtSubject", QStringLiteral("The files subject"), page);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Subject : "), page), txtSubject);
    cboCategory = categoryBox("cboCategory", QStringLiteral("The Files Major Category"), page);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Category : "), page), cboCategory);
    cboSubCategory = categoryBox("cboSubCategory", QStringLiteral("The Files Sub-Category"), page);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Sub-Category : "), page), cboSubCategory);
    txtURL = edit("txtURL", QStringLiteral("Enter Associated URL"), page);
    editButton(txtURL, "internet-web-browser", "\u21D7", QStringLiteral("Open the URL"), this,
               &TfrmDLGProperties::txtURLButtonClick, this);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Associated URL : "), page), txtURL);
    txtTags = edit("txtTags", QStringLiteral("Comma Seperated Tags"), page);
    editButton(txtTags, "tag", "#", QStringLiteral("Edit the tags as a list"), this,
               &TfrmDLGProperties::txtTagsButtonClick, this);
    // textEdited fires only for the user's own changes, not for setText. So the setText inside
    // does not call this again, and text set from code is not turned to capitals here.
    connect(txtTags, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so its place is kept and restored. Typing x between
        // A and B gives "AxB" with the cursor at 2; it becomes "AXB" with the cursor at 2 again,
        // not at 3.
        const int at = txtTags->cursorPosition();
        txtTags->setText(text.toUpper());
        txtTags->setCursorPosition(at);
    });
    DialogRow(body, DialogFieldLabel(QStringLiteral("Tags : "), page), txtTags);
    body->addStretch(1);
    nbSelector->addWidget(page);

    page = DialogPage("pgUser", pageIcon(1), QStringLiteral(" User Details"), nbSelector, &body);
    txtAuthor = edit("txtAuthor", QStringLiteral("Who created the file?"), page);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Author : "), page), txtAuthor);
    txtCompany =
        edit("txtCompany", QStringLiteral("The company author of the file, if applicable."), page);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Company : "), page), txtCompany);
    txtCreatedFor = edit("txtCreatedFor", QStringLiteral("Who the file was created for?"), page);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Created For : "), page), txtCreatedFor);
    txtEmail = edit("txtEmail", QStringLiteral("E-Mail of author"), page);
    editButton(txtEmail, "mail-message-new", "@", QStringLiteral("Write to this address"), this,
               &TfrmDLGProperties::txtEmailButtonClick, this);
    DialogRow(body, DialogFieldLabel(QStringLiteral("E-Mail : "), page), txtEmail);
    txtWebsite = edit("txtWebsite", QStringLiteral("Website of author"), page);
    editButton(txtWebsite, "internet-web-browser", "\u21D7", QStringLiteral("Open the website"),
               this, &TfrmDLGProperties::txtWebsiteButtonClick, this);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Website : "), page), txtWebsite);
    body->addStretch(1);
    nbSelector->addWidget(page);

    page = DialogPage("pgNotes", pageIcon(2), QStringLiteral(" Notes"), nbSelector, &body);
    memNotes = new QPlainTextEdit(page);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    // Tab types a tab character into the notes instead of moving on to the next field.
    memNotes->setTabChangesFocus(false);
    memNotes->setWordWrapMode(QTextOption::NoWrap);
    QFont notesFont(QStringLiteral("Calibri"));
    notesFont.setPixelSize(14);
    memNotes->setFont(notesFont);
    body->addWidget(memNotes, 1);
    nbSelector->addWidget(page);

    page = DialogPage("pgOptions", pageIcon(3), QStringLiteral(" File Options"), nbSelector, &body);
    chkShowNotifiers = new QCheckBox(QStringLiteral("Show Notifiers ? "), page);
    chkShowNotifiers->setObjectName(QStringLiteral("chkShowNotifiers"));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Show Notifiers : "), page), chkShowNotifiers);
    chkDoBackup = new QCheckBox(QStringLiteral("Do Hourly Backup ? "), page);
    chkDoBackup->setObjectName(QStringLiteral("chkDoBackup"));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Backup : "), page), chkDoBackup);
    txtInitials = edit("txtInitials", QStringLiteral("Enter Initials for Tray Icon"), page);
    // The limit also holds for text set from code, which is cut to two characters.
    txtInitials->setMaxLength(2);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Icon Initials : "), page), txtInitials);
    auto* style = new QGroupBox(QStringLiteral("Default Note Style : "), page);
    style->setObjectName(QStringLiteral("grpStyle"));
    // The style rows go into the group box's own layout; the group as a whole is then added to the
    // page like a single row.
    auto* styleBody = new QVBoxLayout(style);
    cbFore = new TColorButton(style);
    cbFore->setObjectName(QStringLiteral("cbFore"));
    DialogRow(styleBody, DialogFieldLabel(QStringLiteral("Foreground : "), style), cbFore);
    cbBack = new TColorButton(style);
    cbBack->setObjectName(QStringLiteral("cbBack"));
    DialogRow(styleBody, DialogFieldLabel(QStringLiteral("Background : "), style), cbBack);
    cboFont = new TFontNameBox(style);
    cboFont->setObjectName(QStringLiteral("cboFont"));
    DialogRow(styleBody, DialogFieldLabel(QStringLiteral("Font Name : "), style), cboFont);
    body->addWidget(style);
    body->addStretch(1);
    nbSelector->addWidget(page);
    // Called after the last page is built, when the labels of all four pages exist.
    AlignDialogLabels(this);

    ButtonPanel1 = LayOutPagedDialog(this, tvSelector, nbSelector);
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] { done(mrOK); });
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    // The size is fixed at 680 by 400 or whatever larger size the contents ask for, so the hint
    // has to be taken after the layout is complete. A hint of 700 by 380 gives 700 by 400.
    setFixedSize(std::max(680, sizeHint().width()), std::max(400, sizeHint().height()));
    connect(tvSelector, &QTreeWidget::currentItemChanged, this,
            &TfrmDLGProperties::tvSelectorClick);

    // FormCreate: the fonts, the first page, the categories of the settings file.
    cboFont->FillFonts();
    tvSelector->setCurrentItem(tvSelector->topLevelItem(0));
    // Sets the first page directly, so it does not depend on the selector having sent a change.
    nbSelector->setCurrentIndex(0);
    // Only the list of categories is read here; the same file is written again in FormClose.
    TBigIniFile settings(m_configFile);
    QStringList stored;
    settings.ReadList(QStringLiteral("Categories"), stored, QString());
    const QStringList offered = OfferedCategories(stored);
    cboCategory->addItems(offered);
    cboSubCategory->addItems(offered);
    // Filling an empty box selects its first entry. Index -1 clears that, so a document without a
    // category does not seem to have the first one on offer.
    cboCategory->setCurrentIndex(-1);
    cboSubCategory->setCurrentIndex(-1);
}

// A null node means the tree has no current item, and the page shown stays.
void TfrmDLGProperties::tvSelectorClick(QTreeWidgetItem* node) {
    if (node)
        nbSelector->setCurrentIndex(node->data(0, Qt::UserRole).toInt());
}

void TfrmDLGProperties::txtTagsButtonClick() {
    txtTags->setText(EditTagList(txtTags->text(), TagDeleteDefault));
}

void TfrmDLGProperties::txtURLButtonClick() {
    OpenWebAddressOrWarn(txtURL->text());
}

void TfrmDLGProperties::txtWebsiteButtonClick() {
    OpenWebAddressOrWarn(txtWebsite->text());
}

// "mailto:" and the address, which QUrl encodes where an address needs it.
void TfrmDLGProperties::txtEmailButtonClick() {
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    // Blanks around the address are cut off so they do not get encoded into it. An empty field is
    // not held back: a bare "mailto:" is passed on.
    mail.setPath(txtEmail->text().trimmed());
    OpenWithDesktop(mail);
}

// Gives one string for each paragraph of the notes, blank ones included: "a", an empty line and
// "b" come back as three strings, the second of them empty.
QStringList TfrmDLGProperties::NotesLines() const {
    QStringList lines;
    // Even an empty document has one block, so without this check empty notes would come back as
    // one empty line instead of no lines.
    if (memNotes->document()->isEmpty())
        return lines;
    for (QTextBlock b = memNotes->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

// QDialog's accept and reject end in this virtual method too, so Escape and the close box store
// the categories just as OK and Cancel do.
void TfrmDLGProperties::done(int result) {
    // The categories are stored before the base class ends the dialog. The call below must stay
    // qualified, as a plain done would call this method again.
    WriteReportingFailure([this] { FormClose(); });
    QDialog::done(result);
}

// On every close: the categories typed here join the settings file's list, sorted.
void TfrmDLGProperties::FormClose() {
    QStringList items;
    // Both boxes were filled from the same list, so reading the items of one is enough.
    for (int i = 0; i < cboCategory->count(); ++i)
        items << cboCategory->itemText(i);
    // Text typed into either box is not among the items, so both current texts are passed along;
    // either may be empty when no category was given.
    StoreCategories(m_configFile, items, cboCategory->currentText(), cboSubCategory->currentText());
}
