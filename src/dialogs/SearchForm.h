#pragma once

// What the three search dialogs share: rows of a right-aligned framed label and a control
// filling the rest, a radio group, a check list of one item, and OK and Cancel.

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;

class TSearchForm : public QDialog {
    Q_OBJECT
public:
    QDialogButtonBox* ButtonPanel1;

    // The chosen item of the dialog's radio group.
    int SearchType() const;
    void SetSearchType(int index);
    // The tick of the one item of the dialog's check list.
    bool OptionTicked() const;
    void SetOptionTicked(bool ticked);

protected:
    // flags: the window's kind; the caption is set by the dialog.
    TSearchForm(QWidget* owner, Qt::WindowFlags flags);
    QLabel* AddRow(const QString& label, QWidget* control);
    QGroupBox* AddRadioGroup(const char* name, const QStringList& items);
    QListWidget* AddOptionList(const char* name, const QString& item);
    void Finish(int width);

    QButtonGroup* m_types = nullptr;
    QListWidget* m_options = nullptr;

private:
    QGridLayout* m_rows;
};
