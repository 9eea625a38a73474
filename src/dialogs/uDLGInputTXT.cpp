/*
 * Puts up a one-line prompt and returns what was typed. InputText creates the dialog, replaces the
 * constructor's stock title and label through the public members, runs it, and reads the edit back
 * while the form is still alive.
 */
#include "dialogs/uDLGInputTXT.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmDLGInput::TfrmDLGInput(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDLGInput"));
    setWindowTitle(QStringLiteral("Input"));

    StaticText1 = new QLabel(QStringLiteral("Input : "), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText1->setFrameShape(QFrame::Box);
    // The fixed width policy holds the label to the size of its text, so the edit, with stretch 1,
    // takes the width left over.
    StaticText1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    QFont bold = StaticText1->font();
    bold.setBold(true);
    StaticText1->setFont(bold);

    txtInput = new QLineEdit(this);
    txtInput->setObjectName(QStringLiteral("txtInput"));

    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* strip = new QHBoxLayout;
    strip->addWidget(StaticText1);
    strip->addWidget(txtInput, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(strip);
    layout->addWidget(ButtonPanel1);
    resize(421, 65);
    setMinimumWidth(421);
    txtInput->setFocus();
}

QString InputText(const QString& caption, const QString& prompt, const QString& defaultText) {
    TfrmDLGInput form;
    form.setWindowTitle(caption.isEmpty() ? QApplication::applicationName() : caption);
    // The prompt gets one blank before it and two after, as room inside the label's box: "Enter
    // Tag" becomes " Enter Tag  ".
    form.StaticText1->setText(prompt.isEmpty() ? QStringLiteral(" Enter Text:   ")
                                               : QLatin1Char(' ') + prompt + QStringLiteral("  "));
    form.txtInput->setText(defaultText);
    // Cancelling gives a null string, which isEmpty() does not tell apart from OK on an empty
    // field. The options dialog takes both as no answer.
    if (form.exec() != QDialog::Accepted)
        return QString();
    return form.txtInput->text();
}
