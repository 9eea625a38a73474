// The viewer's window: actions, menus, ribbon, quick bar, note list and tag pane.

#include "viewer/uVIewer.h"

#include "dialogs/uDLGTagEditor.h"
#include "document/CommandGuard.h"
#include "document/JotwellHost.h"
#include "platform/Look.h"
#include "platform/RibbonBar.h"
#include "viewer/NoteListModel.h"
#include "viewer/NoteTableView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each note in its own colours and face; a selected row in the highlight colour, white text.
class NoteRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole cell without calling the base class, so the style adds nothing of its own
    // here: no focus frame, no default alignment. What it shows comes from TNoteListModel::data
    // through the roles asked for below. A role dropped there comes back as an empty QVariant, and
    // the value read from it is then an invalid colour, a null icon or an empty text.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QColor back = selected ? option.palette.color(QPalette::Highlight)
                                     : index.data(Qt::BackgroundRole).value<QColor>();
        // Unselected text needs no contrast check here: the model has already passed this colour
        // through ReadableOn against the same background. A selected cell takes neither of the
        // note's colours, so a note's own fore colour cannot clash with the highlight.
        const QColor fore =
            selected ? QColor(Qt::white) : index.data(Qt::ForegroundRole).value<QColor>();
        painter->fillRect(option.rect, back);
        // Four pixels are left free before the text and two after it. A cell 150 wide leaves 144
        // for the text, and 124 once the symbol has taken its 20 below.
        QRect text = option.rect.adjusted(4, 0, -2, 0);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) { // the note symbol of the first column
            // The symbol is 16 square and centred by height: in a row 24 high it starts (24 - 16)
            // / 2 = 4 pixels down.
            icon.paint(painter, QRect(text.left(), text.top() + (text.height() - 16) / 2, 16, 16));
            // setLeft moves the left edge and keeps the right one, so the text area gets narrower
            // instead of sliding out of the cell. The 20 is the symbol's 16 and a gap of 4.
            text.setLeft(text.left() + 20);
        }
        // Only the family comes from the note; size and weight stay those of the view. The row
        // height is fixed from the view's font in the constructor, so a note's face must not bring
        // a size of its own.
        QFont font = option.font;
        font.setFamily(index.data(Qt::FontRole).value<QFont>().family());
        painter->setFont(font);
        painter->setPen(fore);
        // The text is measured with the same font the painter was given. With other metrics the
        // ellipsis would come too early, or the end of the text would be cut off without one.
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(),
                                                        Qt::ElideRight, text.width()));
    }
};

// Tag rows alternate dark and silver from the top.
class TagRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints a tag row by hand, like the note list, but takes its colours from the palette and not
    // from the item. A colour set on a tree item would therefore have no effect here.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The option handed in is const, so a copy is filled: initStyleOption reads the item's
        // text and icon into o. Colours and the selected state are still taken from the option as
        // it came.
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // Rows in the look's two list shades, text in its text colour: readable in a light
        // and in a dark look alike.
        const bool selected = option.state & QStyle::State_Selected;
        // The row number counts from 0 under its parent, so the first tag gets Base, the second
        // AlternateBase, the third Base again. The shade belongs to the place and not to the tag:
        // after a reorder the stripes still alternate.
        const bool even = index.row() % 2 == 0;
        const QColor back = option.palette.color(selected ? QPalette::Highlight
                                                 : even   ? QPalette::Base
                                                          : QPalette::AlternateBase);
        const QColor fore =
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        painter->fillRect(option.rect, back);
        QRect text = option.rect.adjusted(4, 0, -2, 0);
        // An icon counts in the first column only; one set on the count column would be ignored
        // and take no room.
        if (!o.icon.isNull() && index.column() == 0) {
            o.icon.paint(painter,
                         QRect(text.left(), text.top() + (text.height() - 16) / 2, 16, 16));
            text.setLeft(text.left() + 20);
        }
        painter->setPen(fore);
        // Unlike the note list, a long tag is not shortened with an ellipsis here; it ends at the
        // edge of its rectangle.
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, o.text);
    }
};

} // namespace

