// The viewer and the document: loading, saving, the tag pane and sorting; which rows are
// selected is the note list's selection model's (NoteListModel.h).

#include "viewer/uVIewer.h"

#include "dialogs/uErrors.h"
#include "document/Capture.h"
#include "document/JotwellHost.h"
#include "document/NoteRecord.h"
#include "document/RegionalFormats.h"
#include "platform/Look.h"
#include "storage/NameSet.h"
#include "storage/uHelpers.h"
#include "viewer/NoteListModel.h"

#include <QAction>

#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelection>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <limits>

namespace {
const QString kOptions = QStringLiteral("Options");
QString columnKey(int i) {
    return QStringLiteral("Column") + QString::number(i);
}
} // namespace

namespace {
// The master tag list lives in the settings file; a settings file that cannot be written is
// reported and the viewer goes on.
void harvestRows(IJotwellHost* host, const QList<TTagCount>& counted) {
    try {
        // The master list takes each distinct tag once, in the order the notes first have it:
        // repeating one changes nothing.
        QStringList tags;
        tags.reserve(counted.size());
        for (const TTagCount& tag : counted)
            tags << tag.Tag;
        HarvestTagTexts(tags,
                        host->Document().ReadString(QStringLiteral("Properties"),
                                                    QStringLiteral("Tags"), QString()),
                        host->SettingsFile());
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
    }
}
} // namespace

QString TfrmViewer::FileName() const {
    return QFileInfo(m_host->DocumentPath()).fileName();
}

QString TfrmViewer::StatusText() const {
    return statusBar()->currentMessage();
}

void TfrmViewer::SetStatusText(const QString& text) {
    statusBar()->showMessage(text);
}

void TfrmViewer::LoadDocument() {
    TBigIniFile& doc = m_host->Document();
    // The column widths the document keeps, then the rows in Content order, unsorted.
    for (int i = 0; i < TNoteListModel::ColumnCount; ++i)
        lvNotes->setColumnWidth(i, doc.ReadInteger(kOptions, columnKey(i), 150));
    // Rows read from this very content and left as read are not read again (start-up reads
    // them into the hidden viewer, and the first show finds them current); the view starts
    // afresh either way: no selection, at the top.
    const quint64 revision = doc.Revision();
    if (revision != m_rowsRevision) {
        Notes->SetRows(ReadNoteRows(doc));
    } else {
        lvNotes->reset();
        lvNotes->scrollToTop();
    }
    m_rowsRevision = revision;
    m_sortColumn = 0;
    m_sortOrder = Qt::AscendingOrder;
    lvNotes->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // The tag pane's visibility and width and the window's place, as the document keeps them.
    SetTagPaneVisible(doc.ReadBool(kOptions, QStringLiteral("TagViewer"), !lvTags->isHidden()));
    const int tagWidth = doc.ReadInteger(kOptions, QStringLiteral("TagViewWidth"), m_tagWidth);
    m_tagWidth = tagWidth;
    const int top = doc.ReadInteger(kOptions, QStringLiteral("ViewerTop"), geometry().y());
    const int left = doc.ReadInteger(kOptions, QStringLiteral("ViewerLeft"), geometry().x());
    const int width = doc.ReadInteger(kOptions, QStringLiteral("ViewerWidth"), this->width());
    const int height = doc.ReadInteger(kOptions, QStringLiteral("ViewerHeight"), this->height());
    // Placed while not maximised, so that the place is the normal one; then maximised again
    // when the document says so.
    const bool maximized = doc.ReadBool(kOptions, QStringLiteral("ViewerMaximized"), isMaximized());
    if (isMaximized())
        setWindowState(windowState() & ~Qt::WindowMaximized);
    setGeometry(left, top, width, height); // the inside: the same whatever frame it gets
    m_normal = m_previousNormal = QRect(QPoint(left, top), QSize(width, height));
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    ApplyTagWidth();
    // The tags of every note go into the master tag list and the tag pane; the caption and
    // the status line name the document, and a black-box copy records it as loaded.
    harvestRows(m_host, RowTags().Tags); // the rows hold every listed note's tags
    actViewTagSelector->setChecked(!lvTags->isHidden());
    RefreshTagList();
    setWindowTitle(FileName() + QStringLiteral(" - Jotwell"));
    SetStatusText(FileName() + QStringLiteral(" - Jotwell - Loaded @ ") + NowText());
    m_host->CopyToBlackBox();
}

