#include "dialogs/uDLGOptions.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uDLGInputTXT.h"
#include "document/Categories.h"
#include "platform/ColorButton.h"
#include "platform/DialogPages.h"
#include "platform/Look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Boxes start ticked, which is only a starting state until the code that opens the dialog sets the
// stored values.
QCheckBox* checkBox(const char* name, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(true);
    return box;
}

QIcon pageIcon(int page) {
    static const char* const icons[] = {"preferences-system", "preferences-desktop-color",
                                        "view-list-details", "tag", "preferences-other"};
    static const char* const glyphs[] = {"G", "S", "C", "T", "+"};
    return ThemeIcon(icons[page], glyphs[page]);
}

} // namespace

TfrmDLGOptions::TfrmDLGOptions(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDLGOptions"));
    setWindowTitle(QStringLiteral("Jotwell Options"));
    PaintDialogBackground(this);

    tvSelector = DialogPageSelector(this, 176, 19, 36);
    const QStringList nodes{QStringLiteral("General"), QStringLiteral("Note Style"),
                            QStringLiteral("Categories"), QStringLiteral("Tag Cloud"),
                            QStringLiteral("Conveniences")};
    for (int i = 0; i < nodes.size(); ++i)
        AddSelectorNode(tvSelector, nodes[i], pageIcon(i), i);
    // 176 wide, or what the longest node needs to show whole (its picture, its text and the
    // room around them).
    const QFontMetrics metrics(tvSelector->font());
    int widest = 0;
    for (const QString& node : nodes)
        widest = std::max(widest, metrics.horizontalAdvance(node));
    tvSelector->setFixedWidth(std::max(176, widest + tvSelector->iconSize().width() + 24));
    nbSelector = new QStackedWidget(this);
    nbSelector->setObjectName(QStringLiteral("nbSelector"));
    BuildGeneralPage();
    BuildStylePage();
    static const char* const catNames[4] = {"btnAdd", "btnEdit", "btnDelete", "btnSort"};
    QToolButton* catButtons[4];
    pgCats = BuildListPage("pgCats", QStringLiteral("Categories"), pageIcon(2), &lbCats,
                           &tbCategories, catButtons, catNames);
    btnAdd = catButtons[0];
    btnEdit = catButtons[1];
    btnDelete = catButtons[2];
    btnSort = catButtons[3];
    static const char* const tagNames[4] = {"btnTagAdd", "btnTagEdit", "btnTagDelete",
                                            "btnTagSort"};
    QToolButton* tagButtons[4];
    pgTags = BuildListPage("pgTags", QStringLiteral(" Tag Cloud"), pageIcon(3), &lbTags,
                           &tbCategories1, tagButtons, tagNames);
    tbCategories1->setObjectName(QStringLiteral("tbCategories1"));
    btnTagAdd = tagButtons[0];
    btnTagEdit = tagButtons[1];
    btnTagDelete = tagButtons[2];
    btnTagSort = tagButtons[3];
    BuildConveniencesPage();
    for (QWidget* page : {Page1, Page2, pgCats, pgTags, pgConveniences})
        nbSelector->addWidget(page);
    AlignDialogLabels(this);

    connect(btnAdd, &QToolButton::clicked, this,
            [this] { AddEntry(lbCats, QStringLiteral("Enter Category : "), false); });
    connect(btnEdit, &QToolButton::clicked, this,
            [this] { EditEntry(lbCats, QStringLiteral("Enter Category : "), false); });
    connect(btnDelete, &QToolButton::clicked, this,
            [this] { DeleteEntries(lbCats, QStringLiteral("Okay to continute?")); });
    connect(btnSort, &QToolButton::clicked, this, [this] { SortEntries(lbCats); });
    connect(btnTagAdd, &QToolButton::clicked, this,
            [this] { AddEntry(lbTags, QStringLiteral("Enter Tag"), true); });
    connect(btnTagEdit, &QToolButton::clicked, this,
            [this] { EditEntry(lbTags, QStringLiteral("Edit Tag: "), true); });
    connect(btnTagDelete, &QToolButton::clicked, this,
            [this] { DeleteEntries(lbTags, QStringLiteral("Okay to continue?")); });
    connect(btnTagSort, &QToolButton::clicked, this, [this] { SortEntries(lbTags); });

    ButtonPanel1 = LayOutPagedDialog(this, tvSelector, nbSelector);
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] { done(mrOK); });
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    resize(std::max(546, sizeHint().width()), std::max(301, sizeHint().height()));
    // At the screen's centre, wherever the command came from.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(tvSelector, &QTreeWidget::currentItemChanged, this, &TfrmDLGOptions::tvSelectorClick);
    connect(chkUnique, &QCheckBox::toggled, this, &TfrmDLGOptions::chkUniqueClick);
    connect(chkAutoClip, &QCheckBox::toggled, this, &TfrmDLGOptions::chkUniqueClick);
    // FormCreate: the fonts, the first page.
    cboFont->FillFonts();
    tvSelector->setCurrentItem(tvSelector->topLevelItem(0));
    nbSelector->setCurrentIndex(0);
    chkUniqueClick();
}

