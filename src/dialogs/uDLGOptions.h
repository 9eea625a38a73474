#pragma once

// The settings dialog: the application's behaviour (notices, backups, recent-files style,
// auto clip), the default style of new notes, the two master lists of the settings file
// (categories and the tag cloud) and the conveniences beyond the plain behaviour, each off
// until ticked. The main form's settings command fills and reads it.

#include "document/Options.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QIcon;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TColorButton;
class TFontNameBox;

class TfrmDLGOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGOptions(QWidget* owner = nullptr);

    QTreeWidget* tvSelector;
    QStackedWidget* nbSelector;
    QWidget* Page1;
    QWidget* Page2;
    QWidget* pgCats;
    QWidget* pgTags;
    QWidget* pgConveniences;
    QCheckBox* chkShowNotifiers;
    QCheckBox* chkDoBackup;
    QComboBox* cboMRUStyle;
    QCheckBox* chkUnique;
    QCheckBox* chkAutoClip;
    QCheckBox* chkAutoStart;
    QKeySequenceEdit* kseAddNote;
    QKeySequenceEdit* kseAddFromClipboard;
    QLabel* lblHotKeyRoute; // how global keys are taken on this desktop
    TColorButton* cbFore;
    TColorButton* cbBack;
    TFontNameBox* cboFont;
    QListWidget* lbCats;
    QListWidget* lbTags;
    QWidget* tbCategories;
    QWidget* tbCategories1;
    QToolButton* btnAdd;
    QToolButton* btnEdit;
    QToolButton* btnDelete;
    QToolButton* btnSort;
    QToolButton* btnTagAdd;
    QToolButton* btnTagEdit;
    QToolButton* btnTagDelete;
    QToolButton* btnTagSort;
    QCheckBox* chkReadableClips;
    QCheckBox* chkSortTagPane;
    QCheckBox* chkCautiousQuestions;
    QCheckBox* chkAskBeforeDiscard;
    QCheckBox* chkAskBeforeReplace;
    QCheckBox* chkHelpHistory;
    QCheckBox* chkReportHotKeys;
    QDialogButtonBox* ButtonPanel1;

    // The conveniences page's boxes.
    void SetConveniences(const TConveniences& conveniences);
    TConveniences Conveniences() const;

    // The recent-files style can be chosen only while the single instance is off.
    void chkUniqueClick();
    void tvSelectorClick(QTreeWidgetItem* node);

private:
    void BuildGeneralPage();
    void BuildStylePage();
    void BuildConveniencesPage();
    QWidget* BuildListPage(const char* name, const QString& title, const QIcon& icon,
                           QListWidget** list, QWidget** bar, QToolButton* buttons[4],
                           const char* const names[4]);
    void AddEntry(QListWidget* list, const QString& prompt, bool capitals);
    void EditEntry(QListWidget* list, const QString& prompt, bool capitals);
    void DeleteEntries(QListWidget* list, const QString& question);
    void SortEntries(QListWidget* list);
};
