#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

// Edits one meta-data variable of a note: a name (required) and its contents.
class TfrmDLGMeta : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGMeta(QWidget* owner = nullptr);

    QLabel* lblVariable;
    QLineEdit* txtVariable;
    QLabel* lblContents;
    QPlainTextEdit* memContents;
    QDialogButtonBox* ButtonPanel1;
    QTimer* tmrUpdate;
    // What tmrUpdate runs: OK is enabled for a name that is not empty.
    void tmrUpdateTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
