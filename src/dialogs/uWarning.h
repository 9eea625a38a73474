#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QTimer;
class QWidget;

// The warning and message dialog. It stays above other windows and pushes itself to the
// front when shown and once more a second later: Jotwell's windows are often not in front
// when a message is due.
class TfrmDLGWarning : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGWarning(QWidget* owner = nullptr);

    QWidget* pnlImage;
    QLabel* imgWarning;
    QLabel* stTitle;
    QPlainTextEdit* memMSG;
    QDialogButtonBox* ButtonPanel1;
    QTimer* tmrBringToFront;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tmrBringToFrontTimer();
};

void ShowWarning(const QString& title, const QString& message);
// Opens text with the desktop when it is a web address; anything else a document names is
// not started from a click, and the user is told so.
void OpenWebAddressOrWarn(const QString& text);
