/*
 * Joins a line edit and a browse button into one field. The text of Edit is the only copy of the
 * file name: typing, SetFileName and Browse all change it, and FileNameChanged follows from its
 * textChanged signal.
 */
#include "platform/FileNameEdit.h"

#include "platform/FileDialogs.h"
#include "platform/Look.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>

TFileNameEdit::TFileNameEdit(QWidget* parent) : QWidget(parent) {
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    BrowseButton = new QToolButton(this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    BrowseButton->setIcon(ThemeIcon(QStringLiteral("document-open"), QStringLiteral("\u2026")));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Edit, 1);
    layout->addWidget(BrowseButton);
    // Focus given to the whole field goes to the edit.
    setFocusProxy(Edit);
    connect(BrowseButton, &QToolButton::clicked, this, &TFileNameEdit::Browse);
    connect(Edit, &QLineEdit::textChanged, this, &TFileNameEdit::FileNameChanged);
}

QString TFileNameEdit::FileName() const {
    return Edit->text();
}

void TFileNameEdit::SetFileName(const QString& name) {
    Edit->setText(name);
}

void TFileNameEdit::Browse() {
    const QFileInfo current(FileName().trimmed());
    // An empty field needs its own test, because its folder would count as the working directory,
    // which exists.
    const bool known = !FileName().trimmed().isEmpty() && current.dir().exists();
    QString chosen;
    if (Mode == TMode::Open) {
        chosen = AskOpenFileName(this, DialogTitle, Filter, known ? current.path() : QString());
    } else {
        // The false turns off the dialog's own overwrite question, so an existing file is taken
        // without one.
        chosen = AskSaveFileName(this, DialogTitle, Filter, DefaultSuffix,
                                 known ? current.filePath() : QString(), false);
        if (chosen.isEmpty())
            return;
        const QFileInfo picked(chosen);
        if (!picked.dir().exists()) {
            QMessageBox::warning(this, DialogTitle,
                                 QStringLiteral("%1\nThe folder does not exist.")
                                     .arg(QDir::toNativeSeparators(picked.path())));
            return;
        }
        // Any answer but Yes leaves the field as it was.
        if (ConfirmCreate && !picked.exists() &&
            QMessageBox::question(this, DialogTitle,
                                  QStringLiteral("%1\nThis file does not exist.\nCreate the file?")
                                      .arg(picked.fileName())) != QMessageBox::Yes)
            return;
    }
    if (chosen.isEmpty())
        return;
    // Comes before SetFileName, so listeners hear only of the name as the callback left it.
    if (OnAcceptFileName)
        OnAcceptFileName(chosen);
    SetFileName(chosen);
}
