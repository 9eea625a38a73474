/*
 * Lays out the field search on top of TSearchForm: the text, the six places to look and the case
 * option are added as rows from top to bottom, then Finish is called and the text field gets the
 * focus.
 */
#include "dialogs/uDLGSearch.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

TfrmDLGSearch::TfrmDLGSearch(QWidget* owner) : TSearchForm(owner, Qt::Dialog) {
    setObjectName(QStringLiteral("frmDLGSearch"));
    setWindowTitle(QStringLiteral("Jotwell Search"));
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setToolTip(QStringLiteral("Enter Text To Search For..."));
    // Taken from the tool tip, so the wording is kept in one place.
    txtSearch->setPlaceholderText(txtSearch->toolTip());
    AddRow(QStringLiteral("Search &Text : "), txtSearch);
    rdoSearchType = AddRadioGroup(
        "rdoSearchType", {QStringLiteral("Title"), QStringLiteral("Title, Subject"),
                          QStringLiteral("Category"), QStringLiteral("Category, Sub-Category"),
                          QStringLiteral("Tags"), QStringLiteral("Note Contents")});
    AddRow(QStringLiteral("Search T&ype : "), rdoSearchType);
    lbOptions = AddOptionList("lbOptions", QStringLiteral("Case Sensitive?"));
    AddRow(QStringLiteral("Search &Options : "), lbOptions);
    Finish(420);
    txtSearch->setFocus();
}
