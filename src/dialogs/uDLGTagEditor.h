#pragma once

#include "dialogs/uAsk.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolBar;
class QToolButton;

// Edits the master tag list of the settings file. Every close writes the list back, OK or
// Cancel alike.
class TfrmDLGTagEditor : public QDialog {
    Q_OBJECT
public:
    // configFile: the settings file whose "Tags" list is edited; by default Jotwell's own.
    explicit TfrmDLGTagEditor(QWidget* owner = nullptr, const QString& configFile = QString());

    QLabel* Label1;
    QLineEdit* txtTags;
    QToolBar* ToolBar1;
    QToolButton* btnAdd;
    QToolButton* btnEdit;
    QToolButton* btnDelete;
    QToolButton* btnSort;
    QListWidget* lbTags;
    QDialogButtonBox* ButtonPanel1;
    // The button Enter presses on the question before tags are deleted.
    TAskDefault DeleteDefault = TAskDefault::Yes;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnSortClick();
    void SortTags();

    QString m_configFile;
};
