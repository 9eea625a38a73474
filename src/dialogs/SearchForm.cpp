/*
 * Builds the common frame of a search dialog and reads or sets its choices. A derived dialog fills
 * the grid with AddRow, makes the radio group and option list if it wants them, and calls Finish
 * last. Both are optional: without them the getters give 0 and false, and the setters do nothing.
 */
#include "dialogs/SearchForm.h"

#include "platform/Look.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

TSearchForm::TSearchForm(QWidget* owner, Qt::WindowFlags flags)
    : QDialog(owner, flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    m_rows = new QGridLayout;
    m_rows->setHorizontalSpacing(6);
    m_rows->setVerticalSpacing(6);
    m_rows->setColumnStretch(1, 1);
    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QLabel* TSearchForm::AddRow(const QString& text, QWidget* control) {
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFrameShape(QFrame::Box);
    label->setFixedWidth(150);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setBuddy(control);
    // The row count is taken before anything is added, so the label and its control share a new
    // row below the earlier ones.
    const int row = m_rows->rowCount();
    m_rows->addWidget(label, row, 0, Qt::AlignTop);
    m_rows->addWidget(control, row, 1);
    return label;
}

// Makes the group but does not place it; the caller does that, for instance with AddRow. Each
// button's id is its index in items, which is the number SearchType returns. items must not be
// empty, as the first button is checked at the end.
QGroupBox* TSearchForm::AddRadioGroup(const char* name, const QStringList& items) {
    auto* group = new QGroupBox(this);
    group->setObjectName(QString::fromLatin1(name));
    m_types = new QButtonGroup(group);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(6, 4, 6, 4);
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], group);
        button->setObjectName(QString::fromLatin1(name) + QString::number(i));
        m_types->addButton(button, int(i));
        column->addWidget(button);
    }
    m_types->button(0)->setChecked(true);
    return group;
}

QListWidget* TSearchForm::AddOptionList(const char* name, const QString& text) {
    m_options = new QListWidget(this);
    m_options->setObjectName(QString::fromLatin1(name));
    // Light, like a check list: the box is then plain to see ticked or not.
    m_options->setStyleSheet(QStringLiteral("QListWidget { background: white; color: black; }"));
    auto* item = new QListWidgetItem(text, m_options);
    // Without the selectable flag the row is never highlighted, so the tick alone shows its state.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    m_options->setFixedHeight(m_options->sizeHintForRow(0) + 8);
    // A click anywhere on the item ticks it, as in a check list.
    connect(m_options, &QListWidget::itemClicked, this, [](QListWidgetItem* clicked) {
        clicked->setCheckState(clicked->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    return m_options;
}

// Call it after the rows are in, because the height is taken from the size hint once, here. The
// stretch keeps the rows at the top and the buttons at the bottom when the dialog is made taller.
void TSearchForm::Finish(int width) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(m_rows);
    layout->addStretch(1);
    layout->addWidget(ButtonPanel1);
    resize(width, sizeHint().height());
}

int TSearchForm::SearchType() const {
    return m_types ? m_types->checkedId() : 0;
}

void TSearchForm::SetSearchType(int index) {
    if (!m_types)
        return;
    // An index without a button falls back to the first: with three items, 5 or -1 selects item 0.
    QAbstractButton* button = m_types->button(index);
    (button ? button : m_types->button(0))->setChecked(true);
}

bool TSearchForm::OptionTicked() const {
    return m_options && m_options->item(0)->checkState() == Qt::Checked;
}

void TSearchForm::SetOptionTicked(bool ticked) {
    if (m_options)
        m_options->item(0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}
