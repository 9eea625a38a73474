#pragma once

// The document properties dialog: the document's properties, its free-text notes and its
// options (default note style, notices, backups, tray-icon initials). The viewer's
// Properties command fills it and writes it back; closing it, either way, adds a category
// typed here to the settings file's category list.

#include "dialogs/uAsk.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TColorButton;
class TFontNameBox;

class TfrmDLGProperties : public QDialog {
    Q_OBJECT
public:
    // configFile: the settings file the category lists come from and go to.
    TfrmDLGProperties(QWidget* owner, const QString& configFile);

    QTreeWidget* tvSelector;
    QStackedWidget* nbSelector;
    QLineEdit* txtTitle;
    QLineEdit* txtSubject;
    QComboBox* cboCategory;
    QComboBox* cboSubCategory;
    QLineEdit* txtURL;
    QLineEdit* txtTags;
    QLineEdit* txtAuthor;
    QLineEdit* txtCompany;
    QLineEdit* txtCreatedFor;
    QLineEdit* txtEmail;
    QLineEdit* txtWebsite;
    QPlainTextEdit* memNotes;
    QCheckBox* chkShowNotifiers;
    QCheckBox* chkDoBackup;
    QLineEdit* txtInitials;
    TColorButton* cbFore;
    TColorButton* cbBack;
    TFontNameBox* cboFont;
    QDialogButtonBox* ButtonPanel1;
    // The button Enter presses on the tag list's question before tags are deleted.
    TAskDefault TagDeleteDefault = TAskDefault::Yes;

    void tvSelectorClick(QTreeWidgetItem* node);
    void txtTagsButtonClick();
    void txtURLButtonClick();
    void txtWebsiteButtonClick();
    void txtEmailButtonClick();
    // The memo's lines, one list item each (an empty memo has none).
    QStringList NotesLines() const;

protected:
    void done(int result) override;

private:
    void FormClose();
    QString m_configFile;
};
