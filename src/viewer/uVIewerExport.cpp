// The viewer's exports: note cards and summary as HTML pages, and the URL list, of the
// selected notes (every note when none is selected) in the list's order.

#include "viewer/uVIewer.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uErrors.h"
#include "document/JotwellHost.h"
#include "platform/DesktopOpen.h"
#include "platform/FileDialogs.h"
#include "storage/uHelpers.h"
#include "viewer/NoteListModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <numeric>

void TfrmViewer::ConnectExports() {
    connect(actFileExportToNoteCards, &QAction::triggered, this,
            &TfrmViewer::actFileExportToNoteCardsExecute);
    connect(actFileExportToSummary, &QAction::triggered, this,
            &TfrmViewer::actFileExportToSummaryExecute);
    connect(actFileExportToLinksList, &QAction::triggered, this,
            &TfrmViewer::actFileExportToLinksListExecute);
}

void TfrmViewer::actFileExportToNoteCardsExecute() {
    ExportNotes(TExportKind::NoteCards);
}

void TfrmViewer::actFileExportToSummaryExecute() {
    ExportNotes(TExportKind::Summary);
}

void TfrmViewer::actFileExportToLinksListExecute() {
    ExportNotes(TExportKind::UrlList);
}

// One export dialog for all three, titled "Export to HTML" whatever it writes; it offers the
// file chosen last in the folder used last, and replaces an existing file without a question
// unless the user wants to be asked.
void TfrmViewer::ExportNotes(TExportKind kind) {
    const bool list = kind == TExportKind::UrlList;
    QString folder = m_host->LastFolder();
    if (folder.isEmpty())
        folder = AddTrailingBackslash(QDir::homePath());
    const QString offered =
        m_lastExportFile.isEmpty() ? folder : folder + QFileInfo(m_lastExportFile).fileName();
    const QString path =
        AskSaveFileName(this, QStringLiteral("Export to HTML"),
                        list ? QStringLiteral("Plain Text Files (*.txt)")
                             : QStringLiteral("HTML Files (*.html *.htm)"),
                        list ? QStringLiteral("txt") : QStringLiteral("html"), offered,
                        m_host->ApplicationOptions().Conveniences.AskBeforeReplace);
    if (path.isEmpty())
        return;
    m_lastExportFile = path;
    m_host->SetLastFolder(AddTrailingBackslash(QFileInfo(path).absolutePath()));

    // Nothing selected: every note, and the rows stay selected.
    if (SelectedRows().isEmpty()) {
        QList<int> all(Notes->rowCount());
        std::iota(all.begin(), all.end(), 0);
        SelectRows(all);
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SaveExport(kind, m_host->Document(), SelectedIds(),
                   TExportInfo::Now(m_host->DocumentPath()), path);
        QApplication::restoreOverrideCursor();
    } catch (const EInOutError& e) {
        QApplication::restoreOverrideCursor();
        ShowErrorMessage(e.Message());
        return;
    }
    if (AskYesNo(list ? QStringLiteral("Would you like to open your file?")
                      : QStringLiteral("Open your file?")) == mrYes)
        OpenWithDesktop(QUrl::fromLocalFile(path));
}
