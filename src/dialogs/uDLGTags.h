#pragma once

#include "dialogs/uAsk.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolBar;
class QToolButton;

// Edits a comma-separated text of tags or keywords as a list.
class TfrmDLGTags : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGTags(QWidget* owner = nullptr);

    QLabel* stTag;
    QLineEdit* txtTag;
    QToolButton* btnAddTagsEdit;
    QToolBar* tbTags;
    QToolButton* btnAdd;
    QToolButton* btnLoadTagList;
    QToolButton* btnDelete;
    QToolButton* btnSelectFromCloud;
    QListWidget* lbTags;
    QDialogButtonBox* ButtonPanel1;

    QStringList Entries() const;
    // The button Enter presses on the question before entries are deleted.
    TAskDefault DeleteDefault = TAskDefault::Yes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnAddClick();
    void btnLoadTagListClick();
    void btnDeleteClick();
    void btnSelectFromCloudClick();
    bool Holds(const QString& text) const;
};

// Returns the edited text on OK (non-empty entries joined by ","), else the text unchanged.
// deleteDefault: TfrmDLGTags::DeleteDefault.
QString EditTagList(const QString& text, TAskDefault deleteDefault = TAskDefault::Yes);
QString EditKeywordList(const QString& text, TAskDefault deleteDefault = TAskDefault::Yes);

// Reads a comma text into entries: cut at every comma, each piece trimmed of blanks and
// control characters; a last empty piece is no entry.
QStringList CommaTextEntries(const QString& text);