void TfrmViewer::NoteStored(const QString& id) {
    TBigIniFile& doc = m_host->Document();
    // The list's ids as stored: compared by their bytes, and as text only where the bytes are
    // not UTF-8 (they read with replacement characters) or the id is not valid text.
    const std::vector<QByteArrayView> ids = doc.ReadListBytes(QStringLiteral("Content"));
    const QByteArray idBytes = id.toUtf8();
    const bool plainId = QStringView(id).isValidUtf16();
    const auto isId = [&](QByteArrayView stored) {
        if (plainId && (stored == idBytes || stored.isValidUtf8()))
            return stored == idBytes;
        return IniText(stored) == id;
    };
    const std::vector<TNoteRow>& rows = Notes->Rows();
    const qsizetype listed = qsizetype(rows.size());
    const qsizetype count = qsizetype(ids.size());
    const bool added = listed + 1 == count && isId(ids.back());
    const auto at = std::find_if(ids.begin(), ids.end(), isId);
    const bool changed = listed == count && at != ids.end();
    bool inOrder = added || changed;
    for (qsizetype i = 0; inOrder && i < listed; ++i) {
        const QByteArrayView shown = rows[size_t(i)].CellBytes(cellId);
        inOrder = shown == ids[size_t(i)] || IniText(shown) == IniText(ids[size_t(i)]);
    }
    if (!inOrder) {
        LoadDocument();
        return;
    }
    if (added)
        Notes->AppendRow(ReadNoteRow(doc, id));
    else
        Notes->UpdateRow(int(at - ids.begin()), ReadNoteRow(doc, id));
    m_sortColumn = 0;
    m_sortOrder = Qt::AscendingOrder;
    lvNotes->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    harvestRows(m_host, RowTags().Tags);
    RefreshTagList();
    setWindowTitle(FileName() + QStringLiteral(" - Jotwell"));
    SetStatusText(FileName() + QStringLiteral(" - Jotwell - Loaded @ ") + NowText());
    m_host->CopyToBlackBox();
}

void TfrmViewer::ReloadDocument() {
    const QStringList selected = SelectedIds();
    Notes->SetRows(ReadNoteRows(m_host->Document()));
    m_sortColumn = 0;
    m_sortOrder = Qt::AscendingOrder;
    lvNotes->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    SelectRows(RowsOfIds(selected));
    harvestRows(m_host, RowTags().Tags);
    RefreshTagList();
    SetStatusText(FileName() + QStringLiteral(" - Jotwell - Reloaded @ ") + NowText());
}

bool TfrmViewer::SaveDocument(TSaveKind kind) {
    if (kind == TSaveKind::Automatic && m_host->DocumentIsForeign())
        return false;
    if (kind == TSaveKind::Automatic && !StateDiffers()) {
        // Nothing to write; the black box still follows the file (a note stored elsewhere).
        m_host->CopyToBlackBox();
        return false;
    }
    // A timer never asks: a file another program changed is read in first (the main form
    // follows it), and this window's state is written at the next turn.
    if (kind == TSaveKind::Automatic && m_host->Document().DiskChange() != TDiskChange::None)
        return false;
    if (!m_host->ConfirmDocumentWrite())
        return false;
    TBigIniFile& doc = m_host->Document();
    for (int i = 0; i < TNoteListModel::ColumnCount; ++i)
        doc.WriteInteger(kOptions, columnKey(i), lvNotes->columnWidth(i));
    // The ids as the rows hold them: the bytes they were read with.
    std::vector<QByteArrayView> ids;
    ids.reserve(size_t(Notes->rowCount()));
    for (const TNoteRow& row : Notes->Rows())
        ids.push_back(row.CellBytes(cellId));
    WriteDocumentOptions(doc, m_host->DocumentOptions());
    doc.WriteListBytes(QStringLiteral("Content"), ids);
    doc.WriteBool(kOptions, QStringLiteral("TagViewer"), !lvTags->isHidden());
    doc.WriteInteger(kOptions, QStringLiteral("TagViewWidth"), m_tagWidth);
    WritePlacement(doc);
    doc.UpdateFile();
    RefreshTagListIfChanged();
    harvestRows(m_host, RowTags().Tags);
    setWindowTitle(FileName() + QStringLiteral(" - Jotwell"));
    SetStatusText(FileName() + QStringLiteral(" - Jotwell - Saved @ ") + NowText());
    m_host->CopyToBlackBox();
    return true;
}

bool TfrmViewer::RowOrderDiffers() {
    const std::vector<QByteArrayView> ids =
        m_host->Document().ReadListBytes(QStringLiteral("Content"));
    if (qsizetype(ids.size()) != Notes->rowCount())
        return true;
    for (int row = 0; row < Notes->rowCount(); ++row)
        if (ids[size_t(row)] != Notes->Row(row).CellBytes(cellId) &&
            IniText(ids[size_t(row)]) != Notes->Row(row).Cell(cellId))
            return true;
    return false;
}

