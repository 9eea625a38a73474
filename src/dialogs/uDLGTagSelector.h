#pragma once

#include <QDialog>

class QDialogButtonBox;
class QListWidget;

// Offers the master tag list of the settings file with check boxes, sorted.
class TfrmDLGTagSelector : public QDialog {
    Q_OBJECT
public:
    // configFile: the settings file whose "Tags" list is offered; by default Jotwell's own.
    explicit TfrmDLGTagSelector(QWidget* owner = nullptr, const QString& configFile = QString());

    QListWidget* lbTags;
    QDialogButtonBox* ButtonPanel1;

    // The checked entries in the list's (sorted) order.
    QStringList CheckedTags() const;
};
