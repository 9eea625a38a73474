/*
 * Asks a yes or no question in a modal dialog of fixed size and returns the answer as a modal
 * result. The buttons and Escape end it with mrYes or mrNo, the close box with mrCancel. AskYesNo
 * fills in the text and moves the default button before it runs the dialog; a timer brings the
 * window to the front once more after it is built.
 */
#include "dialogs/uAsk.h"

#include "dialogs/ModalResults.h"
#include "platform/Look.h"
#include "platform/WindowPlacement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

TfrmAsk::TfrmAsk(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAsk"));
    setWindowTitle(QStringLiteral("Question"));

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // The dialog cannot grow, so a long question wraps and scrolls downwards.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFocusPolicy(Qt::NoFocus);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    Memo1->setFont(font);
    Memo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    Memo1->setPlainText(QStringLiteral("Question Here?"));
    Memo1->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));

    BitBtn1 = new QPushButton(ThemeIcon(QStringLiteral("dialog-ok"), QStringLiteral("\u2713")),
                              QStringLiteral("&Yes"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFixedSize(75, 30);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrYes); });

    BitBtn2 = new QPushButton(ThemeIcon(QStringLiteral("dialog-cancel"), QStringLiteral("\u2717")),
                              QStringLiteral("&No"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setFixedSize(75, 30);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrNo); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    setFixedSize(457, 122);
    BitBtn1->setFocus();

    tmrBringtoFront = new QTimer(this);
    tmrBringtoFront->setObjectName(QStringLiteral("tmrBringtoFront"));
    tmrBringtoFront->setInterval(1000);
    connect(tmrBringtoFront, &QTimer::timeout, this, &TfrmAsk::tmrBringtoFrontTimer);
    tmrBringtoFront->start();
}

// The close box: neither yes nor no.
void TfrmAsk::reject() {
    // QDialog's own reject would return 0, which is mrNone here.
    done(mrCancel);
}

void TfrmAsk::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through the No button, so Escape gives mrNo and does not reach reject().
        BitBtn2->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAsk::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    raise();
}

void TfrmAsk::tmrBringtoFrontTimer() {
    // The timer repeats by default; without this the window would be raised every second.
    tmrBringtoFront->stop(); // once only
    raise();
    ForceFormToFront(this);
}

// The result is 6, 7 or 2 and never 0, so compare it with mrYes instead of testing it as a truth
// value.
int AskYesNo(const QString& question, TAskDefault preselected, const QString& title) {
    TfrmAsk form;
    form.Memo1->setPlainText(question);
    if (!title.isEmpty())
        form.setWindowTitle(title);
    // Yes also loses its auto-default, or it would become the default again on getting the focus.
    // Enter thus answers No even after tabbing to Yes.
    if (preselected == TAskDefault::No) {
        form.BitBtn1->setDefault(false);
        form.BitBtn1->setAutoDefault(false);
        form.BitBtn2->setDefault(true);
        form.BitBtn2->setFocus();
    }
    return form.exec();
}
