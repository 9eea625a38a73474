#include "dialogs/uDLGSearchMeta.h"

#include "storage/uHelpers.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TfrmDLGSearchMeta::TfrmDLGSearchMeta(QWidget* owner) : TSearchForm(owner, Qt::Dialog) {
    setObjectName(QStringLiteral("frmDLGSearchMeta"));
    setWindowTitle(QStringLiteral("Search Meta Data"));
    // A white form: dark text on it.
    setStyleSheet(QStringLiteral(
        "TfrmDLGSearchMeta { background: white; } QLabel, QRadioButton { color: black; }"
        " QLineEdit { background: white; color: black; border: 1px solid #808080; padding: 2px; }"
        " QLineEdit:disabled { background: #E0E0E0; color: #808080; }"));
    txtVariable = new QLineEdit(this);
    txtVariable->setObjectName(QStringLiteral("txtVariable"));
    txtVariable->setToolTip(QStringLiteral("Enter a Variable Name (Case Sensitive)"));
    AddRow(QStringLiteral("&Variable : "), txtVariable);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setToolTip(QStringLiteral("Enter a Search Term (Required, Case Sensitive)"));
    QLabel* term = AddRow(QStringLiteral("Search &Term : "), txtSearch);
    // The change is made on a copy of the label's font and takes effect only through setFont.
    QFont required = term->font();
    required.setItalic(true);
    required.setUnderline(true);
    term->setFont(required);
    rdoSearchType = AddRadioGroup("rdoSearchType", {QStringLiteral("Search Any Variable"),
                                                    QStringLiteral("Search Supplied Variable")});
    AddRow(QStringLiteral("Search T&ype : "), rdoSearchType);
    Finish(420);
    tmrUpdate = new QTimer(this);
    tmrUpdate->setObjectName(QStringLiteral("tmrUpdate"));
    tmrUpdate->setInterval(250);
    connect(tmrUpdate, &QTimer::timeout, this, &TfrmDLGSearchMeta::tmrUpdateTimer);
    tmrUpdate->start();
    // Sets the right state at once instead of after the first 250 ms. It uses both fields, the
    // radio group and ButtonPanel1, so all of them must exist by now.
    tmrUpdateTimer();
    txtSearch->setFocus();
}

void TfrmDLGSearchMeta::tmrUpdateTimer() {
    txtVariable->setEnabled(SearchType() == 1);
    // Blanks and control characters alone are no search term.
    ButtonPanel1->button(QDialogButtonBox::Ok)
        ->setEnabled(!TrimControls(txtSearch->text()).isEmpty());
}
