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

// Which button Enter presses: Yes, as for every question, or No.
enum class TAskDefault { Yes, No };
// For a question whose Yes deletes or overwrites something: No when the user chose that
// (TConveniences::CautiousQuestions), else Yes.
inline TAskDefault DestructiveDefault(bool cautious) {
    return cautious ? TAskDefault::No : TAskDefault::Yes;
}
int AskYesNo(const QString& question, TAskDefault preselected = TAskDefault::Yes,
             const QString& title = QString());
