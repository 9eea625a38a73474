#pragma once

// The update-definition export dialog: the target file, the executable and its version, the
// two addresses, the release time, the header text and the ordered list of notes whose
// titles and bodies become the release notes. It writes the file when asked and stays open;
// its settings go back to the document only when it is closed with OK.

#include "dialogs/uAsk.h"

#include <QDialog>
#include <QIcon>

class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QToolBar;
class QToolButton;
class TBigIniFile;
class TFileNameEdit;

class TfrmDLGExportUDF : public QDialog {
    Q_OBJECT
public:
    // document: the open document, from which the notes' titles and bodies are read;
    // noteIcon: the picture every row of the list shows.
    TfrmDLGExportUDF(QWidget* owner, TBigIniFile& document, const QIcon& noteIcon);

    TFileNameEdit* feUDFFilename;
    TFileNameEdit* feEXEFilename;
    QLineEdit* txtVersion;
    QToolButton* btnGetVersionInfo;
    QLineEdit* txtDownloadURL;
    QToolButton* btnDownloadURLTest;
    QLineEdit* txtInfoURL;
    QToolButton* btnDownloadURLTest1;
    QLineEdit* txtTimeStamp;
    QToolButton* btnDownloadURLTest2;
    QPlainTextEdit* memHeader;
    QToolBar* tbUDFExport;
    QToolButton* btnExportToUDF;
    QToolButton* btnAdd;
    QToolButton* btnDelete;
    QToolButton* btnMoveUp;
    QToolButton* btnMoveDown;
    QToolButton* btnImport;
    QToolButton* btnClearNotes;
    QToolButton* btnCopyEntries;
    QTableWidget* lvUDF;
    QDialogButtonBox* ButtonPanel1;
    // The button Enter presses on the questions before entries are deleted or a file or
    // the properties are overwritten.
    TAskDefault DestroyDefault = TAskDefault::Yes;

    void btnExportToUDFClick();
    void btnImportClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnClearNotesClick();
    void btnMoveUpClick();
    void btnMoveDownClick();
    void btnCopyEntriesClick();
    void btnGetVersionInfoClick();
    void feEXEFilenameAcceptFileName(QString& name);
    void btnDownloadURLTestClick();
    void btnDownloadURLTest1Click();
    void btnDownloadURLTest2Click();

    // The list of notes to export: a row with this caption for the note with this id, at the
    // end; the ids in list order.
    void AddExportRow(const QString& caption, const QString& id);
    QStringList ExportIds() const;
    // The header text with its tabs replaced by four blanks (the memo shows the result), as
    // lines.
    QStringList ExpandedHeaderLines();

private:
    void MoveSelectedRow(int step);
    void SortByColumn(int column);
    // The target file: relative names are taken in the document's folder.
    QString TargetFile() const;

    TBigIniFile& m_document;
    QIcon m_noteIcon;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
