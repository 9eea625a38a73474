#include "editing/uDLGEditor.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uErrors.h"
#include "document/AppFolders.h"
#include "document/Categories.h"
#include "document/RegionalFormats.h"
#include "platform/ColorButton.h"
#include "platform/DialogPages.h"
#include "platform/FileNameEdit.h"
#include "platform/Look.h"
#include "storage/uHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Page is the index in nbSelector, not the position in the tree. The two differ: "Options" is the
// last node but shows page 3, while "Dates/Times" is the fourth node and shows page 4.
struct PageInfo {
    const char* Node;
    int Page;
    const char* Icon;
    const char* Glyph;
};

// Tree order and the page each node shows.
constexpr PageInfo Pages[] = {
    {"Note", 0, "accessories-text-editor", "N"},    {"Properties", 1, "document-properties", "P"},
    {"Style", 2, "preferences-desktop-color", "S"}, {"Dates/Times", 4, "x-office-calendar", "D"},
    {"Meta Data", 5, "view-list-details", "M"},     {"Options", 3, "preferences-system", "O"},
};

// Searches by page index, so a page's header and its tree node get the same icon: 4 finds the
// "Dates/Times" entry. An index that is not in the table gives an empty icon.
QIcon pageIcon(int page) {
    for (const PageInfo& info : Pages)
        if (info.Page == page)
            return ThemeIcon(info.Icon, info.Glyph);
    return QIcon();
}

// The index picks the icon here and has to be the one the page gets in the stack. The layout to
// fill comes back through content.
QWidget* newPage(const char* name, const QString& title, int index, QStackedWidget* book,
                 QVBoxLayout** content) {
    return DialogPage(name, pageIcon(index), title, book, content);
}

} // namespace

// An empty configFile selects ConfigFileName(). The choice is kept in m_configFile because the
// categories are read from it in FormCreate and written back to it in done. The order below
// matters: BuildActions and FormCreate use widgets that the page builders create, and
// tmrUpdateTimer needs ButtonPanel1.
TfrmDLGEditor::TfrmDLGEditor(QWidget* owner, const QString& configFile)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_configFile(configFile.isEmpty() ? ConfigFileName() : configFile) {
    setObjectName(QStringLiteral("frmDLGEditor"));
    setWindowTitle(QStringLiteral("Jotwell Note Editor"));
    setAutoFillBackground(true);

    tvSelector = new QTreeWidget(this);
    tvSelector->setObjectName(QStringLiteral("tvSelector"));
    tvSelector->setFixedWidth(224);
    tvSelector->setHeaderHidden(true);
    tvSelector->setRootIsDecorated(false);
    tvSelector->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvSelector->setIconSize(QSize(32, 32));
    // The :hover rule in the style sheet below depends on the mouse being followed without a
    // button held down.
    tvSelector->setMouseTracking(true); // hot tracking
    tvSelector->setToolTip(QStringLiteral("Click to select properties page"));
    tvSelector->setStyleSheet(
        QStringLiteral("QTreeWidget { background: palette(window); color: palette(window-text);"
                       " border: none; } QTreeWidget::item { height: 40px; }"
                       "QTreeWidget::item:hover { background: palette(midlight); }"
                       "QTreeWidget::item:selected { background: palette(highlight);"
                       " color: palette(highlighted-text); }"));
    QFont treeFont = tvSelector->font();
    treeFont.setPixelSize(27);
    tvSelector->setFont(treeFont);
    for (const PageInfo& info : Pages)
        AddSelectorNode(tvSelector, QString::fromLatin1(info.Node), pageIcon(info.Page), info.Page);

    nbSelector = new QStackedWidget(this);
    nbSelector->setObjectName(QStringLiteral("nbSelector"));
    BuildNotePage();
    BuildPropertiesPage();
    BuildStylePage();
    BuildOptionsPage();
    BuildDateTimePage();
    BuildMetaPage();
    // The order of this list gives the pages their indexes, 0 to 5, and must agree with Page in
    // the Pages table. Page4 comes fourth and so is index 3, the one "Options" asks for. Moving an
    // entry here without changing the table makes tree nodes open the wrong page.
    for (QWidget* page : {pgNote, pgProperties, pgStyle, Page4, pgDateTime, pgMeta})
        nbSelector->addWidget(page);
    // Runs once the six pages exist, since labels made later could not be lined up with the
    // others.
    AlignDialogLabels(this);

    ButtonPanel1 = LayOutPagedDialog(this, tvSelector, nbSelector);
    // CanAccept is asked again although the button is disabled for an incomplete note: the button
    // follows the fields only at the timer's next tick, so a title emptied just before the click
    // would otherwise get through.
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] {
        if (CanAccept())
            done(mrOK);
    });
    // Cancel goes straight to done and so does not pass through the question in reject. Escape and
    // the window's close button do arrive there.
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    // 1024 x 768, or what the screen has room for.
    QSize size(1024, 768);
    // boundedTo takes the smaller value of each dimension separately. With 1366 x 728 available
    // the limit is 1350 x 680, and the dialog becomes 1024 x 680. Without a primary screen the
    // full size stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() - QSize(16, 48));
    resize(size);

    BuildActions();
    // Ctrl+Enter stores the note from anywhere in the dialog, the body included.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // Return is the main key and Enter the one on the keypad, so each needs a shortcut. A
        // shortcut does not look at the OK button's state, which is why it asks CanAccept itself.
        auto* accept = new QShortcut(key, this);
        connect(accept, &QShortcut::activated, this, [this] {
            if (CanAccept())
                done(mrOK);
        });
    }
    // The signal is the change of the current item, not a click, so moving through the tree with
    // the arrow keys turns the pages too.
    connect(tvSelector, &QTreeWidget::currentItemChanged, this, &TfrmDLGEditor::tvSelectorClick);

    tmrUpdate = new QTimer(this);
    tmrUpdate->setObjectName(QStringLiteral("tmrUpdate"));
    // Polling spares each way of changing the title or the body from having to refresh the OK
    // button. A tick is cheap because CanAccept remembers its answer about the body.
    tmrUpdate->setInterval(150);
    connect(tmrUpdate, &QTimer::timeout, this, &TfrmDLGEditor::tmrUpdateTimer);
    tmrUpdate->start();

    FormCreate();
    // Sets the OK button at once; the first tick comes only after 150 ms in the event loop, and
    // until then the button would be enabled for an empty note.
    tmrUpdateTimer();
}