// DialogPage returns the page and hands out its layout through body; the rows are then added from
// top to bottom. The page only joins the stack later, in the constructor.
void TfrmDLGOptions::BuildGeneralPage() {
    QVBoxLayout* body = nullptr;
    Page1 = DialogPage("Page1", pageIcon(0), QStringLiteral("General"), nbSelector, &body);
    chkShowNotifiers = checkBox("chkShowNotifiers", QStringLiteral("Show Notifiers ? "), Page1);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Show Notifiers : "), Page1), chkShowNotifiers);
    chkDoBackup = checkBox("chkDoBackup", QStringLiteral("Do Hourly Backup ? "), Page1);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Backup : "), Page1), chkDoBackup);
    cboMRUStyle = new QComboBox(Page1);
    cboMRUStyle->setObjectName(QStringLiteral("cboMRUStyle"));
    cboMRUStyle->addItems(
        {QStringLiteral("Load Into Current"), QStringLiteral("Launch New Instance")});
    // Index 1 is "Launch New Instance". The box starts disabled because chkUnique, created below,
    // starts ticked.
    cboMRUStyle->setCurrentIndex(1);
    cboMRUStyle->setEnabled(false);
    DialogRow(body, DialogFieldLabel(QStringLiteral("MRU Selection : "), Page1), cboMRUStyle);
    // The single-instance row is there, hidden: the setting is kept as it is.
    chkUnique = checkBox("chkUnique", QStringLiteral("Keep Single Instance ? "), Page1);
    auto* uniqueLabel = DialogFieldLabel(QStringLiteral("Single Instance : "), Page1);
    DialogRow(body, uniqueLabel, chkUnique);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    // Though hidden, chkUnique still decides whether cboMRUStyle is enabled, so that box opens up
    // only when code unticks chkUnique.
    for (QWidget* w : {static_cast<QWidget*>(uniqueLabel), static_cast<QWidget*>(chkUnique)}) {
        w->setVisible(false);
        w->setEnabled(false);
    }
    chkAutoClip =
        checkBox("chkAutoClip", QStringLiteral("Auto Clip on Clipboard Add URL ? "), Page1);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Auto Clip : "), Page1), chkAutoClip);
    chkAutoStart =
        checkBox("chkAutoStart", QStringLiteral("Start Jotwell when I log in ? "), Page1);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Start with the desktop : "), Page1),
              chkAutoStart);
    // The global hot keys: one key combination each, cleared with the button beside it.
    const auto keyRow = [&](QKeySequenceEdit*& edit, const char* name, const QString& label) {
        edit = new QKeySequenceEdit(Page1);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setClearButtonEnabled(true);
        DialogRow(body, DialogFieldLabel(label, Page1), edit);
    };
    keyRow(kseAddNote, "kseAddNote", QStringLiteral("Add Note hot key : "));
    keyRow(kseAddFromClipboard, "kseAddFromClipboard",
           QStringLiteral("Add from Clipboard hot key : "));
    // The label starts empty and no method of this class fills it; its text has to be set from
    // outside.
    lblHotKeyRoute = new QLabel(Page1);
    lblHotKeyRoute->setObjectName(QStringLiteral("lblHotKeyRoute"));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Hot keys taken by : "), Page1),
              lblHotKeyRoute);
    // The stretch takes the spare height, which keeps the rows together at the top.
    body->addStretch(1);
}

