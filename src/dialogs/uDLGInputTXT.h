#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The one-line text prompt.
class TfrmDLGInput : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGInput(QWidget* owner = nullptr);

    QLabel* StaticText1;
    QLineEdit* txtInput;
    QDialogButtonBox* ButtonPanel1;
};

// The text as typed on OK (blanks kept); empty on Cancel, Escape or the close box.
QString InputText(const QString& caption, const QString& prompt, const QString& defaultText);