// Builds the whole window in one go, and the order matters: the model before its view, the actions
// before the menus and bars that show them, the size before the centring. Objects given this
// window as parent are deleted with it. The host is kept as a bare pointer and called whenever a
// command runs, so it has to outlive the window's last command.
TfrmViewer::TfrmViewer(IJotwellHost* host, QWidget* owner)
    : QMainWindow(owner, Qt::Window), m_host(host) {
    setObjectName(QStringLiteral("frmViewer"));
    setWindowTitle(QStringLiteral("Jotwell"));
    // Qt ends an application when its last window that counts for quitting is closed. This one
    // does not count, so closing the viewer leaves the program running.
    setAttribute(Qt::WA_QuitOnClose, false);

    Notes = new TNoteListModel(this);
    Notes->SetNoteIcon(ThemeIcon(QStringLiteral("text-x-generic"), QStringLiteral("N")));
    // Any change of the rows other than a load leaves them no longer as read.
    const auto changed = [this] {
        // Zero stands for rows that no longer match a read of the document. SetRows resets the
        // model and so comes through here too, before it returns; a load has to set m_rowsRevision
        // after that call, or its value is wiped at once.
        m_rowsRevision = 0;
    };
    // Between them these signals cover each way the model changes its rows: SetRows and RemoveRows
    // reset it, SortRows changes the layout, AppendRow inserts, MoveRow moves and UpdateRow
    // reports changed data. A new way of changing rows must emit one of them, or stale rows would
    // pass as freshly read.
    connect(Notes, &QAbstractItemModel::modelReset, this, changed);
    connect(Notes, &QAbstractItemModel::layoutChanged, this, changed);
    connect(Notes, &QAbstractItemModel::rowsInserted, this, changed);
    connect(Notes, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(Notes, &QAbstractItemModel::rowsMoved, this, changed);
    connect(Notes, &QAbstractItemModel::dataChanged, this, changed);
    lvNotes = new TNoteTableView(this);
    lvNotes->setObjectName(QStringLiteral("lvNotes"));
    lvNotes->setModel(Notes);
    // setModel has just given the view a plain selection model. Setting another does not delete
    // the old one, so it is remembered here and deleted below, once the view has let go of it. The
    // order is fixed: a later setModel would install a plain selection model again, and replacing
    // a large scattered selection would be slow once more.
    QItemSelectionModel* plain = lvNotes->selectionModel();
    lvNotes->setSelectionModel(new TNoteSelectionModel(Notes, lvNotes));
    delete plain;
    lvNotes->setItemDelegate(new NoteRowDelegate(lvNotes));
    // A click selects the whole row, so a selected note is highlighted across all its columns, and
    // scattered notes give one range per run of neighbouring rows.
    lvNotes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvNotes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvNotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvNotes->setShowGrid(true);
    lvNotes->setFrameShape(QFrame::NoFrame);
    lvNotes->setWordWrap(false);
    lvNotes->verticalHeader()->hide();
    lvNotes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets the same height, the view's font height and 6 pixels more: a font 17 high
    // gives rows of 23. The Fixed mode above keeps the user from dragging it, and no row has to be
    // measured, however long the list is.
    lvNotes->verticalHeader()->setDefaultSectionSize(lvNotes->fontMetrics().height() + 6);
    lvNotes->horizontalHeader()->setSectionsClickable(true);
    lvNotes->horizontalHeader()->setSortIndicatorShown(true);
    // This only sets the arrow on the caption column; it sorts nothing. The view's own sorting is
    // not switched on, so rows are reordered only when a click on a header reaches SortByColumn.
    lvNotes->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // Highlighting would ask the header's selection model, which TNoteTableView replaces with one
    // that stays empty, so there is nothing a header could highlight.
    lvNotes->horizontalHeader()->setHighlightSections(false);
    // The view opens no menu itself but emits customContextMenuRequested, which is connected to
    // popContext further down.
    lvNotes->setContextMenuPolicy(Qt::CustomContextMenu);
    // The palette() colours follow the current look. They show in the area no row covers and in
    // the grid lines; the cells themselves are filled by NoteRowDelegate.
    lvNotes->setStyleSheet(QStringLiteral("QTableView { background: palette(window);"
                                          " color: palette(window-text);"
                                          " gridline-color: palette(mid); }"));
    // DesignWidths must hold at least ColumnCount entries, since it is indexed without a check.
    // The nine add up to 1674 pixels, far more than the 873 the list gets at first, so it starts
    // out scrolling sideways.
    for (int i = 0; i < TNoteListModel::ColumnCount; ++i)
        lvNotes->setColumnWidth(i, TNoteListModel::DesignWidths()[i]);
    connect(lvNotes->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmViewer::SortByColumn);
    lvNotes->installEventFilter(this); // Home and End go to the first and the last note

    lvTags = new QTreeWidget(this);
    lvTags->setObjectName(QStringLiteral("lvTags"));
    lvTags->setColumnCount(2);
    lvTags->setHeaderHidden(true);
    lvTags->setRootIsDecorated(false);
    lvTags->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTags->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTags->setFrameShape(QFrame::NoFrame);
    lvTags->setCursor(Qt::PointingHandCursor);
    // The tag takes the room the count leaves; a pane of any width has no sideways scrolling.
    lvTags->header()->setStretchLastSection(false);
    lvTags->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvTags->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lvTags->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvTags->setItemDelegate(new TagRowDelegate(lvTags));
    lvTags->setStyleSheet(QStringLiteral(
        "QTreeWidget { background: palette(window); color: palette(window-text); }"));
    connect(lvTags, &QTreeWidget::itemClicked, this, &TfrmViewer::lvTagsClick);

    spltTags = new QSplitter(Qt::Horizontal, this);
    spltTags->setObjectName(QStringLiteral("spltTags"));
    spltTags->setHandleWidth(5);
    spltTags->setToolTip(QStringLiteral("Drag and Hold to Resize Tag Selector"));
    spltTags->setStyleSheet(QStringLiteral("QSplitter::handle { background: palette(mid); }"));
    spltTags->addWidget(lvTags);
    spltTags->addWidget(lvNotes);
    // Extra width goes to the notes: the tag pane has no stretch, so a window made 100 pixels
    // wider gives them to the list and leaves the tags as they were.
    spltTags->setStretchFactor(1, 1);
    // 194 and 873 make 1067, the width the window is given below. The splitter shares out the room
    // it really has in this proportion, less its handle.
    spltTags->setSizes({194, 873});
    // Neither pane can be dragged down to nothing, so a drag does not store a tag width of 0 in
    // m_tagWidth.
    spltTags->setChildrenCollapsible(false);
    // splitterMoved comes from a drag of the handle and not from setSizes, so m_tagWidth keeps the
    // width the user chose and is not overwritten by sizes set in code.
    connect(spltTags, &QSplitter::splitterMoved, this,
            [this] { m_tagWidth = spltTags->sizes().value(0); });

    // The actions come first because the menus, the ribbon and the quick bar all take the pointers
    // this call fills in. BuildMenus has to run before SetMenu as well, since it creates popMenu.
    BuildActions();
    BuildMenus();
    spkViewer = new TRibbonBar(this);
    spkViewer->setObjectName(QStringLiteral("spkViewer"));
    spkViewer->SetMenu(popMenu);
    BuildRibbon();
    // The bar goes into the central layout, under the ribbon, and not into one of the main
    // window's own toolbar areas. The main window therefore does not dock it or offer it in its
    // list of toolbars.
    tbQuick = new QToolBar(this);
    tbQuick->setObjectName(QStringLiteral("tbQuick"));
    tbQuick->setIconSize(QSize(22, 22));
    tbQuick->setMovable(false);
    BuildQuickBar();

    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(spkViewer);
    layout->addWidget(tbQuick);
    // Only the splitter has a stretch, so it takes the height left over while the ribbon and the
    // quick bar keep theirs.
    layout->addWidget(spltTags, 1);
    setCentralWidget(centre);
    statusBar()->setObjectName(QStringLiteral("sbar"));
    statusBar()->setFixedHeight(23);
    statusBar()->setSizeGripEnabled(false);

    // For a scroll area the point arrives in the viewport's coordinates, not the widget's; mapping
    // from the view itself would shift the menu by the height of the header. popContext is read at
    // the click, so it need only exist by then.
    connect(lvNotes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popContext->popup(lvNotes->viewport()->mapToGlobal(at)); });

    resize(1067, 723);
    // Centres the window in the area panels leave free, and relies on the resize just above. With
    // 1920 by 1040 free from 0,0 the centres are 959,519 and 533,361, so the window goes to
    // 426,158. Without a screen it stays where the system puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    tmrAutoSave = new QTimer(this);
    tmrAutoSave->setObjectName(QStringLiteral("tmrAutoSave"));
    // The interval is in milliseconds, so 300000 is five minutes. The timer repeats and starts
    // with the window's construction, whether or not the window is shown.
    tmrAutoSave->setInterval(300000);
    // Never under a command that waits for the user: the save runs once it has ended.
    connect(tmrAutoSave, &QTimer::timeout, this, [this] {
        RunWhenNoCommand(QStringLiteral("auto-save"),
                         [this] { SaveDocument(TSaveKind::Automatic); });
    });
    tmrAutoSave->start();
}

