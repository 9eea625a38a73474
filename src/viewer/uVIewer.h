#pragma once

// The viewer: the window in which the user sees the whole open document, with the note list,
// the tag pane, the ribbon, menus and status line. Its rows are the document's order in
// memory; SaveDocument writes them back as the Content list.

#include "dialogs/uAsk.h"
#include "document/NoteRows.h"
#include "export/ExportLines.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QRect>

class TBigIniFile;

class QAction;
class QItemSelection;
class QMenu;
class QSplitter;
class QTableView;
class QTimer;
class QToolBar;
class QTreeWidget;
class IJotwellHost;
class TNoteListModel;
class TRibbonBar;

class TfrmViewer : public QMainWindow {
    Q_OBJECT
public:
    // host: the application the viewer works for; owner: the window that owns the viewer.
    TfrmViewer(IJotwellHost* host, QWidget* owner);

    void LoadDocument();
    // A captured note was stored: the list, its order, the tag pane and the status text
    // become what LoadDocument would show. When the list stands in the document's order and
    // the note is the one added at its end (or a listed one), only that row is read.
    void NoteStored(const QString& id);
    // The document was read again from its file (another program changed it): the list and
    // the tag pane show what it holds now, the notes selected before stay selected, and the
    // window stays where it is.
    void ReloadDocument();
    // User: a save the user asked for (or a command's). Automatic: the timer's and closing
    // the window's, which write only a document of ours and only when something differs.
    // True when the document was written.
    enum class TSaveKind { User, Automatic };
    bool SaveDocument(TSaveKind kind = TSaveKind::User);
    // The tag pane from the rows' tags, in the order they first occur (by name when the user
    // ticked SortTagPane).
    void RefreshTagList();
    // The same, left alone when the pane shows the rows' tags already, in that order.
    void RefreshTagListIfChanged();
    // Whether the list's order is not the document's "Content" list (a move or a sort that
    // was not saved yet).
    bool RowOrderDiffers();
    // A note changed elsewhere (in its note form): its row shows it as stored.
    void NoteChanged(const QString& id);

    // The selected rows, first to last; the selected note is the first of them.
    QList<int> SelectedRows() const;
    // Replaces the selection in one change: the rows as ranges.
    void SelectRows(const QList<int>& rows);
    // The ids of the selected notes, and the rows of the listed notes with these ids.
    QStringList SelectedIds() const;
    QList<int> RowsOfIds(const QStringList& ids) const;
    // Header-click sorting: the same column again reverses, another sorts ascending.
    void SortByColumn(int column);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // Without a notification area the viewer is the way back into the program: closing it
    // minimises it instead of hiding it.
    void SetKeepReachable(bool keep) { m_keepReachable = keep; }
    int TagPaneWidth() const { return m_tagWidth; }

    // Where the window's inside stands when it is not maximised, and whether it is
    // maximised: what the document keeps of it.
    QRect NormalPlace() const { return m_normal; }
    void WritePlacement(TBigIniFile& document) const;

    QString StatusText() const;
    void SetStatusText(const QString& text);

    TRibbonBar* spkViewer;
    QToolBar* tbQuick;
    QTreeWidget* lvTags;
    QSplitter* spltTags;
    QTableView* lvNotes;
    TNoteListModel* Notes;
    QMenu* popMenu;
    QMenu* popContext;
    QTimer* tmrAutoSave;

