#include "platform/FileNameEdit.h"

#include "platform/FileDialogs.h"
#include "platform/Look.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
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
    const QFileInfo current(FileName());
    const QString chosen =
        AskOpenFileName(this, DialogTitle, Filter,
                        current.path() == QLatin1String(".") ? QString() : current.path());
    if (!chosen.isEmpty())
        SetFileName(chosen);
}