// Whether the viewer holds anything the document would read back differently: an automatic
// save that would change no value writes nothing.
bool TfrmViewer::StateDiffers() {
    TBigIniFile& doc = m_host->Document();
    const rOptions stored = ReadDocumentOptions(doc);
    const rOptions& held = m_host->DocumentOptions();
    if (stored.DefaultForeColor != held.DefaultForeColor ||
        stored.DefaultBackColor != held.DefaultBackColor || stored.FontName != held.FontName ||
        stored.DoNotifier != held.DoNotifier || stored.DoBackup != held.DoBackup)
        return true;
    // Every key the viewer writes. A missing column reads as 150, as the list takes it.
    for (int i = 0; i < TNoteListModel::ColumnCount; ++i)
        if (doc.ReadInteger(kOptions, columnKey(i), 150) != lvNotes->columnWidth(i))
            return true;
    // The window's keys read as the window's current state when they are missing, so a
    // missing key is a difference here: the next run would not see this state.
    constexpr qint32 missing = std::numeric_limits<qint32>::min();
    const auto differs = [&](const QString& key, qint32 value) {
        return doc.ReadInteger(kOptions, key, missing) != value;
    };
    if (differs(QStringLiteral("TagViewer"), lvTags->isHidden() ? 0 : 1) ||
        differs(QStringLiteral("TagViewWidth"), m_tagWidth) ||
        differs(QStringLiteral("ViewerTop"), m_normal.y()) ||
        differs(QStringLiteral("ViewerLeft"), m_normal.x()) ||
        differs(QStringLiteral("ViewerWidth"), m_normal.width()) ||
        differs(QStringLiteral("ViewerHeight"), m_normal.height()) ||
        doc.ReadBool(kOptions, QStringLiteral("ViewerMaximized"), false) != isMaximized())
        return true;
    return RowOrderDiffers();
}

void TfrmViewer::RefreshTagList() {
    const TRowTags& rowTags = RowTags();
    m_shownTagTexts = rowTags.Texts;
    m_shownTagsSorted = m_host->ApplicationOptions().Conveniences.SortTagPane;
    lvTags->clear();
    const QIcon tagIcon = ThemeIcon(QStringLiteral("tag"), QStringLiteral("#"));
    // The tags stand in the order they first occur in the notes; sorted by name, a tag keeps
    // its place when notes change.
    QList<TTagCount> tags = rowTags.Tags;
    if (m_shownTagsSorted)
        std::stable_sort(tags.begin(), tags.end(), [](const TTagCount& a, const TTagCount& b) {
            return QString::compare(a.Tag, b.Tag, Qt::CaseInsensitive) < 0;
        });
    QList<QTreeWidgetItem*> items;
    for (const TTagCount& tag : tags) {
        // A tag shows its start only; the whole tag is what a click selects by.
        auto* item = new QTreeWidgetItem({ShownText(tag.Tag), QString::number(tag.Count)});
        item->setData(0, Qt::UserRole, tag.Tag);
        item->setIcon(0, tagIcon);
        items << item;
    }
    lvTags->addTopLevelItems(items);
}

const TfrmViewer::TRowTags& TfrmViewer::RowTags() {
    if (m_rowTagsOf != Notes->ContentChanges()) {
        m_rowTags.Texts = DistinctTagTexts(Notes->Rows());
        m_rowTags.Tags = CountTagTexts(m_rowTags.Texts);
        m_rowTagsOf = Notes->ContentChanges();
    }
    return m_rowTags;
}

void TfrmViewer::RefreshTagListIfChanged() {
    if (RowTags().Texts != m_shownTagTexts ||
        m_host->ApplicationOptions().Conveniences.SortTagPane != m_shownTagsSorted)
        RefreshTagList();
}

void TfrmViewer::lvTagsClick() {
    const QList<QTreeWidgetItem*> selected = lvTags->selectedItems();
    if (selected.isEmpty())
        return;
    const QString tag = UpperAscii(selected.first()->data(0, Qt::UserRole).toString());
    SelectRows(RowsWhereInParts(Notes->Rows(), [&] {
        // By the Tags cell's bytes: notes share a few texts.
        return [&, matches = QHash<QByteArrayView, bool>()](const TNoteRow& row) mutable {
            const QByteArrayView bytes = row.CellBytes(cellTags);
            if (bytes.isEmpty() && !tag.isEmpty())
                return false;
            auto it = matches.find(bytes);
            if (it == matches.end())
                it = matches.insert(bytes, UpperAscii(row.Cell(cellTags)).contains(tag));
            return *it;
        };
    }));
    lvNotes->setFocus();
}

