/*
 * Lays out the keyword search on top of TSearchForm: a keyword row and an option row, then Finish,
 * then the focus on the keyword.
 */
#include "dialogs/uDLGSearchKeywords.h"

#include <QLineEdit>
#include <QListWidget>

// A window of its own (Qt::Window), so it shows in the task bar.
TfrmDLGSearchKeyword::TfrmDLGSearchKeyword(QWidget* owner) : TSearchForm(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmDLGSearchKeyword"));
    setWindowTitle(QStringLiteral("Search for Keyword"));
    txtKeyword = new QLineEdit(this);
    txtKeyword->setObjectName(QStringLiteral("txtKeyword"));
    txtKeyword->setToolTip(QStringLiteral("Enter keyword to search for (Singular)"));
    txtKeyword->setPlaceholderText(txtKeyword->toolTip());
    AddRow(QStringLiteral("&Keyword To Search : "), txtKeyword);
    // A check here means ignoring case, the reverse of the "Case Sensitive?" option in
    // TfrmDLGSearch.
    lbOptions = AddOptionList("lbOptions", QStringLiteral("Case Insensitive ? "));
    AddRow(QStringLiteral("Search &Options : "), lbOptions);
    Finish(440);
    txtKeyword->setFocus();
}
