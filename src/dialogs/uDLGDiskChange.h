#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The question when the open document's file was changed by another program since Jotwell
// last read or saved it. Keep both (Enter, Escape and the close box: nothing is lost either
// way), Reload or Overwrite.
class TfrmDLGDiskChange : public QDialog {
    Q_OBJECT
public:
    enum TAnswer { KeepBoth = 100, Reload, Overwrite };

    explicit TfrmDLGDiskChange(const QString& fileName, QWidget* owner = nullptr);

    QLabel* lblQuestion;
    QPushButton* btnKeepBoth;
    QPushButton* btnReload;
    QPushButton* btnOverwrite;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};

TfrmDLGDiskChange::TAnswer AskDiskChange(const QString& fileName);
