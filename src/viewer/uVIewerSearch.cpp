// The viewer's searches: each selects the matching notes of the list, nothing is filtered
// out. The matching itself is document/Search.

#include "viewer/uVIewer.h"

#include "dialogs/uDLGInputTXT.h"
#include "dialogs/uDLGSearch.h"
#include "dialogs/uDLGSearchKeywords.h"
#include "dialogs/uDLGSearchMeta.h"
#include "dialogs/uErrors.h"
#include "document/JotwellHost.h"
#include "document/Search.h"
#include "storage/uHelpers.h"
#include "viewer/NoteListModel.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>

namespace {
// Each search hands the list's rows to a matching function, selects the row numbers it returns and
// reports their count in the status line. The field and meta data searches also remember their
// input in the document's options section and save it through StoreSearchSettings, while the
// keyword and title searches store nothing. The searches that use the document fetch it from the
// host after the dialog has closed, since a reference taken earlier may no longer be the open one.
const QString kOptions = QStringLiteral("Options");
} // namespace

// Call this once, after the actions have been created. A second call would add a second
// connection, and each trigger would then run its search twice.
void TfrmViewer::ConnectSearches() {
    connect(actSearchSearch, &QAction::triggered, this, &TfrmViewer::actSearchSearchExecute);
    connect(actSearchMetaData, &QAction::triggered, this, &TfrmViewer::actSearchMetaDataExecute);
    connect(actSearchKeywords, &QAction::triggered, this, &TfrmViewer::actSearchKeywordsExecute);
    connect(actSelectBySearch, &QAction::triggered, this, &TfrmViewer::actSelectBySearchExecute);
}

// The searches' settings belong to the document; a file that is no document keeps them in
// memory only.
void TfrmViewer::StoreSearchSettings() {
    // The order matters: for a foreign file the first test ends the condition, so the confirmation
    // is not even asked for.
    if (m_host->DocumentIsForeign() || !m_host->ConfirmDocumentWrite())
        return;
    try {
        m_host->Document().UpdateFile();
    } catch (const EInOutError& e) {
        // A failed save is reported and goes no further, so the caller carries on and the search
        // result is still shown.
        ShowErrorMessage(e.Message());
    }
}

void TfrmViewer::actSearchSearchExecute() {
    TfrmDLGSearch dialog(this);
    {
        TBigIniFile& doc = m_host->Document();
        dialog.txtSearch->setText(
            doc.ReadString(kOptions, QStringLiteral("LastSearch"), QString()));
        // In a document that has no stored search yet, the dialog opens with an empty term, type 0
        // and case ignored.
        dialog.SetSearchType(doc.ReadInteger(kOptions, QStringLiteral("LastSearchType"), 0));
        dialog.SetOptionTicked(
            doc.ReadBool(kOptions, QStringLiteral("SearchOptions_CaseSensitive"), false));
    }
    if (dialog.exec() == QDialog::Accepted) {
        TBigIniFile& doc = m_host->Document(); // the one open now
        const int type = dialog.SearchType();
        const QString term = dialog.txtSearch->text();
        const bool caseSensitive = dialog.OptionTicked();
        const QList<int> rows = FieldSearch(Notes->Rows(), doc, type, term, caseSensitive);
        // The numbers are positions in the rows just searched, so they are used at once, before
        // StoreSearchSettings can cause the document to be read again.
        SelectRows(rows);
        ShowSearchCount(QStringLiteral("Search"), term, rows.size());
        doc.WriteString(kOptions, QStringLiteral("LastSearch"), term);
        doc.WriteInteger(kOptions, QStringLiteral("LastSearchType"), type);
        doc.WriteBool(kOptions, QStringLiteral("SearchOptions_CaseSensitive"), caseSensitive);
        StoreSearchSettings();
    }
    // Reached after a cancel too, so the keyboard is back on the list either way.
    lvNotes->setFocus();
}

void TfrmViewer::actSearchMetaDataExecute() {
    TfrmDLGSearchMeta dialog(this);
    {
        TBigIniFile& doc = m_host->Document();
        dialog.txtVariable->setText(
            doc.ReadString(kOptions, QStringLiteral("SearchMeta_Var"), QString()));
        dialog.txtSearch->setText(
            doc.ReadString(kOptions, QStringLiteral("SearchMeta_Search"), QString()));
        dialog.SetSearchType(doc.ReadInteger(kOptions, QStringLiteral("SearchMeta_Type"), 0));
    }
    dialog.tmrUpdateTimer();
    if (dialog.exec() == QDialog::Accepted) {
        const int mode = dialog.SearchType();
        TBigIniFile& doc = m_host->Document(); // the one open now
        doc.WriteString(kOptions, QStringLiteral("SearchMeta_Var"), dialog.txtVariable->text());
        doc.WriteString(kOptions, QStringLiteral("SearchMeta_Search"), dialog.txtSearch->text());
        doc.WriteInteger(kOptions, QStringLiteral("SearchMeta_Type"), mode);
        StoreSearchSettings(); // may make a new document (Save As of a foreign file)
        // The document is asked for again here instead of using doc, which may refer to the one
        // open before the settings were stored. The rows are also taken only now, so both belong
        // to the same state.
        const QList<int> rows =
            MetaSearch(Notes->Rows(), m_host->Document(), dialog.txtSearch->text(), mode,
                       dialog.txtVariable->text());
        SelectRows(rows);
        // A disabled variable field still holds its text, but the status line leaves it out. With
        // variable "Author" and term "Ann" it shows "Author = Ann"; with the field disabled it
        // shows just "Ann". MetaSearch gets the text in both cases, together with the mode.
        const QString variable =
            dialog.txtVariable->isEnabled() ? dialog.txtVariable->text() : QString();
        ShowSearchCount(QStringLiteral("Search Meta Data"),
                        variable.isEmpty()
                            ? dialog.txtSearch->text()
                            : variable + QStringLiteral(" = ") + dialog.txtSearch->text(),
                        rows.size());
    }
    lvNotes->setFocus();
}

void TfrmViewer::actSearchKeywordsExecute() {
    TfrmDLGSearchKeyword dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        const QList<int> rows = KeywordSearch(Notes->Rows(), m_host->Document(),
                                              dialog.txtKeyword->text(), dialog.OptionTicked());
        // When nothing matches, the empty list is passed on as well and the count shown is 0.
        SelectRows(rows);
        ShowSearchCount(QStringLiteral("Search for Keywords"), dialog.txtKeyword->text(),
                        rows.size());
    }
    lvNotes->setFocus();
}

void TfrmViewer::actSelectBySearchExecute() {
    // Trimming makes " tax " search for "tax", and input of nothing but spaces counts as empty,
    // which leaves the selection and the status line as they were.
    const QString term =
        InputText(QStringLiteral("Jotwell"), QStringLiteral("Enter Search Term: "), QString())
            .trimmed();
    if (term.isEmpty())
        return;
    // Works from the rows alone, so the document is not needed here.
    const QList<int> rows = TitleSearch(Notes->Rows(), term);
    SelectRows(rows);
    ShowSearchCount(QStringLiteral("Select By Search"), term, rows.size());
}

// Every search says in the status line what it looked for and how many notes it found, so
// the line never shows the count of an earlier one.
void TfrmViewer::ShowSearchCount(const QString& search, const QString& term, qsizetype count) {
    // For example, search "Search", term "tax" and count 12 give "Search: [tax] : Count (12)".
    SetStatusText(search + QStringLiteral(": [") + term + QStringLiteral("] : Count (") +
                  FormatThousands(count) + QLatin1Char(')'));
}