    QAction* actApplicationClose;
    QAction* actApplicationSettings;
    QAction* actFileNew;
    QAction* actFileOpen;
    QAction* actFileSave;
    QAction* actFileSaveAs;
    QAction* actFileMergeConflictCopies;
    QAction* actFileProperties;
    QAction* actFileExport;
    QAction* actFileExportToNoteCards;
    QAction* actFileExportToSummary;
    QAction* actFileExportToLinksList;
    QAction* actFileExportToUDF;
    QAction* actNoteAdd;
    QAction* actNoteAddFromClipboard;
    QAction* actNoteEdit;
    QAction* actNoteDelete;
    QAction* actNoteCopyToClipboard;
    QAction* actNoteMoveUp;
    QAction* actNoteMoveDown;
    QAction* actSelectAll;
    QAction* actSelectNone;
    QAction* actSelectInvert;
    QAction* actSelectBySearch;
    QAction* actSearchSearch;
    QAction* actSearchMetaData;
    QAction* actSearchKeywords;
    QAction* actViewNote;
    QAction* actViewURL;
    QAction* actViewAssociatedFile;
    QAction* actViewTagSelector;
    QAction* actToolsTagEditor;
    QAction* actToolsViewBlackBox;
    QAction* actToolsRestore;
    QAction* actHelpContents;
    QAction* actHelpAbout;

    void actViewTagSelectorExecute();
    void actFileSaveExecute();
    void actFileSaveAsExecute();
    void lvTagsClick();

    // Commands on the notes of the list (uVIewerCommands.cpp).
    void actNoteEditExecute();
    void actNoteDeleteExecute();
    void actNoteMoveUpExecute();
    void actNoteMoveDownExecute();
    void actNoteCopyToClipboardExecute();
    void actViewNoteExecute();
    void actViewAssociatedFileExecute();
    void actViewURLExecute();
    void actSelectInvertExecute();
    void actToolsViewBlackBoxExecute();

    // Searches (uVIewerSearch.cpp): each selects the notes it finds.
    void actSearchSearchExecute();
    void actSearchMetaDataExecute();
    void actSearchKeywordsExecute();
    void actSelectBySearchExecute();

    // Exports (uVIewerExport.cpp) of the selected notes, or of every note when none is.
    void actFileExportToNoteCardsExecute();
    void actFileExportToSummaryExecute();
    void actFileExportToLinksListExecute();
    // The document properties dialog (uVIewerProperties.cpp): on OK the properties, notes
    // and options go to the document at once.
    void actFilePropertiesExecute();
    // The update-definition export (uVIewerUDF.cpp): the dialog filled from the document's
    // export settings and the selected notes; on OK the settings go back to the document.
    void actFileExportToUDFExecute();
    // The file the export dialog offers: the one chosen last.
    QString LastExportFile() const { return m_lastExportFile; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTagTexts m_shownTagTexts;      // what the tag pane was last filled from
    bool m_shownTagsSorted = false; // and whether it was sorted by name
    // The rows' distinct tag texts and the tags they are made of, each with its count, in the
    // order they first occur: counted again only when what the rows hold changed (a reorder
    // does not change them).
    struct TRowTags {
        TTagTexts Texts;
        QList<TTagCount> Tags;
    };
    const TRowTags& RowTags();
    TRowTags m_rowTags;
    quint64 m_rowTagsOf = ~quint64(0); // the rows' ContentChanges they were counted at
    void BuildActions();
    void BuildMenus();
    void BuildRibbon();
    void BuildQuickBar();
    void ConnectCommands();
    void ConnectSearches();
    void ConnectExports();
    void ExportNotes(TExportKind kind);
    // The button Enter presses on a question that deletes or overwrites something.
    TAskDefault DestroyDefault() const;
    void StoreSearchSettings();
    void MoveSelectedNote(int step);
    QString SelectedId() const;
    bool StateDiffers();
    void SetTagPaneVisible(bool visible);
    void ApplyTagWidth();
    QString FileName() const;

    IJotwellHost* m_host;
    // The revision of the document content the rows were read from, while they stand as read
    // (in list order, none changed); 0 once anything changed them.
    quint64 m_rowsRevision = 0;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_keepReachable = false;
    int m_tagWidth = 194;
    void NoteNormalPlace();
    QRect m_normal;
    QRect m_previousNormal;
    QString m_lastExportFile;
    // Keys that more than one command shows, and the command each reaches.
    QList<QPair<QKeySequence, QAction*>> m_sharedKeys;
};
