/*
 * Asks what to do about a document that changed on disk and hands back one of three answers.
 * AskDiskChange builds the dialog on the stack, runs it modally and turns the result of exec into
 * a TAnswer. Each button ends the dialog through done with its own value, and dismissing it runs
 * reject, so the caller gets a decision every time and has no cancel to handle.
 */
#include "dialogs/uDLGDiskChange.h"

#include "platform/Look.h"
#include "platform/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmDLGDiskChange::TfrmDLGDiskChange(const QString& fileName, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDLGDiskChange"));
    setWindowTitle(QStringLiteral("Jotwell - Document Changed"));

    auto* icon = new QLabel(this);
    icon->setPixmap(
        ThemeIcon(QStringLiteral("dialog-warning"), QStringLiteral("!")).pixmap(QSize(48, 48)));
    icon->setAlignment(Qt::AlignTop);
    lblQuestion = new QLabel(this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setWordWrap(true);
    // Plain text shows a file name holding angle brackets or ampersands literally instead of as
    // markup, and it keeps the line breaks of the message.
    lblQuestion->setTextFormat(Qt::PlainText);
    lblQuestion->setText(
        QStringLiteral("\u201C%1\u201D was changed by another program since Jotwell last read or "
                       "saved it.\n\n"
                       "Keep both: this version is saved as a copy beside it, and the document is "
                       "read again.\n"
                       "Reload: the document is read again as the other program left it.\n"
                       "Overwrite: this version replaces the other program's.")
            .arg(fileName));

    btnKeepBoth = new QPushButton(QStringLiteral("&Keep both"), this);
    btnKeepBoth->setObjectName(QStringLiteral("btnKeepBoth"));
    btnKeepBoth->setDefault(true);
    connect(btnKeepBoth, &QPushButton::clicked, this, [this] { done(KeepBoth); });
    btnReload = new QPushButton(QStringLiteral("&Reload"), this);
    btnReload->setObjectName(QStringLiteral("btnReload"));
    // An auto-default button becomes the default while it has the focus. Without this, tabbing
    // here would make Enter choose Reload instead of Keep both.
    btnReload->setAutoDefault(false);
    connect(btnReload, &QPushButton::clicked, this, [this] { done(Reload); });
    btnOverwrite = new QPushButton(QStringLiteral("&Overwrite"), this);
    btnOverwrite->setObjectName(QStringLiteral("btnOverwrite"));
    btnOverwrite->setAutoDefault(false);
    connect(btnOverwrite, &QPushButton::clicked, this, [this] { done(Overwrite); });

    auto* text = new QHBoxLayout;
    text->setSpacing(12);
    text->addWidget(icon);
    text->addWidget(lblQuestion, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnKeepBoth);
    buttons->addWidget(btnReload);
    buttons->addWidget(btnOverwrite);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(text, 1);
    layout->addLayout(buttons);
    setMinimumWidth(480);
    btnKeepBoth->setFocus();
}

// Escape and the close box decide nothing either way: both versions are kept.
void TfrmDLGDiskChange::reject() {
    done(KeepBoth);
}

// The question often comes from the tray or a timer, with no Jotwell window in front.
void TfrmDLGDiskChange::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The zero delay runs the call from the event loop, after this show event has been handled.
    // With the dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { ForceFormToFront(this); });
}

TfrmDLGDiskChange::TAnswer AskDiskChange(const QString& fileName) {
    TfrmDLGDiskChange form(fileName);
    const int answer = form.exec();
    // The answers are 100, 101 and 102, clear of QDialog's own 0 and 1. Whatever is neither 101
    // nor 102, such as the 0 left when the dialog is merely hidden, becomes KeepBoth.
    return answer == TfrmDLGDiskChange::Reload || answer == TfrmDLGDiskChange::Overwrite
               ? TfrmDLGDiskChange::TAnswer(answer)
               : TfrmDLGDiskChange::KeepBoth;
}
