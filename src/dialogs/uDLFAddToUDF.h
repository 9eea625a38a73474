#pragma once

// Picks notes of the document to add to the update-definition export list: one row per
// note, with a check box.

#include <QDialog>
#include <QIcon>

#include <utility>

class QDialogButtonBox;
class QTableWidget;
class QTableWidgetItem;

// The lists of both update-definition dialogs: a "Title" column and a hidden "GUID" column
// with the note's id, whole rows selected, several at a time, nothing edited in place.
void SetUpUDFList(QTableWidget* list);
// A row at the end: the caption (as shown on one line) with the note's picture, and the id.
// Returns the row's title cell.
QTableWidgetItem* AppendUDFRow(QTableWidget* list, const QIcon& icon, const QString& caption,
                               const QString& id);

class TfrmDLGAddToUDF : public QDialog {
    Q_OBJECT
public:
    TfrmDLGAddToUDF(QWidget* owner, const QIcon& noteIcon);

    QTableWidget* lvUDF;
    QDialogButtonBox* ButtonPanel1;

    // A row for the note with this id, its box cleared.
    void AddRow(const QString& caption, const QString& id);
    // The ticked rows in display order: caption and id.
    QList<std::pair<QString, QString>> TickedRows() const;

private:
    QIcon m_noteIcon;
};