void TfrmDLGEditor::BuildNotePage() {
    QVBoxLayout* body = nullptr;
    pgNote = newPage("pgNote", QStringLiteral("Note"), 0, nbSelector, &body);
    txtTitle = DialogLineEdit("txtTitle", QStringLiteral("Enter a Title (Required Field)"), pgNote);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Title (Required) : "), pgNote, true),
              txtTitle);

    tbNote = new QToolBar(pgNote);
    tbNote->setObjectName(QStringLiteral("tbNote"));
    tbNote->setIconSize(QSize(22, 22));
    tbNote->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    memNote = new QPlainTextEdit(pgNote);
    // Any change of the memo's text makes the memo the source of the body in place of
    // m_presetBody, and makes CanAccept look at it again. Filling the memo from code fires this as
    // well, so code that does so for a preset must set m_bodyIsPreset afterwards, as showEvent
    // does.
    connect(memNote, &QPlainTextEdit::textChanged, this, [this] {
        m_bodyIsPreset = false;
        m_bodyChecked = false;
    });
    memNote->setObjectName(QStringLiteral("memNote"));
    // Sends the memo's key presses through eventFilter, which handles Shift+Enter.
    memNote->installEventFilter(this);
    memNote->setTabChangesFocus(false);
    memNote->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memNote->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    QFont bodyFont = memNote->font();
    bodyFont.setPixelSize(16);
    memNote->setFont(bodyFont);
    auto* noteLabel = DialogFieldLabel(QStringLiteral("Note (Required) : "), pgNote, true);
    noteLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* noteColumn = new QVBoxLayout;
    noteColumn->addWidget(tbNote);
    noteColumn->addWidget(memNote, 1);
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(noteLabel, 0, Qt::AlignTop);
    noteRow->addLayout(noteColumn, 1);
    // The stretch gives the page's spare height to the body. The Properties, Style, Options and
    // Dates/Times pages end in an empty stretch instead, which keeps their rows at the top.
    body->addLayout(noteRow, 1);

    txtRemarks =
        DialogLineEdit("txtRemarks", QStringLiteral("Enter any remarks if applicable"), pgNote);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Remarks : "), pgNote), txtRemarks);
    txtTags = DialogLineEdit("txtTags", QStringLiteral("Comma Seperated Tags"), pgNote);
    MakeUpperCaseEdit(txtTags);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Tags : "), pgNote), txtTags);
}