void TfrmViewer::BuildActions() {
    struct Def {
        QAction** Target;
        const char* Name;
        const char* Category;
        const char* Caption;
        const char* Key;
        const char* Icon;
        const char* Glyph;
    };
    const Def defs[] = {
        {&actApplicationClose, "actApplicationClose", "Application", "Close", "Ctrl+F4",
         "window-close", "\u2715"},
        {&actApplicationSettings, "actApplicationSettings", "Application", "Settings", "F10",
         "preferences-system", "S"},
        {&actFileNew, "actFileNew", "File", "New File", "Ctrl+N", "document-new", "+"},
        {&actFileOpen, "actFileOpen", "File", "Open", "Ctrl+O", "document-open", "\u2026"},
        {&actFileSave, "actFileSave", "File", "Save", "Ctrl+S", "document-save", "S"},
        {&actFileSaveAs, "actFileSaveAs", "File", "Save As...", "F12", "document-save-as", "A"},
        {&actFileProperties, "actFileProperties", "File", "Properties", "F11",
         "document-properties", "i"},
        {&actFileMergeConflictCopies, "actFileMergeConflictCopies", "File",
         "Merge conflict copies\u2026", "", "edit-copy", "M"},
        {&actFileExport, "actFileExport", "File", "Export", "Ctrl+Shift+F12", "document-export",
         "E"},
        {&actFileExportToNoteCards, "actFileExportToNoteCards", "File",
         "Export to HTML Note Card(s)", "Ctrl+Alt+F12; Ctrl+Alt+H", "text-html", "H"},
        {&actFileExportToSummary, "actFileExportToSummary", "File", "Export to HTML Summary",
         "Ctrl+Shift+F12", "x-office-spreadsheet", "H"},
        {&actFileExportToLinksList, "actFileExportToLinksList", "File",
         "Export to URL List (*.txt)", "Ctrl+Alt+U", "text-x-generic", "U"},
        {&actFileExportToUDF, "actFileExportToUDF", "File", "Export to &UDF",
         "Ctrl+U; Ctrl+Shift+U", "package-x-generic", "D"},
        {&actNoteAdd, "actNoteAdd", "Note", "Add", "Ctrl+Alt+A", "list-add", "+"},
        {&actNoteAddFromClipboard, "actNoteAddFromClipboard", "Note", "Add from Clipboard",
         "Ctrl+Alt+Shift+A", "edit-paste", "P"},
        {&actNoteEdit, "actNoteEdit", "Note", "Edit", "Ctrl+Alt+E", "document-edit", "\u270E"},
        {&actNoteDelete, "actNoteDelete", "Note", "Delete", "Ctrl+Alt+Del; Del", "edit-delete",
         "\u2212"},
        {&actNoteCopyToClipboard, "actNoteCopyToClipboard", "Note", "Copy Contents To Clipboard",
         "Ctrl+C", "edit-copy", "C"},
        {&actNoteMoveUp, "actNoteMoveUp", "Note", "Move - &Up", "Ctrl+Up", "go-up", "\u2191"},
        {&actNoteMoveDown, "actNoteMoveDown", "Note", "Move - &Down", "Ctrl+Down", "go-down",
         "\u2193"},
        {&actSelectAll, "actSelectAll", "Selection", "Select - &All", "Ctrl+A", "edit-select-all",
         "A"},
        {&actSelectNone, "actSelectNone", "Selection", "Select - None", "Ctrl+Shift+N",
         "edit-clear", "0"},
        {&actSelectInvert, "actSelectInvert", "Selection", "Select - Invert", "Ctrl+Shift+A",
         "view-refresh", "~"},
        {&actSelectBySearch, "actSelectBySearch", "Selection", "Select - &By Search (Title)",
         "Ctrl+Alt+B", "edit-find", "B"},
        {&actSearchSearch, "actSearchSearch", "Search", "Search", "Ctrl+F", "edit-find", "F"},
        {&actSearchMetaData, "actSearchMetaData", "Search", "Search Meta Data", "Ctrl+Alt+F",
         "edit-find-replace", "M"},
        {&actSearchKeywords, "actSearchKeywords", "Search", "Search for Keywords",
         "Ctrl+Alt+F; Ctrl+Alt+K", "edit-find", "K"},
        {&actViewNote, "actViewNote", "View", "Note Form", "Ctrl+Shift+V", "view-preview", "N"},
        {&actViewURL, "actViewURL", "View", "Associated URL", "Ctrl+U", "internet-web-browser",
         "\u21D7"},
        {&actViewAssociatedFile, "actViewAssociatedFile", "View", "Associated File",
         "Ctrl+Alt+F; Ctrl+Shift+F", "folder-open", "\u25A4"},
        {&actViewTagSelector, "actViewTagSelector", "View", "Tag Selector", "F6", "view-list-tree",
         "T"},
        {&actToolsTagEditor, "actToolsTagEditor", "Tools", "Tag Editor", "Ctrl+F6", "tag", "#"},
        {&actToolsViewBlackBox, "actToolsViewBlackBox", "Tools", "View &Blackbox", "Ctrl+Shift+F10",
         "folder", "B"},
        {&actToolsRestore, "actToolsRestore", "Tools", "Restore from Backup...", "",
         "document-revert", "R"},
        {&actHelpContents, "actHelpContents", "Help", "Contents", "F1", "help-contents", "?"},
        {&actHelpAbout, "actHelpAbout", "Help", "About", "Ctrl+F1", "help-about", "i"},
    };
    for (const Def& d : defs) {
        auto* a = new QAction(ThemeIcon(d.Icon, d.Glyph), QString::fromUtf8(d.Caption), this);
        a->setObjectName(QString::fromLatin1(d.Name));
        a->setProperty("category", QString::fromLatin1(d.Category));
        // The first key is the one the menus show; a second one works where the desktop
        // keeps the first for itself (Ctrl+Alt+Del, Ctrl+Alt+F12) or another command has it.
        if (*d.Key)
            a->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(d.Key)));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        *d.Target = a;
    }
    actFileExport->setEnabled(false);
    actFileExport->setVisible(false);
    // A key that several commands show goes to the one that had it alone; the others are
    // reached by their second key.
    m_sharedKeys = {{QKeySequence(QStringLiteral("Ctrl+Alt+F")), actSearchMetaData},
                    {QKeySequence(QStringLiteral("Ctrl+U")), actViewURL}};
    for (QAction* a : {actSearchMetaData, actSearchKeywords, actViewAssociatedFile, actViewURL,
                       actFileExportToUDF})
        a->installEventFilter(this);
    actViewTagSelector->setCheckable(true);
    actViewTagSelector->setChecked(true);

    // The commands of this window; the main form's for document and capture.
    connect(actApplicationClose, &QAction::triggered, this, &QWidget::close);
    connect(actFileNew, &QAction::triggered, this, [this] { m_host->NewDocumentCommand(); });
    connect(actFileOpen, &QAction::triggered, this, [this] { m_host->OpenDocumentCommand(); });
    connect(actFileSave, &QAction::triggered, this, &TfrmViewer::actFileSaveExecute);
    connect(actFileSaveAs, &QAction::triggered, this, &TfrmViewer::actFileSaveAsExecute);
    connect(actFileMergeConflictCopies, &QAction::triggered, this,
            [this] { m_host->MergeConflictCopiesCommand(); });
    connect(actNoteAdd, &QAction::triggered, this, [this] { m_host->AddNote(false); });
    connect(actNoteAddFromClipboard, &QAction::triggered, this, [this] { m_host->AddNote(true); });
    connect(actViewTagSelector, &QAction::triggered, this, &TfrmViewer::actViewTagSelectorExecute);
    ConnectCommands();
    ConnectSearches();
    ConnectExports();
    connect(actToolsTagEditor, &QAction::triggered, this, [this] {
        TfrmDLGTagEditor editor(this, m_host->SettingsFile());
        editor.DeleteDefault = DestroyDefault();
        editor.exec();
    });
    connect(actApplicationSettings, &QAction::triggered, this,
            [this] { m_host->ApplicationSettingsCommand(); });
    connect(actFileProperties, &QAction::triggered, this, &TfrmViewer::actFilePropertiesExecute);
    connect(actFileExportToUDF, &QAction::triggered, this, &TfrmViewer::actFileExportToUDFExecute);
    connect(actHelpContents, &QAction::triggered, this, [this] { m_host->HelpContentsCommand(); });
    connect(actHelpAbout, &QAction::triggered, this, [this] { m_host->HelpAboutCommand(); });
}

