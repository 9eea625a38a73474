#pragma once

// The field search: a text, where to look for it, and whether case counts.

#include "dialogs/SearchForm.h"

class QGroupBox;
class QLineEdit;
class QListWidget;

class TfrmDLGSearch : public TSearchForm {
    Q_OBJECT
public:
    explicit TfrmDLGSearch(QWidget* owner = nullptr);

    QLineEdit* txtSearch;
    QGroupBox* rdoSearchType;
    QListWidget* lbOptions;
};