void TfrmDLGEditor::BuildPropertiesPage() {
    QVBoxLayout* body = nullptr;
    pgProperties = newPage("pgProperties", QStringLiteral("Properties"), 1, nbSelector, &body);
    txtSubject = DialogLineEdit("txtSubject", QStringLiteral("Enter a subject/topic for the note"),
                                pgProperties);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Subject / Topic : "), pgProperties),
              txtSubject);

    cboCategory = new QComboBox(pgProperties);
    cboCategory->setObjectName(QStringLiteral("cboCategory"));
    cboCategory->setEditable(true);
    // A typed category is not added to the list by the box itself. That is why done hands over the
    // current texts of both boxes besides the list's items.
    cboCategory->setInsertPolicy(QComboBox::NoInsert);
    cboCategory->setToolTip(QStringLiteral("The Notes Major Category"));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Category : "), pgProperties), cboCategory);
    cboSubCategory = new QComboBox(pgProperties);
    cboSubCategory->setObjectName(QStringLiteral("cboSubCategory"));
    cboSubCategory->setEditable(true);
    cboSubCategory->setInsertPolicy(QComboBox::NoInsert);
    cboSubCategory->setToolTip(QStringLiteral("The Notes Sub-Category"));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Sub-Category : "), pgProperties),
              cboSubCategory);

    txtURL =
        DialogLineEdit("txtURL", QStringLiteral("Enter Associated URL for Note"), pgProperties);
    btnClipToNotes = DialogSmallButton(
        "btnClipToNotes", ThemeIcon(QStringLiteral("edit-paste"), QStringLiteral("\u2702")),
        QStringLiteral("Clip Page to Notes"), pgProperties);
    // DialogRow takes one widget for the field, so the edit and its button are put in a container
    // without margins, which keeps the edit in line with the other rows. The file row below is
    // built the same way.
    auto* urlRow = new QWidget(pgProperties);
    auto* urlLayout = new QHBoxLayout(urlRow);
    urlLayout->setContentsMargins(0, 0, 0, 0);
    urlLayout->addWidget(txtURL, 1);
    urlLayout->addWidget(btnClipToNotes);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Associated URL : "), pgProperties), urlRow);

    feFile = new TFileNameEdit(pgProperties);
    feFile->setObjectName(QStringLiteral("feFile"));
    feFile->setToolTip(QStringLiteral("Select, or enter, associated file for note"));
    feFile->BrowseButton->setToolTip(
        QStringLiteral("Click to select file with Standard Windows Open Dialog"));
    feFile->DialogTitle = QStringLiteral("Select Associated File");
    feFile->Filter = QStringLiteral("Any File (*)");
    btnLaunchFileDir = DialogSmallButton(
        "btnLaunchFileDir", ThemeIcon(QStringLiteral("folder-open"), QStringLiteral("\u25A4")),
        QStringLiteral("Open file's directory in Explorer"), pgProperties);
    btnLaunchFile = DialogSmallButton(
        "btnLaunchFile", ThemeIcon(QStringLiteral("system-run"), QStringLiteral("\u25B6")),
        QStringLiteral("Launch File with Associated Viewer"), pgProperties);
    auto* fileRow = new QWidget(pgProperties);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(feFile, 1);
    fileLayout->addWidget(btnLaunchFileDir);
    fileLayout->addWidget(btnLaunchFile);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Associated File : "), pgProperties), fileRow);

    txtComment =
        DialogLineEdit("txtComment", QStringLiteral("Enter a comment if applicable"), pgProperties);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Comment : "), pgProperties), txtComment);
    txtKeywords = DialogLineEdit(
        "txtKeywords", QStringLiteral("Comma seperated list of associated keywords or use button"),
        pgProperties);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Keywords : "), pgProperties), txtKeywords);
    body->addStretch(1);
}