void TfrmViewer::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuViewer"));
    // A null in the list stands for a separator, which lets each menu be written as one line. The
    // menus share the same QAction objects, so disabling or checking an action shows in every menu
    // that holds it.
    const auto fill = [](QMenu* menu, const QList<QAction*>& actions) {
        for (QAction* a : actions)
            if (a)
                menu->addAction(a);
            else
                menu->addSeparator();
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    // The list ends with a separator and the one after the submenu begins with one, which sets
    // Export apart on both sides. The submenu has to be added between the two calls, since entries
    // appear in the order they are added.
    fill(file, {actFileNew, actFileOpen, nullptr, actFileSave, actFileSaveAs, nullptr});
    QMenu* exportMenu = file->addMenu(QStringLiteral("&Export"));
    fill(exportMenu, {actFileExportToNoteCards, actFileExportToSummary, nullptr,
                      actFileExportToLinksList, actFileExportToUDF});
    fill(file,
         {nullptr, actFileMergeConflictCopies, actFileProperties, nullptr, actApplicationClose});
    fill(bar->addMenu(QStringLiteral("&Note")),
         {actNoteAdd, actNoteAddFromClipboard, nullptr, actNoteEdit, actNoteDelete, nullptr,
          actNoteCopyToClipboard});
    fill(bar->addMenu(QStringLiteral("&Selection")),
         {actSelectAll, actSelectNone, nullptr, actSelectInvert, actSelectBySearch});
    fill(bar->addMenu(QStringLiteral("S&earch")),
         {actSearchSearch, actSearchMetaData, actSearchKeywords});
    fill(bar->addMenu(QStringLiteral("V&iew")),
         {actViewNote, actViewURL, actViewAssociatedFile, nullptr, actViewTagSelector});
    fill(bar->addMenu(QStringLiteral("&Tools")),
         {actToolsTagEditor, actToolsViewBlackBox, nullptr, actApplicationSettings, nullptr,
          actToolsRestore});
    fill(bar->addMenu(QStringLiteral("&Help")), {actHelpContents, nullptr, actHelpAbout});

    // The same commands as a single popup, handed to the ribbon by the constructor. It is a list
    // of its own with another order, so a change to the menu bar does not carry over: merging
    // conflict copies, for instance, is in the bar only. The underlined letters differ too, as
    // each must be unique within its menu: S is Selection in the bar but Search here.
    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    QMenu* pFile = popMenu->addMenu(QStringLiteral("&File"));
    fill(pFile, {actFileNew, nullptr, actFileOpen, nullptr, actFileSave, actFileSaveAs, nullptr});
    fill(pFile->addMenu(QStringLiteral("&Export")),
         {actFileExportToLinksList, actFileExportToUDF, nullptr, actFileExportToNoteCards,
          actFileExportToSummary});
    fill(pFile, {nullptr, actFileProperties, nullptr, actApplicationClose});
    fill(popMenu->addMenu(QStringLiteral("&Note")),
         {actNoteAdd, actNoteAddFromClipboard, nullptr, actNoteEdit, nullptr, actNoteDelete,
          nullptr, actNoteCopyToClipboard});
    fill(popMenu->addMenu(QStringLiteral("Se&lection")),
         {actSelectAll, actSelectNone, nullptr, actSelectInvert, nullptr, actSelectBySearch});
    fill(popMenu->addMenu(QStringLiteral("&Search")),
         {actSearchSearch, actSearchKeywords, actSearchMetaData});
    fill(popMenu->addMenu(QStringLiteral("&View")),
         {actViewNote, actViewTagSelector, nullptr, actViewAssociatedFile, actViewURL});
    fill(popMenu->addMenu(QStringLiteral("&Tools")),
         {actToolsTagEditor, actToolsViewBlackBox, nullptr, actToolsRestore});
    fill(popMenu->addMenu(QStringLiteral("&Help")), {actHelpContents, actHelpAbout});
    fill(popMenu, {nullptr, actApplicationSettings, actApplicationClose});

    // Holds the same entries in the same order as the Note submenu of popMenu; a command added to
    // one does not appear in the other by itself.
    popContext = new QMenu(this);
    popContext->setObjectName(QStringLiteral("popContext"));
    fill(popContext, {actNoteAdd, actNoteAddFromClipboard, nullptr, actNoteEdit, nullptr,
                      actNoteDelete, nullptr, actNoteCopyToClipboard});
}

