// The document properties command: the dialog filled from the document and the
// application's copy of its options, and on OK everything written back at once.

#include "viewer/uVIewer.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uDLGProperties.h"
#include "dialogs/uErrors.h"
#include "document/JotwellHost.h"
#include "platform/ColorButton.h"
#include "platform/DialogPages.h"
#include "storage/uHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

void TfrmViewer::actFilePropertiesExecute() {
    const QString properties = QStringLiteral("Properties");
    const QString options = QStringLiteral("Options");
    TfrmDLGProperties dialog(this, m_host->SettingsFile());
    dialog.TagDeleteDefault = DestroyDefault();
    const rOptions current = m_host->DocumentOptions();
    dialog.chkShowNotifiers->setChecked(current.DoNotifier);
    dialog.cbFore->SetButtonColor(current.DefaultForeColor);
    dialog.cbBack->SetButtonColor(current.DefaultBackColor);
    dialog.cboFont->setEditText(current.FontName);
    dialog.chkDoBackup->setChecked(current.DoBackup);
    dialog.txtInitials->setText(m_host->DocumentInitials());
    const QFileInfo file(m_host->DocumentPath());
    dialog.setWindowTitle(QStringLiteral("Jotwell :: File Properties [") + file.fileName() +
                          QLatin1Char(']'));
    {
        TBigIniFile& doc = m_host->Document();
        const auto read = [&](const char* key, const QString& fallback = QString()) {
            return doc.ReadString(properties, QString::fromLatin1(key), fallback);
        };
        dialog.txtTitle->setText(read("Title", file.completeBaseName()));
        dialog.txtSubject->setText(read("Subject"));
        dialog.cboCategory->setEditText(read("Category"));
        dialog.cboSubCategory->setEditText(read("SubCategory"));
        dialog.txtURL->setText(read("AssociatedURL", QStringLiteral("http://")));
        dialog.txtTags->setText(read("Tags"));
        dialog.txtAuthor->setText(read("Author", GetLoginName()));
        dialog.txtCompany->setText(read("Company"));
        dialog.txtCreatedFor->setText(read("CreatedFor"));
        dialog.txtEmail->setText(read("Email"));
        dialog.txtWebsite->setText(read("Website", QStringLiteral("http://")));
        QStringList notes;
        doc.ReadList(QStringLiteral("Properties_Notes"), notes, QString());
        dialog.memNotes->setPlainText(notes.join(QLatin1Char('\n')));
    }
    if (dialog.exec() != mrOK)
        return;
    // The document may be read again first (another program changed it).
    if (!m_host->ConfirmDocumentWrite())
        return;
    rOptions next = current;
    next.DoNotifier = dialog.chkShowNotifiers->isChecked();
    next.DefaultForeColor = dialog.cbFore->ButtonColor();
    next.DefaultBackColor = dialog.cbBack->ButtonColor();
    next.FontName = dialog.cboFont->currentText();
    next.DoBackup = dialog.chkDoBackup->isChecked();
    TBigIniFile& doc = m_host->Document();
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"Title", dialog.txtTitle},
        {"Subject", dialog.txtSubject},
        {"Category", dialog.cboCategory->lineEdit()},
        {"SubCategory", dialog.cboSubCategory->lineEdit()},
        {"AssociatedURL", dialog.txtURL},
        {"Tags", dialog.txtTags},
        {"Author", dialog.txtAuthor},
        {"Company", dialog.txtCompany},
        {"CreatedFor", dialog.txtCreatedFor},
        {"Email", dialog.txtEmail},
        {"Website", dialog.txtWebsite},
    };
    for (const auto& [key, edit] : fields)
        doc.WriteString(properties, QString::fromLatin1(key), edit->text());
    doc.WriteColor(options, QStringLiteral("DefaultForeColor"), next.DefaultForeColor);
    doc.WriteColor(options, QStringLiteral("DefaultBackColor"), next.DefaultBackColor);
    doc.WriteString(options, QStringLiteral("FontName"), next.FontName);
    doc.WriteBool(options, QStringLiteral("DoNotifier"), next.DoNotifier);
    doc.WriteBool(options, QStringLiteral("DoBackup"), next.DoBackup);
    doc.WriteString(options, QStringLiteral("Initials"), dialog.txtInitials->text());
    doc.WriteList(QStringLiteral("Properties_Notes"), dialog.NotesLines());
    m_host->ApplyDocumentOptions(next, dialog.txtInitials->text());
    try {
        doc.UpdateFile();
    } catch (const EInOutError& e) {
        ShowErrorMessage(e.Message() +
                         QStringLiteral("\n\nThe change is kept and saved with the next change."));
    }
}