void TfrmDLGEditor::BuildStylePage() {
    QVBoxLayout* body = nullptr;
    pgStyle = newPage("pgStyle", QStringLiteral("Style"), 2, nbSelector, &body);
    cbFore = new TColorButton(pgStyle);
    cbFore->setObjectName(QStringLiteral("cbFore"));
    cbFore->SetButtonColor(0x000000);
    cbBack = new TColorButton(pgStyle);
    cbBack->setObjectName(QStringLiteral("cbBack"));
    cbBack->SetButtonColor(0xFFFFFF);
    auto* foreRow = new QWidget(pgStyle);
    auto* foreLayout = new QHBoxLayout(foreRow);
    foreLayout->setContentsMargins(0, 0, 0, 0);
    foreLayout->addWidget(cbFore);
    foreLayout->addStretch(1);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Foreground : "), pgStyle), foreRow);
    auto* backRow = new QWidget(pgStyle);
    auto* backLayout = new QHBoxLayout(backRow);
    backLayout->setContentsMargins(0, 0, 0, 0);
    backLayout->addWidget(cbBack);
    backLayout->addStretch(1);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Background : "), pgStyle), backRow);

    cboFont = new TFontNameBox(pgStyle);
    cboFont->setObjectName(QStringLiteral("cboFont"));
    // Being editable, the box can show a font name that is not among the installed families
    // FormCreate lists.
    cboFont->setEditable(true);
    cboFont->setInsertPolicy(QComboBox::NoInsert);
    cboFont->setToolTip(QStringLiteral("Select a Font Style"));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Font Name : "), pgStyle), cboFont);
    body->addStretch(1);
}

void TfrmDLGEditor::BuildOptionsPage() {
    QVBoxLayout* body = nullptr;
    Page4 = newPage("Page4", QStringLiteral(" Options"), 3, nbSelector, &body);
    chkShowNoteForm = new QCheckBox(QStringLiteral("Show Note Form for this Note ? "), Page4);
    chkShowNoteForm->setObjectName(QStringLiteral("chkShowNoteForm"));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Show Note Form : "), Page4), chkShowNoteForm);
    body->addStretch(1);
}

void TfrmDLGEditor::BuildDateTimePage() {
    QVBoxLayout* body = nullptr;
    pgDateTime = newPage("pgDateTime", QStringLiteral("Dates/Times"), 4, nbSelector, &body);
    const auto dateEdit = [this](const char* name) {
        auto* edit = new QDateEdit(QDate::currentDate(), pgDateTime);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(RegionalShortDatePattern());
        edit->setReadOnly(true);
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return edit;
    };
    const auto timeEdit = [this](const char* name) {
        auto* edit = new QTimeEdit(QTime::currentTime(), pgDateTime);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(RegionalLongTimePattern());
        edit->setReadOnly(true);
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return edit;
    };
    // A stored text shown as it stands, in the field's place; the edit shows otherwise.
    const auto storedText = [this](const char* name) {
        QLineEdit* text = DialogLineEdit(
            name,
            QStringLiteral("Stored in a regional format that does not tell one date and time; "
                           "kept as it stands"),
            pgDateTime);
        text->setReadOnly(true);
        QFont asStored = text->font(); // told apart from a date the program shows
        asStored.setItalic(true);
        text->setFont(asStored);
        text->hide();
        return text;
    };
    const auto field = [this](QWidget* edit, QLineEdit* text) {
        auto* holder = new QWidget(pgDateTime);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(edit);
        row->addWidget(text);
        return holder;
    };
    deCreated = dateEdit("deCreated");
    teCreated = timeEdit("teCreated");
    deModified = dateEdit("deModified");
    teModified = timeEdit("teModified");
    txtCreatedDate = storedText("txtCreatedDate");
    txtCreatedTime = storedText("txtCreatedTime");
    txtModifiedDate = storedText("txtModifiedDate");
    txtModifiedTime = storedText("txtModifiedTime");
    DialogRow(body, DialogFieldLabel(QStringLiteral("Created Date : "), pgDateTime),
              field(deCreated, txtCreatedDate));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Created Time : "), pgDateTime),
              field(teCreated, txtCreatedTime));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Modified Date : "), pgDateTime),
              field(deModified, txtModifiedDate));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Modified Time : "), pgDateTime),
              field(teModified, txtModifiedTime));
    body->addStretch(1);
}

