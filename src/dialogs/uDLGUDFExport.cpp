#include "dialogs/uDLGUDFExport.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uDLFAddToUDF.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/ExeVersion.h"
#include "document/RegionalFormats.h"
#include "document/UpdateDefinition.h"
#include "platform/DesktopOpen.h"
#include "platform/DialogPages.h"
#include "platform/FileDialogs.h"
#include "platform/FileNameEdit.h"
#include "platform/Look.h"
#include "storage/Errors.h"
#include "storage/uBigIni.h"
#include "storage/uHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QShortcut>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("UDF Export");

QLineEdit* hintedEdit(const char* name, const QString& hint, QWidget* parent) {
    QLineEdit* e = DialogLineEdit(name, hint, parent);
    e->setPlaceholderText(hint);
    return e;
}

} // namespace

TfrmDLGExportUDF::TfrmDLGExportUDF(QWidget* owner, TBigIniFile& document, const QIcon& noteIcon)
    : QDialog(owner), m_document(document), m_noteIcon(noteIcon) {
    setObjectName(QStringLiteral("frmDLGExportUDF"));
    setWindowTitle(kTitle);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QVBoxLayout;
    layout->addLayout(fields);

    feUDFFilename = new TFileNameEdit(this);
    feUDFFilename->setObjectName(QStringLiteral("feUDFFilename"));
    feUDFFilename->Mode = TFileNameEdit::TMode::Save;
    feUDFFilename->DialogTitle = QStringLiteral("Browse For Corvane UDF Filename");
    feUDFFilename->Filter = QStringLiteral("Corvane UDF Files (*.corvaneUDF)");
    feUDFFilename->DefaultSuffix = QStringLiteral("corvaneUDF");
    feUDFFilename->ConfirmCreate = true;
    feUDFFilename->BrowseButton->setIcon(
        ThemeIcon(QStringLiteral("document-save-as"), QStringLiteral("\u2026")));
    feUDFFilename->Edit->setPlaceholderText(
        QStringLiteral("Enter the UDF Output Filename Here (Button for Browse)"));
    DialogRow(fields, DialogFieldLabel(QStringLiteral("UDF Filename : "), this), feUDFFilename);

    feEXEFilename = new TFileNameEdit(this);
    feEXEFilename->setObjectName(QStringLiteral("feEXEFilename"));
    feEXEFilename->DialogTitle = QStringLiteral("Browse for EXE File");
    // Programs on this system carry no extension; the Windows ones do.
    feEXEFilename->Filter = QStringLiteral("Application Files (*.exe);;All Files (*)");
    feEXEFilename->Edit->setPlaceholderText(
        QStringLiteral("Enter the EXE Filename Here (Button for Browse)"));
    feEXEFilename->OnAcceptFileName = [this](QString& name) {
        feEXEFilenameAcceptFileName(name);
    };
    DialogRow(fields, DialogFieldLabel(QStringLiteral("Application EXE Filename : "), this),
              feEXEFilename);

    txtVersion = hintedEdit(
        "txtVersion",
        QStringLiteral("Enter Dotted Version Information, or use button to read from EXE"), this);
    btnGetVersionInfo = DialogSmallButton(
        "btnGetVersionInfo", ThemeIcon(QStringLiteral("view-refresh"), QStringLiteral("V")),
        QStringLiteral("Read the version from the EXE file"), this);
    DialogRow(fields, DialogFieldLabel(QStringLiteral("Version Information : "), this),
              DialogEditWithButton(txtVersion, btnGetVersionInfo, this));

    const QIcon web = ThemeIcon(QStringLiteral("internet-web-browser"), QStringLiteral("\u21D7"));
    txtDownloadURL = hintedEdit(
        "txtDownloadURL", QStringLiteral("The Direct Download URL for the UDF Subject"), this);
    btnDownloadURLTest = DialogSmallButton("btnDownloadURLTest", web,
                                           QStringLiteral("Open the download address"), this);
    DialogRow(fields, DialogFieldLabel(QStringLiteral("Direct Download URL : "), this),
              DialogEditWithButton(txtDownloadURL, btnDownloadURLTest, this));

    txtInfoURL = hintedEdit("txtInfoURL", QStringLiteral("The Info URL for the UDF Subject"), this);
    btnDownloadURLTest1 = DialogSmallButton("btnDownloadURLTest1", web,
                                            QStringLiteral("Open the information address"), this);
    DialogRow(fields, DialogFieldLabel(QStringLiteral("Information URL : "), this),
              DialogEditWithButton(txtInfoURL, btnDownloadURLTest1, this));

    txtTimeStamp = DialogLineEdit("txtTimeStamp", QString(), this);
    txtTimeStamp->setReadOnly(true);
    txtTimeStamp->setEnabled(false);
    btnDownloadURLTest2 = DialogSmallButton(
        "btnDownloadURLTest2", ThemeIcon(QStringLiteral("appointment-new"), QStringLiteral("T")),
        QStringLiteral("Renew the time stamp"), this);
    DialogRow(fields, DialogFieldLabel(QStringLiteral("Release Time Stamp : "), this),
              DialogEditWithButton(txtTimeStamp, btnDownloadURLTest2, this));

    memHeader = new QPlainTextEdit(this);
    memHeader->setObjectName(QStringLiteral("memHeader"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    memHeader->setFont(courier);
    memHeader->setLineWrapMode(QPlainTextEdit::NoWrap);
    memHeader->setTabChangesFocus(false);
    memHeader->setFixedHeight(memHeader->fontMetrics().lineSpacing() * 6 + 12);
    DialogTallRow(fields, DialogFieldLabel(QStringLiteral("Header : "), this), memHeader);
    AlignDialogLabels(this);

    tbUDFExport = new QToolBar(this);
    tbUDFExport->setObjectName(QStringLiteral("tbUDFExport"));
    const auto tool = [this](const char* name, const char* icon, const char* glyph,
                             const QString& hint, void (TfrmDLGExportUDF::*handler)()) {
        QToolButton* b = AddToolButton(tbUDFExport, name, ThemeIcon(icon, glyph), hint);
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    btnExportToUDF =
        tool("btnExportToUDF", "document-save", "S", QStringLiteral("Export to UDF File"),
             &TfrmDLGExportUDF::btnExportToUDFClick);
    tbUDFExport->addSeparator();
    btnAdd = tool("btnAdd", "list-add", "+", QStringLiteral("Add Notes to UDF"),
                  &TfrmDLGExportUDF::btnAddClick);
    btnDelete = tool("btnDelete", "list-remove", "\u2212", QStringLiteral("Delete Notes from UDF"),
                     &TfrmDLGExportUDF::btnDeleteClick);
    btnMoveUp = tool("btnMoveUp", "go-up", "\u2191", QStringLiteral("Move Note - Up"),
                     &TfrmDLGExportUDF::btnMoveUpClick);
    btnMoveDown = tool("btnMoveDown", "go-down", "\u2193", QStringLiteral("Move Note - Down"),
                       &TfrmDLGExportUDF::btnMoveDownClick);
    tbUDFExport->addSeparator();
    btnImport = tool("btnImport", "document-import", "I",
                     QStringLiteral("Import Properties from Existing UDF File"),
                     &TfrmDLGExportUDF::btnImportClick);
    btnClearNotes =
        tool("btnClearNotes", "edit-clear-all", "\u2715",
             QStringLiteral("Clear All Notes from UDF"), &TfrmDLGExportUDF::btnClearNotesClick);
    btnCopyEntries =
        tool("btnCopyEntries", "edit-copy", "C", QString(), &TfrmDLGExportUDF::btnCopyEntriesClick);
    btnCopyEntries->setAccessibleName(QStringLiteral("Copy Entries"));
    layout->addWidget(tbUDFExport);

    lvUDF = new QTableWidget(0, 2, this);
    lvUDF->setObjectName(QStringLiteral("lvUDF"));
    SetUpUDFList(lvUDF);
    lvUDF->horizontalHeader()->setSectionsClickable(true);
    lvUDF->setShowGrid(true);
    // The selection shows as clearly when the list has not the focus.
    QPalette keep = lvUDF->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        keep.setColor(QPalette::Inactive, role, keep.color(QPalette::Active, role));
    lvUDF->setPalette(keep);
    connect(lvUDF->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmDLGExportUDF::SortByColumn);
    layout->addWidget(lvUDF, 1);

    // Keys: Ctrl+S exports (writes the file), Ctrl+I imports, Ctrl+Shift+C copies the entries; in
    // the list, Insert adds, Delete deletes, Ctrl+Up / Ctrl+Down move.
    const auto key = [this](QWidget* scope, QKeySequence sequence,
                            void (TfrmDLGExportUDF::*handler)()) {
        auto* shortcut = new QShortcut(sequence, scope, nullptr, nullptr,
                                       scope == this ? Qt::WindowShortcut : Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(this, QKeySequence(Qt::CTRL | Qt::Key_S), &TfrmDLGExportUDF::btnExportToUDFClick);
    key(this, QKeySequence(Qt::CTRL | Qt::Key_I), &TfrmDLGExportUDF::btnImportClick);
    key(this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
        &TfrmDLGExportUDF::btnCopyEntriesClick);
    key(lvUDF, QKeySequence(Qt::Key_Insert), &TfrmDLGExportUDF::btnAddClick);
    key(lvUDF, QKeySequence(Qt::Key_Delete), &TfrmDLGExportUDF::btnDeleteClick);
    key(lvUDF, QKeySequence(Qt::CTRL | Qt::Key_Up), &TfrmDLGExportUDF::btnMoveUpClick);
    key(lvUDF, QKeySequence(Qt::CTRL | Qt::Key_Down), &TfrmDLGExportUDF::btnMoveDownClick);

    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] { done(mrOK); });
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    layout->addWidget(ButtonPanel1);

    connect(btnGetVersionInfo, &QToolButton::clicked, this,
            &TfrmDLGExportUDF::btnGetVersionInfoClick);
    connect(btnDownloadURLTest, &QToolButton::clicked, this,
            &TfrmDLGExportUDF::btnDownloadURLTestClick);
    connect(btnDownloadURLTest1, &QToolButton::clicked, this,
            &TfrmDLGExportUDF::btnDownloadURLTest1Click);
    connect(btnDownloadURLTest2, &QToolButton::clicked, this,
            &TfrmDLGExportUDF::btnDownloadURLTest2Click);
    resize(1024, 768);
    feUDFFilename->setFocus();
}

// --- the list ----------------------------------------------------------------------------

void TfrmDLGExportUDF::AddExportRow(const QString& caption, const QString& id) {
    AppendUDFRow(lvUDF, m_noteIcon, caption, id);
}

QStringList TfrmDLGExportUDF::ExportIds() const {
    QStringList ids;
    for (int row = 0; row < lvUDF->rowCount(); ++row)
        ids << lvUDF->item(row, 1)->text();
    return ids;
}

QStringList TfrmDLGExportUDF::ExpandedHeaderLines() {
    const QString text = memHeader->toPlainText();
    const QString expanded = ExpandHeaderTabs(text);
    if (expanded != text)
        memHeader->setPlainText(expanded);
    return SplitLines(expanded);
}

void TfrmDLGExportUDF::SortByColumn(int column) {
    m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder;
    m_sortColumn = column;
    lvUDF->sortItems(column, m_sortOrder);
    lvUDF->horizontalHeader()->setSortIndicatorShown(true);
    lvUDF->horizontalHeader()->setSortIndicator(column, m_sortOrder);
}

// The first selected row changes places with its neighbour and stays the one selected row.
void TfrmDLGExportUDF::MoveSelectedRow(int step) {
    const QModelIndexList selected = lvUDF->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    int from = lvUDF->rowCount();
    for (const QModelIndex& index : selected)
        from = std::min(from, index.row());
    const int to = from + step;
    if (to < 0 || to >= lvUDF->rowCount())
        return;
    for (int column = 0; column < lvUDF->columnCount(); ++column) {
        QTableWidgetItem* a = lvUDF->takeItem(from, column);
        QTableWidgetItem* b = lvUDF->takeItem(to, column);
        lvUDF->setItem(from, column, b);
        lvUDF->setItem(to, column, a);
    }
    lvUDF->clearSelection();
    lvUDF->setCurrentCell(to, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lvUDF->scrollToItem(lvUDF->item(to, 0));
    lvUDF->horizontalHeader()->setSortIndicatorShown(false);
    m_sortColumn = -1;
}

void TfrmDLGExportUDF::btnMoveUpClick() {
    MoveSelectedRow(-1);
}

void TfrmDLGExportUDF::btnMoveDownClick() {
    MoveSelectedRow(1);
}

void TfrmDLGExportUDF::btnAddClick() {
    TfrmDLGAddToUDF picker(this, m_noteIcon);
    QStringList content;
    m_document.ReadList(QStringLiteral("Content"), content, QString());
    for (const QString& id : content)
        picker.AddRow(m_document.ReadString(id, QStringLiteral("Title"), QString()), id);
    if (picker.exec() != mrOK)
        return;
    // A note is in the list when its id is, in any letter case.
    QSet<QString> listed;
    for (const QString& id : ExportIds())
        listed.insert(id.toLower());
    for (const auto& [caption, id] : picker.TickedRows())
        if (!listed.contains(id.toLower())) {
            listed.insert(id.toLower());
            AddExportRow(caption, id);
        }
}

void TfrmDLGExportUDF::btnDeleteClick() {
    QList<int> rows;
    for (const QModelIndex& index : lvUDF->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty())
        return;
    if (AskYesNo(QStringLiteral("Delete [") + FormatThousands(rows.size()) +
                     QStringLiteral("] entries?"),
                 DestroyDefault) == mrNo)
        return;
    std::sort(rows.begin(), rows.end());
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        lvUDF->removeRow(rows[i]);
}

void TfrmDLGExportUDF::btnClearNotesClick() {
    if (AskYesNo(QStringLiteral("Okay to remove [") + FormatThousands(lvUDF->rowCount()) +
                     QStringLiteral("] Notes?"),
                 DestroyDefault) == mrNo)
        return;
    lvUDF->setRowCount(0);
}

// The notes' blocks of the release notes, without the header, as text on the clipboard.
void TfrmDLGExportUDF::btnCopyEntriesClick() {
    QString text;
    for (const QString& id : ExportIds())
        for (const QString& line : ReleaseNoteBlock(m_document, id))
            text += line + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
    QMessageBox::information(this, QApplication::applicationDisplayName(),
                             QStringLiteral("Contents Copied to Clipboard!"));
}

// --- fields ------------------------------------------------------------------------------

void TfrmDLGExportUDF::btnGetVersionInfoClick() {
    txtVersion->setText(ExeFileVersionOf(feEXEFilename->FileName()));
}

void TfrmDLGExportUDF::feEXEFilenameAcceptFileName(QString& name) {
    if (QFileInfo(name).isFile()) {
        txtVersion->setText(ExeFileVersionOf(name));
    } else {
        name.clear();
        txtVersion->setText(QStringLiteral("1.0.0.0"));
    }
}

void TfrmDLGExportUDF::btnDownloadURLTestClick() {
    OpenWebAddressOrWarn(txtDownloadURL->text());
}

void TfrmDLGExportUDF::btnDownloadURLTest1Click() {
    OpenWebAddressOrWarn(txtInfoURL->text());
}

void TfrmDLGExportUDF::btnDownloadURLTest2Click() {
    txtTimeStamp->setText(NowText());
}

// --- files -------------------------------------------------------------------------------

QString TfrmDLGExportUDF::TargetFile() const {
    const QString name = feUDFFilename->FileName().trimmed();
    if (QFileInfo(name).isAbsolute() || m_document.FileName().isEmpty())
        return name;
    return QFileInfo(m_document.FileName()).absoluteDir().filePath(name);
}

void TfrmDLGExportUDF::btnExportToUDFClick() {
    if (feUDFFilename->FileName().trimmed().isEmpty()) {
        ShowWarning(kTitle, QStringLiteral("Cannot export to empty UDF Filename"));
        feUDFFilename->setFocus();
        return;
    }
    const QString file = TargetFile();
    const QFileInfo target(file);
    try {
        RefuseDocumentAsOutput(file, m_document.FileName());
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
        feUDFFilename->setFocus();
        return;
    }
    if (target.exists() &&
        AskYesNo(QStringLiteral("This will overwrite the existing file [") + target.fileName() +
                     QStringLiteral("] is it okay to continue?"),
                 DestroyDefault) == mrNo)
        return;
    const TUDFHeader header{txtVersion->text(), feEXEFilename->FileName(), txtDownloadURL->text(),
                            txtInfoURL->text(), txtTimeStamp->text()};
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SaveUDF(file, header, ReleaseNotes(m_document, ExpandedHeaderLines(), ExportIds()));
        QApplication::restoreOverrideCursor();
    } catch (const EJotwellError& e) {
        QApplication::restoreOverrideCursor();
        ShowErrorMessage(e.Message());
        return;
    }
    if (!QFileInfo::exists(file)) {
        ShowWarning(kTitle, QStringLiteral("File did not export correctly!"));
        return;
    }
    if (AskYesNo(QStringLiteral("Open Containing Directory for Export")) == mrYes)
        OpenWithDesktop(QUrl::fromLocalFile(AddTrailingBackslash(target.absolutePath())));
}

void TfrmDLGExportUDF::btnImportClick() {
    const QFileInfo current(TargetFile());
    const QString path = AskOpenFileName(
        this, QStringLiteral("Import Properties from Existing UDF File"),
        QStringLiteral("Corvane UDF File (*.corvaneUDF)"),
        !TargetFile().isEmpty() && current.dir().exists() ? current.path() : QString());
    if (path.isEmpty())
        return;
    if (AskYesNo(QStringLiteral("This will overwrite existing properties, is it okay to continue?"),
                 DestroyDefault) == mrNo)
        return;
    TUDFContents udf;
    try {
        udf = ReadUDF(path);
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
        return;
    }
    feUDFFilename->SetFileName(path);
    txtVersion->setText(udf.Header.Version);
    feEXEFilename->SetFileName(udf.Header.EXEFilename);
    txtDownloadURL->setText(udf.Header.URL);
    txtInfoURL->setText(udf.Header.AppURL);
    txtTimeStamp->setText(NowText());
    memHeader->clear();
    memHeader->setPlainText(ImportedHeader(udf.ReleaseNotes));
}
