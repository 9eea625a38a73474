#pragma once

// Lists the copies Jotwell keeps of a document (hourly backups, the black-box copy) with
// when the document was saved and how many notes each holds; the user picks one to restore.

#include "document/Backups.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QTreeWidget;

class TfrmDLGRestore : public QDialog {
    Q_OBJECT
public:
    TfrmDLGRestore(QWidget* owner, const QString& documentName, const QList<TBackupCopy>& copies);

    // The chosen copy's path; empty when none is chosen.
    QString ChosenCopy() const;

    QLabel* lblIntro;
    QTreeWidget* lvCopies;
    QDialogButtonBox* ButtonPanel1;

private:
    QList<TBackupCopy> m_copies;
};