// Creates the colour buttons and the font box with black on white as the starting style. The font
// box is still empty when this returns; the constructor fills it once all pages are built.
void TfrmDLGOptions::BuildStylePage() {
    QVBoxLayout* body = nullptr;
    Page2 =
        DialogPage("Page2", pageIcon(1), QStringLiteral("Default Note Style"), nbSelector, &body);
    cbFore = new TColorButton(Page2);
    cbFore->setObjectName(QStringLiteral("cbFore"));
    cbFore->SetButtonColor(0x000000);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Foreground : "), Page2), cbFore);
    cbBack = new TColorButton(Page2);
    cbBack->setObjectName(QStringLiteral("cbBack"));
    cbBack->SetButtonColor(0xFFFFFF);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Background : "), Page2), cbBack);
    cboFont = new TFontNameBox(Page2);
    cboFont->setObjectName(QStringLiteral("cboFont"));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Font Name : "), Page2), cboFont);
    body->addStretch(1);
}

// What Jotwell can do beyond its plain behaviour: every box off until the user ticks it.
void TfrmDLGOptions::BuildConveniencesPage() {
    QVBoxLayout* body = nullptr;
    pgConveniences = DialogPage("pgConveniences", pageIcon(4), QStringLiteral("Conveniences"),
                                nbSelector, &body);
    const auto row = [&](QCheckBox*& box, const char* name, const QString& label,
                         const QString& text) {
        box = checkBox(name, text, pgConveniences);
        box->setChecked(false);
        DialogRow(body, DialogFieldLabel(label, pgConveniences), box);
    };
    row(chkReadableClips, "chkReadableClips", QStringLiteral("Web Clips : "),
        QStringLiteral("Clip pages as readable text"));
    row(chkSortTagPane, "chkSortTagPane", QStringLiteral("Tag Pane : "),
        QStringLiteral("Sort the tag pane by name"));
    row(chkCautiousQuestions, "chkCautiousQuestions", QStringLiteral("Questions : "),
        QStringLiteral("Questions that delete or overwrite default to No"));
    row(chkAskBeforeDiscard, "chkAskBeforeDiscard", QStringLiteral("Note Editor : "),
        QStringLiteral("Ask before discarding a typed note"));
    row(chkAskBeforeReplace, "chkAskBeforeReplace", QStringLiteral("Files : "),
        QStringLiteral("Ask before replacing an existing file"));
    row(chkHelpHistory, "chkHelpHistory", QStringLiteral("Help : "),
        QStringLiteral("Help window history"));
    row(chkReportHotKeys, "chkReportHotKeys", QStringLiteral("Hot Keys : "),
        QStringLiteral("Tell me when a hot key cannot be taken"));
    body->addStretch(1);
}

void TfrmDLGOptions::SetConveniences(const TConveniences& c) {
    chkReadableClips->setChecked(c.ReadableClips);
    chkSortTagPane->setChecked(c.SortTagPane);
    chkCautiousQuestions->setChecked(c.CautiousQuestions);
    chkAskBeforeDiscard->setChecked(c.AskBeforeDiscard);
    chkAskBeforeReplace->setChecked(c.AskBeforeReplace);
    chkHelpHistory->setChecked(c.HelpHistory);
    chkReportHotKeys->setChecked(c.ReportHotKeys);
}

TConveniences TfrmDLGOptions::Conveniences() const {
    TConveniences c;
    c.ReadableClips = chkReadableClips->isChecked();
    c.SortTagPane = chkSortTagPane->isChecked();
    c.CautiousQuestions = chkCautiousQuestions->isChecked();
    c.AskBeforeDiscard = chkAskBeforeDiscard->isChecked();
    c.AskBeforeReplace = chkAskBeforeReplace->isChecked();
    c.HelpHistory = chkHelpHistory->isChecked();
    c.ReportHotKeys = chkReportHotKeys->isChecked();
    return c;
}

