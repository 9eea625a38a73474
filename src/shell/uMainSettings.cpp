// The settings command and what the document properties hand back to the application.

#include "shell/uMain.h"

#include "platform/GlobalKeys.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uDLGAbout.h"
#include "dialogs/uDLGOptions.h"
#include "dialogs/uErrors.h"
#include "dialogs/uHTMLViewer.h"
#include "dialogs/uWarning.h"
#include "document/Autostart.h"
#include "platform/ColorButton.h"
#include "platform/DialogPages.h"
#include "platform/SingleInstance.h"
#include "viewer/uVIewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>

namespace {

// Returns the texts in row order, so the order shown in the dialog is the order that gets stored;
// an empty list widget gives an empty list.
QStringList entries(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Entries of blanks only go (from the last to the first).
void dropBlankEntries(QListWidget* list) {
    // Taking a row moves the later ones up: going forward with blanks in rows 1 and 2, removing
    // row 1 would put the second blank there while the loop went on to row 2. takeItem also hands
    // the item over to the caller, hence the delete.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->text().trimmed().isEmpty())
            delete list->takeItem(i);
}

} // namespace

void TfrmMain::actApplicationSettingsExecute() {
    try {
        TBigIniFile settings(ConfigFileName);
        TfrmDLGOptions dialog(this);
        QStringList cats, tags;
        settings.ReadList(QStringLiteral("Categories"), cats, QString());
        settings.ReadList(QStringLiteral("Tags"), tags, QString());
        dialog.lbCats->addItems(cats);
        dialog.lbTags->addItems(tags);
        dialog.chkShowNotifiers->setChecked(AppOptions.DoNotifier);
        dialog.cbFore->SetButtonColor(AppOptions.DefaultForeColor);
        dialog.cbBack->SetButtonColor(AppOptions.DefaultBackColor);
        dialog.cboFont->setEditText(AppOptions.FontName);
        dialog.chkDoBackup->setChecked(AppOptions.DoBackup);
        dialog.cboMRUStyle->setCurrentIndex(AppOptions.MRUStyle == 0 ? 0 : 1);
        dialog.chkUnique->setChecked(UniqueEnabled);
        dialog.chkAutoClip->setChecked(AppOptions.AutoClip);
        const bool autostart = AutostartEnabled();
        dialog.chkAutoStart->setChecked(autostart);
        dialog.kseAddNote->setKeySequence(
            QKeySequence(HotKeyTexts.value(0), QKeySequence::PortableText));
        dialog.kseAddFromClipboard->setKeySequence(
            QKeySequence(HotKeyTexts.value(1), QKeySequence::PortableText));
        dialog.lblHotKeyRoute->setText(m_hotKeys->Route());
        dialog.SetConveniences(AppOptions.Conveniences);
        dialog.chkUniqueClick();
        if (dialog.exec() != mrOK)
            return;
        // One combination each: the first of what was typed.
        const auto firstKeys = [](const QKeySequenceEdit* edit) {
            const QKeySequence typed = edit->keySequence();
            return typed.isEmpty() ? QString()
                                   : QKeySequence(typed[0]).toString(QKeySequence::PortableText);
        };
        const QStringList keys{firstKeys(dialog.kseAddNote), firstKeys(dialog.kseAddFromClipboard)};
        AppOptions.DoNotifier = dialog.chkShowNotifiers->isChecked();
        AppOptions.DefaultForeColor = dialog.cbFore->ButtonColor();
        AppOptions.DefaultBackColor = dialog.cbBack->ButtonColor();
        AppOptions.FontName = dialog.cboFont->currentText();
        AppOptions.DoBackup = dialog.chkDoBackup->isChecked();
        AppOptions.MRUStyle = dialog.cboMRUStyle->currentIndex();
        AppOptions.AutoClip = dialog.chkAutoClip->isChecked();
        AppOptions.Conveniences = dialog.Conveniences();
        UniqueEnabled = dialog.chkUnique->isChecked();
        const QString options = QStringLiteral("Options");
        settings.WriteColor(options, QStringLiteral("DefaultForeColor"),
                            AppOptions.DefaultForeColor);
        settings.WriteColor(options, QStringLiteral("DefaultBackColor"),
                            AppOptions.DefaultBackColor);
        settings.WriteString(options, QStringLiteral("FontName"), AppOptions.FontName);
        settings.WriteBool(options, QStringLiteral("DoBackup"), AppOptions.DoBackup);
        settings.WriteBool(options, QStringLiteral("DoNotifier"), AppOptions.DoNotifier);
        settings.WriteInteger(options, QStringLiteral("MRUStyle"), AppOptions.MRUStyle);
        settings.WriteBool(options, QStringLiteral("Unique"), UniqueEnabled);
        settings.WriteBool(options, QStringLiteral("AutoClip"), AppOptions.AutoClip);
        settings.WriteString(options, QStringLiteral("HotKeyAddNote"), keys[0]);
        settings.WriteString(options, QStringLiteral("HotKeyAddFromClipboard"), keys[1]);
        WriteConveniences(settings, AppOptions.Conveniences);
        settings.UpdateFile();
        // The tag pane in the order now chosen.
        if (frmViewer)
            frmViewer->RefreshTagListIfChanged();
        if (keys != HotKeyTexts) {
            HotKeyTexts = keys;
            ReportMissingHotKeys(BindHotKeys());
        }
        dropBlankEntries(dialog.lbTags);
        dropBlankEntries(dialog.lbCats);
        settings.WriteList(QStringLiteral("Categories"), entries(dialog.lbCats));
        settings.WriteList(QStringLiteral("Tags"), entries(dialog.lbTags));
        settings.UpdateFile();
        // Starting with the desktop is the autostart entry itself, not a setting of ours.
        if (dialog.chkAutoStart->isChecked() != autostart)
            SetAutostart(dialog.chkAutoStart->isChecked(), QCoreApplication::applicationFilePath());
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
    }
}

// Initials must be set before the redraw, because DrawTrayIcon reads them: "AB" is drawn as it is,
// while empty initials fall back to the first two characters of the file name.
void TfrmMain::ApplyDocumentOptions(const rOptions& options, const QString& initials) {
    DocOptions = options;
    Initials = initials;
    DrawTrayIcon();
}

void TfrmMain::actHelpContentsExecute() {
    const QString index = HelpIndexPath();
    if (index.isEmpty()) {
        ShowWarning(QStringLiteral("Jotwell"), QStringLiteral("Unable to find help file!"));
        return;
    }
    ShowHTMLFile(nullptr, index, QStringLiteral("Jotwell Help"),
                 AppOptions.Conveniences.HelpHistory);
}

// Modal, and started through the command guard, so other guarded commands wait until the box is
// closed.
void TfrmMain::actHelpAboutExecute() {
    TfrmDLGAbout about(this);
    about.exec();
}
