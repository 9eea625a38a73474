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
const QString kOptions = QStringLiteral("Options");

// A search text as the document can keep it: one line (a pasted text may hold breaks; the
// search itself takes it as it is).
QString storable(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}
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
        SelectRows(rows);
        SetStatusText(QStringLiteral("Search: [") + term + QStringLiteral("] : Count (") +
                      FormatThousands(rows.size()) + QLatin1Char(')'));
        doc.WriteString(kOptions, QStringLiteral("LastSearch"), storable(term));
        doc.WriteInteger(kOptions, QStringLiteral("LastSearchType"), type);
        doc.WriteBool(kOptions, QStringLiteral("SearchOptions_CaseSensitive"), caseSensitive);
        StoreSearchSettings();
    }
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
        doc.WriteString(kOptions, QStringLiteral("SearchMeta_Var"),
                        storable(dialog.txtVariable->text()));
        doc.WriteString(kOptions, QStringLiteral("SearchMeta_Search"),
                        storable(dialog.txtSearch->text()));
        doc.WriteInteger(kOptions, QStringLiteral("SearchMeta_Type"), mode);
        StoreSearchSettings(); // may make a new document (Save As of a foreign file)
        SelectRows(MetaSearch(Notes->Rows(), m_host->Document(), dialog.txtSearch->text(), mode,
                              dialog.txtVariable->text()));
    }
    lvNotes->setFocus();
}

void TfrmViewer::actSearchKeywordsExecute() {
    TfrmDLGSearchKeyword dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        SelectRows(KeywordSearch(Notes->Rows(), m_host->Document(), dialog.txtKeyword->text(),
                                 dialog.OptionTicked()));
    lvNotes->setFocus();
}

// The focus and the status text stay as they were.
void TfrmViewer::actSelectBySearchExecute() {
    const QString term = TrimControls(
        InputText(QStringLiteral("Jotwell"), QStringLiteral("Enter Search Term: "), QString()));
    if (term.isEmpty())
        return;
    SelectRows(TitleSearch(Notes->Rows(), term));
}
