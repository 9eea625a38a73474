#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;
class QTimer;

// The yes/no question dialog: Yes (Enter) gives mrYes, No (Escape) mrNo, the close box
// mrCancel.
class TfrmAsk : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAsk(QWidget* owner = nullptr);

    QTextEdit* Memo1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QTimer* tmrBringtoFront;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tmrBringtoFrontTimer();
};

// Which button Enter presses: Yes, or No for a question whose Yes cannot be taken back.
enum class TAskDefault { Yes, No };
int AskYesNo(const QString& question, TAskDefault preselected = TAskDefault::Yes,
             const QString& title = QString());