// Fills the ribbon tab by tab. The variables tab and p are reused, so each Add call goes to the
// pane made last before it; a line moved past an AddPane lands in another group. Some commands
// appear on more than one tab, with the same action each time. A text passed beside the action
// differs from its caption, such as "Copy" for "Copy Contents To Clipboard".
void TfrmViewer::BuildRibbon() {
    TRibbonBar* r = spkViewer;
    int tab = r->AddTab(QStringLiteral("General"));
    TRibbonPane* p = r->AddPane(tab, QStringLiteral("Viewer"));
    p->AddLarge(actApplicationClose);
    p->AddLarge(actApplicationSettings);
    p = r->AddPane(tab, QStringLiteral("File"));
    for (QAction* a : {actFileNew, actFileOpen, actFileSave, actFileSaveAs, actFileProperties})
        p->AddLarge(a);
    p = r->AddPane(tab, QStringLiteral("Note"));
    for (QAction* a : {actNoteAdd, actNoteAddFromClipboard, actNoteEdit, actNoteDelete})
        p->AddLarge(a);
    p->AddSmall(actNoteMoveUp, QStringLiteral("Up"));
    p->AddSmall(actNoteMoveDown, QStringLiteral("Down"));
    p = r->AddPane(tab, QStringLiteral("Search"));
    p->AddSmall(actSearchSearch, QStringLiteral("Fields"));
    p->AddSmall(actSearchMetaData, QStringLiteral("Meta Data"));
    p->AddSmall(actSearchKeywords, QStringLiteral("Keywords"));
    p = r->AddPane(tab, QStringLiteral("Tools"));
    p->AddLarge(actToolsTagEditor);
    p->AddLarge(actToolsViewBlackBox, QStringLiteral("View Blackbox"));
    p = r->AddPane(tab, QStringLiteral("View"));
    p->AddLarge(actViewNote, QStringLiteral("Note Form"));
    p->AddSmall(actViewAssociatedFile, QStringLiteral("Associated File"));
    p->AddSmall(actViewURL, QStringLiteral("Associated URL"));
    p->AddSmall(actViewTagSelector, QStringLiteral("Tag Selector"));
    p = r->AddPane(tab, QStringLiteral("Help"));
    p->AddLarge(actHelpContents);
    p->AddLarge(actHelpAbout);

    tab = r->AddTab(QStringLiteral("File"));
    p = r->AddPane(tab, QStringLiteral("File"));
    p->AddLarge(actFileNew);
    p->AddSeparator();
    p->AddLarge(actFileOpen);
    p->AddSeparator();
    p->AddLarge(actFileSave);
    p->AddLarge(actFileSaveAs);
    p->AddSeparator();
    p->AddLarge(actFileProperties);
    p = r->AddPane(tab, QStringLiteral("Export"));
    p->AddLarge(actFileExportToLinksList, QStringLiteral("URL List"));
    p->AddLarge(actFileExportToNoteCards, QStringLiteral("Note Cards"));
    p->AddLarge(actFileExportToSummary, QStringLiteral("Summary"));
    p->AddLarge(actFileExportToUDF, QStringLiteral("UDF File"));

    tab = r->AddTab(QStringLiteral("Content"));
    p = r->AddPane(tab, QStringLiteral("Content"));
    p->AddLarge(actNoteAdd);
    p->AddLarge(actNoteAddFromClipboard);
    p->AddSeparator();
    p->AddLarge(actNoteCopyToClipboard, QStringLiteral("Copy"));
    p->AddLarge(actNoteEdit);
    p->AddLarge(actNoteDelete);
    p = r->AddPane(tab, QStringLiteral("Move"));
    p->AddLarge(actNoteMoveUp, QStringLiteral("Move - Up"));
    p->AddLarge(actNoteMoveDown, QStringLiteral("Move - Down"));

    tab = r->AddTab(QStringLiteral("Selection/Search"));
    p = r->AddPane(tab, QStringLiteral("Selection"));
    p->AddLarge(actSelectAll, QStringLiteral("All"));
    p->AddLarge(actSelectNone, QStringLiteral("None"));
    p->AddSeparator();
    p->AddLarge(actSelectInvert, QStringLiteral("Invert"));
    p->AddSeparator();
    p->AddLarge(actSelectBySearch, QStringLiteral("By Search (Title)"));
    p = r->AddPane(tab, QStringLiteral("Search"));
    p->AddLarge(actSearchKeywords, QStringLiteral("Keywords"));
    p->AddLarge(actSearchMetaData, QStringLiteral("Meta Data"));
    p->AddLarge(actSearchSearch, QStringLiteral("Title/Content"));

    tab = r->AddTab(QStringLiteral("View"));
    // A pane with a single button is filled straight from the call that makes it, and p is left
    // pointing at the pane before.
    r->AddPane(tab, QStringLiteral("Options"))
        ->AddLarge(actViewTagSelector, QStringLiteral("Tag Selector"));
    r->AddPane(tab, QStringLiteral("View"))->AddLarge(actViewNote, QStringLiteral("Note Form"));
    p = r->AddPane(tab, QStringLiteral("Associated"));
    p->AddLarge(actViewAssociatedFile, QStringLiteral("File"));
    p->AddLarge(actViewURL, QStringLiteral("URL"));

    tab = r->AddTab(QStringLiteral("Tools"));
    p = r->AddPane(tab, QStringLiteral("Tools"));
    p->AddLarge(actToolsViewBlackBox, QStringLiteral("Blackbox"));
    p->AddLarge(actToolsTagEditor, QStringLiteral("Tag Editor"));
    p->AddLarge(actToolsRestore, QStringLiteral("Restore"));
    // Comes last, when all tabs exist, and brings General, the first one added, to the front.
    r->SetCurrentTab(0);
}