void TfrmDLGEditor::BuildMetaPage() {
    QVBoxLayout* body = nullptr;
    pgMeta = newPage("pgMeta", QStringLiteral("Meta Data"), 5, nbSelector, &body);
    lblAdvanced = new QLabel(QStringLiteral("For Advanced Use!"), pgMeta);
    lblAdvanced->setObjectName(QStringLiteral("lblAdvanced"));
    QFont italic = lblAdvanced->font();
    italic.setItalic(true);
    italic.setBold(true);
    lblAdvanced->setFont(italic);
    lblAdvanced->setStyleSheet(DarkLook() ? QStringLiteral("color: #40E040;")
                                          : QStringLiteral("color: #1A7F1A;"));
    ToolBar1 = new QToolBar(pgMeta);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(22, 22));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lvMeta = new QTreeWidget(pgMeta);
    lvMeta->setObjectName(QStringLiteral("lvMeta"));
    lvMeta->setColumnCount(2);
    lvMeta->setHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Content")});
    lvMeta->setColumnWidth(0, 150);
    lvMeta->setColumnWidth(1, 650);
    lvMeta->setRootIsDecorated(false);
    lvMeta->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvMeta->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvMeta->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets the view measure one row and use its height for the others instead of measuring each
    // one.
    lvMeta->setUniformRowHeights(true);
    // Rows are kept in order of the first column, so a row's position says nothing about when it
    // was added, and adding or renaming an entry can move rows. Code that works on rows must hold
    // on to the item, not to its index.
    lvMeta->setSortingEnabled(true);
    lvMeta->sortByColumn(0, Qt::AscendingOrder);
    lvMeta->setStyleSheet(
        QStringLiteral("QTreeWidget { background: palette(window); color: palette(window-text);"
                       " gridline-color: palette(mid); }"
                       "QTreeWidget::item { border-bottom: 1px solid palette(mid);"
                       " border-right: 1px solid palette(mid); }"));
    QFont metaFont(QStringLiteral("Calibri"));
    metaFont.setPixelSize(13);
    lvMeta->setFont(metaFont);
    body->addWidget(lblAdvanced);
    body->addWidget(ToolBar1);
    body->addWidget(lvMeta, 1);
}

// Must run after the page builders, since it fills tbNote and ToolBar1 and adds buttons inside
// txtTags, txtURL and txtKeywords.
void TfrmDLGEditor::BuildActions() {
    const auto action = [this](const char* name, const QString& caption, const QKeySequence& key,
                               const char* icon, const char* glyph, void (TfrmDLGEditor::*slot)()) {
        auto* a = new QAction(ThemeIcon(icon, glyph), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        // Adding the action to the dialog as well as to a toolbar keeps its shortcut working on
        // whichever page is showing. With the toolbar alone it would stop as soon as that
        // toolbar's page is hidden.
        addAction(a);
        return a;
    };
    actNoteNew = action("actNoteNew", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N),
                        "document-new", "+", &TfrmDLGEditor::btnNewClick);
    actNoteOpen = action("actNoteOpen", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O),
                         "document-open", "\u2026", &TfrmDLGEditor::btnOpenClick);
    actNoteSaveAs =
        action("actNoteSaveAs", QStringLiteral("Save &As..."), QKeySequence(Qt::Key_F12),
               "document-save-as", "S", &TfrmDLGEditor::btnSaveAsClick);
    actEditCut = action("actEditCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X),
                        "edit-cut", "\u2702", &TfrmDLGEditor::btnCutClick);
    actEditCopy = action("actEditCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                         "edit-copy", "C", &TfrmDLGEditor::btnCopyClick);
    actEditPaste =
        action("actEditPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
               "edit-paste", "P", &TfrmDLGEditor::btnPasteClick);
    actMetaAdd =
        action("actMetaAdd", QStringLiteral("&Add"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
               "list-add", "+", &TfrmDLGEditor::btnAddVarClick);
    actMetaEdit = action("actMetaEdit", QStringLiteral("&Edit"), QKeySequence(Qt::CTRL | Qt::Key_E),
                         "document-edit", "\u270E", &TfrmDLGEditor::btnEditVarClick);
    actMetaDelete =
        action("actMetaDelete", QStringLiteral("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
               "list-remove", "\u2212", &TfrmDLGEditor::btnDeleteVarClick);
    for (QAction* a :
         {actNoteNew, actNoteOpen, actEditCut, actEditCopy, actEditPaste, actNoteSaveAs})
        tbNote->addAction(a);
    for (QAction* a : {actMetaAdd, actMetaEdit, actMetaDelete})
        ToolBar1->addAction(a);
    // A toolbar creates the button for an action when the action is added, so this has to follow
    // the two loops above. The name swaps the "act" prefix for "btn": "actNoteNew" loses three
    // characters and becomes "btnNoteNew".
    for (QToolBar* bar : {tbNote, ToolBar1})
        for (QAction* a : bar->actions())
            if (QWidget* button = bar->widgetForAction(a))
                button->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));

    // The buttons inside the edits.
    actTagsButton = txtTags->addAction(ThemeIcon(QStringLiteral("tag"), QStringLiteral("#")),
                                       QLineEdit::TrailingPosition);
    actTagsButton->setObjectName(QStringLiteral("txtTagsButton"));
    actTagsButton->setToolTip(QStringLiteral("Edit the tags as a list"));
    connect(actTagsButton, &QAction::triggered, this, &TfrmDLGEditor::txtTagsClick);
    actURLButton = txtURL->addAction(
        ThemeIcon(QStringLiteral("internet-web-browser"), QStringLiteral("\u21D7")),
        QLineEdit::TrailingPosition);
    actURLButton->setObjectName(QStringLiteral("txtURLButton"));
    actURLButton->setToolTip(QStringLiteral("Open the URL in the web browser"));
    connect(actURLButton, &QAction::triggered, this, &TfrmDLGEditor::txtURLButtonClick);
    actKeywordsButton = txtKeywords->addAction(
        ThemeIcon(QStringLiteral("format-justify-fill"), QStringLiteral("K")),
        QLineEdit::TrailingPosition);
    actKeywordsButton->setObjectName(QStringLiteral("txtKeywordsButton"));
    actKeywordsButton->setToolTip(QStringLiteral("Edit the keywords as a list"));
    connect(actKeywordsButton, &QAction::triggered, this, &TfrmDLGEditor::txtKeywordsButtonClick);

    connect(btnClipToNotes, &QToolButton::clicked, this, &TfrmDLGEditor::btnClipToNotesClick);
    connect(btnLaunchFile, &QToolButton::clicked, this, &TfrmDLGEditor::btnLaunchFileClick);
    connect(btnLaunchFileDir, &QToolButton::clicked, this, &TfrmDLGEditor::btnLaunchFileDirClick);
}