QList<int> TfrmViewer::SelectedRows() const {
    return static_cast<const TNoteSelectionModel*>(lvNotes->selectionModel())->SelectedRows();
}

QStringList TfrmViewer::SelectedIds() const {
    QStringList ids;
    for (int row : SelectedRows())
        ids << Notes->Row(row).Cell(cellId);
    return ids;
}

QList<int> TfrmViewer::RowsOfIds(const QStringList& ids) const {
    return Notes->RowsOfIds(ids);
}

void TfrmViewer::SelectRows(const QList<int>& rows) {
    static_cast<TNoteSelectionModel*>(lvNotes->selectionModel())->SelectRows(rows);
}

void TfrmViewer::SortByColumn(int column) {
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        m_sortOrder = Qt::AscendingOrder;
    m_sortColumn = column;
    Notes->SortRows(column, m_sortOrder);
    lvNotes->horizontalHeader()->setSortIndicator(column, m_sortOrder);
}

// The splitter only takes sizes that add up to its own width, which it has once laid out.
void TfrmViewer::ApplyTagWidth() {
    const int total = std::max(spltTags->width(), width());
    spltTags->setSizes({m_tagWidth, std::max(1, total - m_tagWidth - spltTags->handleWidth())});
}

void TfrmViewer::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        const int keep = m_tagWidth;
        ApplyTagWidth();
        m_tagWidth = keep;
    });
}

void TfrmViewer::SetTagPaneVisible(bool visible) {
    lvTags->setVisible(visible);
    spltTags->handle(1)->setVisible(visible);
}

void TfrmViewer::actViewTagSelectorExecute() {
    SetTagPaneVisible(lvTags->isHidden());
    actViewTagSelector->setChecked(!lvTags->isHidden());
    TBigIniFile& doc = m_host->Document();
    doc.WriteBool(kOptions, QStringLiteral("TagViewer"), !lvTags->isHidden());
    doc.WriteInteger(kOptions, QStringLiteral("TagViewWidth"), m_tagWidth);
}

// Says what happened: a save stopped at a question (a file that is no document, a change
// on disk) or by a failure is no "File Saved".
void TfrmViewer::actFileSaveExecute() {
    bool saved = false;
    try {
        saved = SaveDocument();
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
    }
    if (!saved) {
        SetStatusText(QStringLiteral("File Not Saved @ ") + NowText());
        return;
    }
    m_host->ShowNotice(QStringLiteral("File Saved @ ") + NowText());
    SetStatusText(QStringLiteral("File Saved @ ") + NowText());
}

void TfrmViewer::actFileSaveAsExecute() {
    m_host->SaveDocumentAsCommand();
}

void TfrmViewer::closeEvent(QCloseEvent* event) {
    SaveDocument(TSaveKind::Automatic);
    if (m_keepReachable) {
        event->ignore();
        showMinimized();
        return;
    }
    event->ignore();
    hide();
}

void TfrmViewer::WritePlacement(TBigIniFile& doc) const {
    doc.WriteInteger(kOptions, QStringLiteral("ViewerTop"), m_normal.y());
    doc.WriteInteger(kOptions, QStringLiteral("ViewerLeft"), m_normal.x());
    doc.WriteInteger(kOptions, QStringLiteral("ViewerWidth"), m_normal.width());
    doc.WriteInteger(kOptions, QStringLiteral("ViewerHeight"), m_normal.height());
    // Only a document that had it maximised once carries the key.
    if (isMaximized() || doc.ReadBool(kOptions, QStringLiteral("ViewerMaximized"), false))
        doc.WriteBool(kOptions, QStringLiteral("ViewerMaximized"), isMaximized());
}

// The place the window has when it is neither maximised nor minimised. The window manager
// may tell the maximised size a moment before it tells the maximised state: the place before
// that comes back then.
void TfrmViewer::NoteNormalPlace() {
    if (!isVisible() ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    const QRect now = geometry();
    if (now != m_normal) {
        m_previousNormal = m_normal;
        m_normal = now;
    }
}

void TfrmViewer::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    NoteNormalPlace();
}

void TfrmViewer::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    NoteNormalPlace();
}

void TfrmViewer::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMaximized() && m_normal.size() == size())
        m_normal = m_previousNormal;
}

// Only the viewer's own steps write its status line: the status tips of menu items and
// buttons under the mouse would wipe it.
bool TfrmViewer::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}
