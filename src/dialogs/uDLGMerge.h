#pragma once

// Lists the conflict copies found beside the open document, with when each was written and
// how many notes it holds; the ticked ones are merged into the document.

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QStringList>

class QDialogButtonBox;
class QLabel;
class QTreeWidget;

struct TConflictCopy {
    QString Path;
    QDateTime Written;
    qint64 Notes = -1;       // -1: unreadable
    bool Incomplete = false; // cut short: made while another program was writing the file
};

class TfrmDLGMerge : public QDialog {
    Q_OBJECT
public:
    TfrmDLGMerge(QWidget* owner, const QString& documentName, const QList<TConflictCopy>& copies);

    // The ticked copies' paths, in the list's order.
    QStringList ChosenCopies() const;

    QLabel* lblIntro;
    QTreeWidget* lvCopies;
    QDialogButtonBox* ButtonPanel1;

private:
    QList<TConflictCopy> m_copies;
};
