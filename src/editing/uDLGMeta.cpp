/*
 * A small modal form for one name and its contents, which stores nothing itself. The caller may
 * fill the two fields after construction, runs exec(), and on mrOK reads them straight from the
 * widgets. A timer keeps the OK button in step with the name, and the key filter relies on that
 * button's state to decide whether Enter closes the form.
 */
#include "editing/uDLGMeta.h"

#include "dialogs/ModalResults.h"
#include "platform/Look.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmDLGMeta::TfrmDLGMeta(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDLGMeta"));
    setWindowTitle(QStringLiteral("Meta Data Editor"));

    lblVariable = new QLabel(QStringLiteral("Variable : "), this);
    lblVariable->setObjectName(QStringLiteral("lblVariable"));
    MakeHeadingLabel(lblVariable);
    // Read back after MakeHeadingLabel, so italic and underline are added to the font the label
    // has by then.
    QFont required = lblVariable->font();
    required.setItalic(true);
    required.setUnderline(true);
    lblVariable->setFont(required);
    txtVariable = new QLineEdit(this);
    txtVariable->setObjectName(QStringLiteral("txtVariable"));
    txtVariable->setToolTip(QStringLiteral("Enter a variable name (Required)"));

    lblContents = new QLabel(QStringLiteral("Contents : "), this);
    lblContents->setObjectName(QStringLiteral("lblContents"));
    lblContents->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MakeHeadingLabel(lblContents);
    memContents = new QPlainTextEdit(this);
    memContents->setObjectName(QStringLiteral("memContents"));
    memContents->setFixedHeight(89);
    memContents->installEventFilter(this);

    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    // Ends with the program's own result codes, since callers compare exec() with mrOK.
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] { done(mrOK); });
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });

    auto* grid = new QGridLayout;
    grid->addWidget(lblVariable, 0, 0);
    grid->addWidget(txtVariable, 0, 1);
    grid->addWidget(lblContents, 1, 0);
    grid->addWidget(memContents, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(grid);
    layout->addWidget(ButtonPanel1);
    setFixedSize(320, 156);
    txtVariable->setFocus();

    tmrUpdate = new QTimer(this);
    tmrUpdate->setObjectName(QStringLiteral("tmrUpdate"));
    tmrUpdate->setInterval(250);
    connect(tmrUpdate, &QTimer::timeout, this, &TfrmDLGMeta::tmrUpdateTimer);
    tmrUpdate->start();
    // Run once at once, or OK would stay enabled with an empty name for the first 250 ms.
    tmrUpdateTimer();
}

// Polling also catches a name set by code: one preset after construction enables OK at the next
// tick.
void TfrmDLGMeta::tmrUpdateTimer() {
    ButtonPanel1->button(QDialogButtonBox::Ok)->setEnabled(!txtVariable->text().isEmpty());
}

// Enter in the contents does not break the line: it is the dialog's Enter.
bool TfrmDLGMeta::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memContents && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key, Enter the keypad's; modifiers are not looked at, so Shift+Enter
        // acts the same.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QPushButton* ok = ButtonPanel1->button(QDialogButtonBox::Ok);
            if (ok->isEnabled())
                ok->click();
            // Swallowed even while OK is disabled, otherwise the memo would insert a line break.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