// Builds one list page, a button bar above a list, and returns the page; the list, the bar and the
// four buttons go back through the pointers. The buttons are left unconnected, since the caller
// knows which list and prompts they serve. The list's object name is derived from the page's by
// replacing "pg" with "lb": "pgCats" gives "lbCats". Both arrays must have room for four entries.
QWidget* TfrmDLGOptions::BuildListPage(const char* name, const QString& title, const QIcon& icon,
                                       QListWidget** list, QWidget** bar, QToolButton* buttons[4],
                                       const char* const names[4]) {
    QVBoxLayout* body = nullptr;
    QWidget* page = DialogPage(name, icon, title, nbSelector, &body);
    *bar = new QWidget(page);
    (*bar)->setObjectName(QStringLiteral("tbCategories"));
    auto* barLayout = new QHBoxLayout(*bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    static const char* const captions[4] = {"Add", "Edit", "Delete", "Sort"};
    static const char* const iconNames[4] = {"list-add", "document-edit", "list-remove",
                                             "view-sort-ascending"};
    static const char* const glyphs[4] = {"+", "E", "-", "S"};
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new QToolButton(*bar);
        buttons[i]->setObjectName(QString::fromLatin1(names[i]));
        buttons[i]->setText(QString::fromLatin1(captions[i]));
        buttons[i]->setToolTip(QString::fromLatin1(captions[i]));
        buttons[i]->setIcon(ThemeIcon(iconNames[i], glyphs[i]));
        buttons[i]->setIconSize(QSize(22, 22));
        buttons[i]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        barLayout->addWidget(buttons[i]);
    }
    barLayout->addStretch(1);
    *list = new QListWidget(page);
    (*list)->setObjectName(
        QString::fromLatin1(name).replace(QLatin1String("pg"), QLatin1String("lb")));
    (*list)->setSelectionMode(QAbstractItemView::ExtendedSelection);
    (*list)->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A size in pixels keeps the list text the same height whatever the screen's font resolution.
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(13);
    (*list)->setFont(font);
    body->addWidget(*bar);
    body->addWidget(*list, 1);
    return page;
}

// Reads the box instead of taking the new state as an argument, so it can be called directly as
// well as from a signal.
void TfrmDLGOptions::chkUniqueClick() {
    cboMRUStyle->setEnabled(!chkUnique->isChecked());
}

// The node is null when the tree is left without a current item; the page shown then stays.
void TfrmDLGOptions::tvSelectorClick(QTreeWidgetItem* node) {
    if (node)
        nbSelector->setCurrentIndex(node->data(0, Qt::UserRole).toInt());
}

// Asks for a new entry and appends it at the end of the list. An empty answer, which includes
// Cancel, adds nothing, and neither does an entry already there in other letter case: typing
// "work" while the list holds "Work" leaves the list unchanged without a message.
void TfrmDLGOptions::AddEntry(QListWidget* list, const QString& prompt, bool capitals) {
    QString answer = InputText(QStringLiteral("Jotwell"), prompt, QString());
    if (answer.isEmpty())
        return;
    if (capitals)
        answer = answer.toUpper();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(answer, Qt::CaseInsensitive) == 0)
            return;
    list->addItem(answer);
}

// Changes the current entry in place, so it keeps its position. With several entries selected only
// the current one is edited, and an empty answer leaves it as it was.
void TfrmDLGOptions::EditEntry(QListWidget* list, const QString& prompt, bool capitals) {
    QListWidgetItem* item = list->currentItem();
    // With extended selection the current item can be unselected, for example after a Ctrl+click
    // on it, and then there is nothing to edit.
    if (!item || !item->isSelected())
        return;
    QString answer = InputText(QStringLiteral("Jotwell"), prompt, item->text());
    if (answer.isEmpty())
        return;
    item->setText(capitals ? answer.toUpper() : answer);
}

// Only No keeps the entries: closing the question counts as yes. Enter is No only when the
// conveniences page says so as it stands.
void TfrmDLGOptions::DeleteEntries(QListWidget* list, const QString& question) {
    if (AskYesNo(question, DestructiveDefault(chkCautiousQuestions->isChecked())) == mrNo)
        return;
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->isSelected())
            delete list->takeItem(i);
}

// Sorts once, on request, by rebuilding the list from its texts. Only the text of an entry
// survives this; the selection and any other item data are lost.
void TfrmDLGOptions::SortEntries(QListWidget* list) {
    if (AskYesNo(QStringLiteral("Okay to continue?")) == mrNo)
        return;
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    // Letter case is ignored, and the stable sort keeps entries differing only in case in their
    // present order: "b", "A", "a" becomes "A", "a", "b". The comparison goes by character codes,
    // not by the language's rules, so "É" comes after "Z".
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    list->clear();
    list->addItems(entries); // later additions go to the end again
}