void TfrmViewer::BuildQuickBar() {
    // Each inner list is one group of buttons. A null inside a group adds a further separator,
    // here between Delete and Copy, so these seven groups give 19 buttons and 7 separators: six
    // between groups and one within.
    const QList<QAction*> groups[] = {
        {actApplicationClose, actApplicationSettings},
        {actFileNew, actFileOpen, actFileSave},
        {actNoteAdd, actNoteEdit, actNoteDelete, nullptr, actNoteCopyToClipboard},
        {actNoteMoveUp, actNoteMoveDown},
        {actViewNote, actViewURL, actViewAssociatedFile},
        {actSearchSearch, actSearchMetaData, actSearchKeywords},
        {actHelpContents, actHelpAbout},
    };
    bool first = true;
    for (const QList<QAction*>& group : groups) {
        // The separator goes before each group but the first, so the bar neither begins nor ends
        // with one.
        if (!first)
            tbQuick->addSeparator();
        first = false;
        for (QAction* a : group)
            if (a)
                tbQuick->addAction(a);
            else
                tbQuick->addSeparator();
    }
    // With icons alone the caption is not drawn on the button; Qt shows it as the tooltip, since
    // no action here is given a tooltip of its own.
    tbQuick->setToolButtonStyle(Qt::ToolButtonIconOnly);
}
