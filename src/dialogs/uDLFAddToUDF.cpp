/*
 * Lets the user tick notes in a table and hands the ticked ones back to the caller. The caller
 * fills the list with AddRow, runs the dialog and reads TickedRows afterwards; that method doesn't
 * look at how the dialog was closed, so the caller checks the result for mrOK first. Caption and
 * id travel inside the row's own cells, so there is no second list to keep in step.
 */
#include "dialogs/uDLFAddToUDF.h"

#include "dialogs/ModalResults.h"
#include "storage/uHelpers.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Space ticks or clears every selected row at once, as the current row goes.
class TTickList : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

protected:
    // The tick is read from column 0 whichever cell is current. With the current row ticked and
    // two unticked rows selected, Space clears all three instead of flipping each.
    void keyPressEvent(QKeyEvent* event) override {
        QTableWidgetItem* current = currentItem() ? item(currentRow(), 0) : nullptr;
        // Space with Ctrl or Shift stays with the table, which uses it for selecting.
        if (event->key() != Qt::Key_Space || !current || event->modifiers() != Qt::NoModifier) {
            QTableWidget::keyPressEvent(event);
            return;
        }
        const Qt::CheckState next =
            current->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        current->setCheckState(next);
        // The current row was set separately above, because Ctrl with an arrow key can move it
        // outside the selection.
        for (const QModelIndex& index : selectionModel()->selectedRows())
            item(index.row(), 0)->setCheckState(next);
    }
};

} // namespace

void SetUpUDFList(QTableWidget* list) {
    list->setColumnCount(2);
    list->setHorizontalHeaderLabels({QStringLiteral("Title"), QStringLiteral("GUID")});
    list->setColumnHidden(1, true);
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
}

QTableWidgetItem* AppendUDFRow(QTableWidget* list, const QIcon& icon, const QString& caption,
                               const QString& id) {
    // The count before the insertion is the new row's index: with 3 rows present, the new one is
    // row 3.
    const int row = list->rowCount();
    list->insertRow(row);
    auto* title = new QTableWidgetItem(icon, ShownText(OneLine(caption)));
    list->setItem(row, 0, title);
    list->setItem(row, 1, new QTableWidgetItem(id));
    return title;
}

TfrmDLGAddToUDF::TfrmDLGAddToUDF(QWidget* owner, const QIcon& noteIcon)
    : QDialog(owner), m_noteIcon(noteIcon) {
    setObjectName(QStringLiteral("frmDLGAddToUDF"));
    setWindowTitle(QStringLiteral("Add Entries to UDF Export"));
    setSizeGripEnabled(true);

    lvUDF = new TTickList(0, 2, this);
    lvUDF->setObjectName(QStringLiteral("lvUDF"));
    SetUpUDFList(lvUDF);

    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] { done(mrOK); });
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvUDF, 1);
    layout->addWidget(ButtonPanel1);
    resize(480, 420);
}

void TfrmDLGAddToUDF::AddRow(const QString& caption, const QString& id) {
    QTableWidgetItem* title = AppendUDFRow(lvUDF, m_noteIcon, caption, id);
    title->setFlags(title->flags() | Qt::ItemIsUserCheckable);
    title->setCheckState(Qt::Unchecked);
    // The cell shows an altered form of the caption, so the untouched one is kept here for
    // TickedRows to return.
    title->setData(Qt::UserRole, caption);
}

QList<std::pair<QString, QString>> TfrmDLGAddToUDF::TickedRows() const {
    QList<std::pair<QString, QString>> rows;
    for (int row = 0; row < lvUDF->rowCount(); ++row)
        if (lvUDF->item(row, 0)->checkState() == Qt::Checked)
            rows.append(
                {lvUDF->item(row, 0)->data(Qt::UserRole).toString(), lvUDF->item(row, 1)->text()});
    return rows;
}
