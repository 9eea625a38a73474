// The update-definition export command: the dialog filled from the export settings the
// document keeps about itself and from the selected notes; on OK the settings go back.

#include "viewer/uVIewer.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uDLGUDFExport.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/JotwellHost.h"
#include "document/RegionalFormats.h"
#include "document/UpdateDefinition.h"
#include "platform/FileNameEdit.h"
#include "storage/Errors.h"
#include "storage/uBigIni.h"
#include "viewer/NoteListModel.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>

void TfrmViewer::actFileExportToUDFExecute() {
    if (m_host->DocumentPath().trimmed().isEmpty())
        return;
    if (Notes->rowCount() == 0) {
        ShowWarning(QStringLiteral("UDF Export"),
                    QStringLiteral("Nothing to add to UDF export list!"));
        return;
    }
    // Opening writes the header back: the document may have to be read again first.
    if (!m_host->ConfirmDocumentWrite())
        return;
    TBigIniFile& doc = m_host->Document();
    TfrmDLGExportUDF dialog(this, doc, Notes->NoteIcon());
    dialog.DestroyDefault = DestroyDefault();
    const TUDFSettings stored = ReadUDFSettings(doc);
    dialog.feUDFFilename->SetFileName(stored.UDFFilename);
    dialog.feEXEFilename->SetFileName(stored.EXEFilename);
    dialog.txtDownloadURL->setText(stored.DownloadURL);
    dialog.txtInfoURL->setText(stored.InfoURL);
    dialog.txtTimeStamp->setText(NowText());
    dialog.btnGetVersionInfoClick();
    dialog.memHeader->setPlainText(stored.Header.join(QLatin1Char('\n')));
    try {
        WriteUDFHeader(doc, dialog.ExpandedHeaderLines());
        doc.UpdateFile();
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
    }

    // The stored list, without the notes deleted since; then the selected notes not in it.
    QSet<QString> listed;
    for (const TNoteRow& row : Notes->Rows())
        listed.insert(row.Cell(cellId).toLower());
    QSet<QString> taken;
    for (const QString& id : stored.Contents)
        if (listed.contains(id.toLower()) && !taken.contains(id.toLower())) {
            taken.insert(id.toLower());
            dialog.AddExportRow(doc.ReadString(id, QStringLiteral("Title"), QString()), id);
        }
    for (int row : SelectedRows()) {
        const TNoteRow& note = Notes->Row(row);
        if (!taken.contains(note.Cell(cellId).toLower())) {
            taken.insert(note.Cell(cellId).toLower());
            dialog.AddExportRow(note.Caption(), note.Cell(cellId));
        }
    }

    if (dialog.exec() != mrOK)
        return;
    if (!m_host->ConfirmDocumentWrite())
        return;
    TBigIniFile& now = m_host->Document(); // the one open after the dialog and the check
    TUDFSettings settings;
    settings.UDFFilename = dialog.feUDFFilename->FileName();
    settings.EXEFilename = dialog.feEXEFilename->FileName();
    settings.DownloadURL = dialog.txtDownloadURL->text();
    settings.InfoURL = dialog.txtInfoURL->text();
    settings.Version = dialog.txtVersion->text();
    try {
        WriteUDFFields(now, settings);
        WriteUDFHeader(now, dialog.ExpandedHeaderLines());
        WriteUDFContents(now, dialog.ExportIds());
        now.UpdateFile();
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
    }
}