void TfrmDLGEditor::FormCreate() {
    tvSelector->setCurrentItem(tvSelector->topLevelItem(0));
    nbSelector->setCurrentIndex(0);

    cboFont->addItems(QFontDatabase::families());

    TBigIniFile settings(m_configFile);
    QStringList stored;
    settings.ReadList(QStringLiteral("Categories"), stored, QString());
    m_conveniences = ReadConveniences(settings);
    const QStringList offered = OfferedCategories(stored);
    cboCategory->clear();
    cboSubCategory->clear();
    cboCategory->addItems(offered);
    cboSubCategory->addItems(offered);
    cboCategory->setCurrentIndex(-1);
    cboSubCategory->setCurrentIndex(-1);
}

// Follows the page number stored in the node rather than the node's row: "Options", sixth in the
// tree, carries 3. There is no current item when the tree is empty, and the page then stays as it
// is.
void TfrmDLGEditor::tvSelectorClick() {
    if (QTreeWidgetItem* node = tvSelector->currentItem())
        nbSelector->setCurrentIndex(node->data(0, Qt::UserRole).toInt());
}

namespace {
// Whether a text holds more than blanks and control characters (TrimControls would leave
// something), without copying it.
bool hasVisible(QStringView text) {
    // Stops at the first character above the space (0x20). A text of tabs and spaces gives false,
    // as does an empty one; a no-break space (0xA0) counts as visible.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x20; });
}
} // namespace

// A note needs visible text in both the title and the body. The method is const but keeps its
// finding about the body in m_bodyHasText, valid while m_bodyChecked is true; whatever changes the
// body must clear that flag, or the OK button goes on showing the old answer.
bool TfrmDLGEditor::CanAccept() const {
    // The body is looked at again only after it changed: it may be megabytes long, and
    // this runs every 150 ms.
    if (!m_bodyChecked) {
        // Cleared first because the block loop below also uses it as its stop condition: a
        // leftover true would end the search before the first block.
        m_bodyHasText = false;
        // While the body is a preset its lines are examined directly, which also works before
        // showEvent has put them into the memo.
        if (m_bodyIsPreset) {
            m_bodyHasText = std::any_of(m_presetBody.begin(), m_presetBody.end(),
                                        [](const QString& line) { return hasVisible(line); });
        } else {
            // Walks the document block by block up to the first visible character, so a long body
            // is not copied into one string and usually costs a single line.
            for (QTextBlock block = memNote->document()->begin(); block.isValid() && !m_bodyHasText;
                 block = block.next())
                m_bodyHasText = hasVisible(block.text());
        }
        m_bodyChecked = true;
    }
    // The title is short and is read afresh on each call, so it needs no flag of its own.
    return m_bodyHasText && hasVisible(m_long.Text(txtTitle));
}

