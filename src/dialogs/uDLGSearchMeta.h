#pragma once

// The meta-data search: a term in the contents of any variable, or of the named one.

#include "dialogs/SearchForm.h"

class QGroupBox;
class QLineEdit;
class QTimer;

class TfrmDLGSearchMeta : public TSearchForm {
    Q_OBJECT
public:
    explicit TfrmDLGSearchMeta(QWidget* owner = nullptr);

    QLineEdit* txtVariable;
    QLineEdit* txtSearch;
    QGroupBox* rdoSearchType;
    QTimer* tmrUpdate;

    // The variable is asked for only in "Search Supplied Variable"; OK needs a term that is
    // not blank.
    void tmrUpdateTimer();
};
