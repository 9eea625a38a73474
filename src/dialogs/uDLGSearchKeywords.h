#pragma once

// The keyword search: one keyword, optionally without regard to case.

#include "dialogs/SearchForm.h"

class QLineEdit;
class QListWidget;

class TfrmDLGSearchKeyword : public TSearchForm {
    Q_OBJECT
public:
    explicit TfrmDLGSearchKeyword(QWidget* owner = nullptr);

    QLineEdit* txtKeyword;
    QListWidget* lbOptions;
};