void TfrmDLGEditor::tmrUpdateTimer() {
    ButtonPanel1->button(QDialogButtonBox::Ok)->setEnabled(CanAccept());
}

// The caret goes where typing starts: the title when it is empty, else the body.
void TfrmDLGEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A preset body can wait here until the dialog is shown. The flag is cleared first, so that a
    // later show does not put the preset back over what was typed meanwhile.
    if (m_bodyPending) {
        m_bodyPending = false;
        // A body this long always needs the scroll bar; shown from the start, its arrival
        // does not narrow the memo and make it lay the whole text out again.
        memNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Joining puts a break between lines and none after the last: "a", "" and "b" become
        // "a\n\nb", which is three lines in the memo again.
        memNote->setPlainText(m_presetBody.join(QLatin1Char('\n')));
        // Has to come after setPlainText, whose textChanged handler has just set this to false.
        // The lines in m_presetBody are still the body until the user types.
        m_bodyIsPreset = true;
        m_bodyChecked = false;
    }
    // Taken at the first show only, and after the pending body is in the memo. A dialog can be
    // shown again, for instance after being hidden, and a second snapshot would make text typed in
    // between look untouched.
    if (!m_shown) {
        m_shown = true;
        m_shownTitle = m_long.Text(txtTitle);
        m_shownBody = BodyLines();
    }
    if (txtTitle->text().trimmed().isEmpty())
        txtTitle->setFocus();
    else
        memNote->setFocus();
}

// Shift+Enter would put a soft break (U+2028) inside the line, which the stored body would
// keep as part of one line: a line break typed is a line break stored.
bool TfrmDLGEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memNote && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter arrives with KeypadModifier besides Shift, so that bit is masked out
        // before the comparison. Other combinations, such as Ctrl+Shift+Enter, and keys in a
        // read-only memo go on to the normal handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier &&
            !memNote->isReadOnly()) {
            memNote->textCursor().insertBlock();
            memNote->ensureCursorVisible();
            // True ends the key press here; passed on, it would make the memo add its soft break
            // as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Replaces the contents with note unless the user has changed the title or the body since they
// were shown, and returns whether it did. Changes to other fields do not count as touching the
// note. Before the first show there is nothing to compare with, so the preset is applied.
bool TfrmDLGEditor::RepresetIfUntouched(const NoteRecord& note) {
    if (m_shown && (m_long.Text(txtTitle) != m_shownTitle || BodyLines() != m_shownBody))
        return false;
    PresetNote(note);
    // The new contents become the reference. With the old one kept, reject would ask about
    // discarding a note nobody edited, and the next call here would refuse to refresh it.
    if (m_shown) {
        m_shownTitle = m_long.Text(txtTitle);
        m_shownBody = BodyLines();
    }
    return true;
}

void TfrmDLGEditor::reject() {
    // At the end of the session the note is stored first and nobody is there to answer.
    const bool ask = m_conveniences.AskBeforeDiscard && m_shown && isVisible() &&
                     !MessagesToStandardError() &&
                     (m_long.Text(txtTitle) != m_shownTitle || BodyLines() != m_shownBody);
    if (ask && AskYesNo(QStringLiteral("Discard this note?"),
                        DestructiveDefault(m_conveniences.CautiousQuestions)) != mrYes)
        return;
    QDialog::reject();
}

// FormClose: whichever way the dialog closes, the categories typed into it are kept.
void TfrmDLGEditor::done(int result) {
    QStringList items;
    for (int i = 0; i < cboCategory->count(); ++i)
        items << cboCategory->itemText(i);
    // This happens for a cancelled dialog as well as an accepted one, whatever result is. The
    // boxes are read while the dialog is still open.
    WriteReportingFailure([&] {
        StoreCategories(m_configFile, items, cboCategory->currentText(),
                        cboSubCategory->currentText());
    });
    // Comes last because it hides the dialog and ends its exec with result, which gives control
    // back to the caller.
    QDialog::done(result);
}
