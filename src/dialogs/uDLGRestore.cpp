/*
 * Shows the backup copies of one document as rows and hands back the path of the one picked. The
 * constructor makes one row per entry of the given list and keeps that list in m_copies;
 * ChosenCopy turns the current row back into an entry by its index, so the rows must stay in the
 * order of m_copies. Nothing is opened or restored here. ChosenCopy gives the same answer after
 * Cancel as after OK, so a caller has to look at the dialog's result first.
 */
#include "dialogs/uDLGRestore.h"

#include "dialogs/ModalResults.h"
#include "document/RegionalFormats.h"
#include "platform/Look.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmDLGRestore::TfrmDLGRestore(QWidget* owner, const QString& documentName,
                               const QList<TBackupCopy>& copies)
    : QDialog(owner), m_copies(copies) {
    setObjectName(QStringLiteral("frmDLGRestore"));
    setWindowTitle(QStringLiteral("Restore from Backup"));

    lblIntro = new QLabel(this);
    lblIntro->setObjectName(QStringLiteral("lblIntro"));
    lblIntro->setWordWrap(true);
    lblIntro->setText(
        copies.isEmpty()
            ? QStringLiteral("There is no copy of \u201C%1\u201D yet: backups are made every hour "
                             "while the document's backup option is on.")
                  .arg(documentName)
            : QStringLiteral("Copies of \u201C%1\u201D. The one you choose opens as a new "
                             "document under a name you pick; the open document and the copy "
                             "stay as they are.")
                  .arg(documentName));
    MakeHeadingLabel(lblIntro);

    lvCopies = new QTreeWidget(this);
    lvCopies->setObjectName(QStringLiteral("lvCopies"));
    lvCopies->setRootIsDecorated(false);
    lvCopies->setHeaderLabels({QStringLiteral("Copy"), QStringLiteral("Document saved"),
                               QStringLiteral("Notes"), QStringLiteral("Of")});
    for (const TBackupCopy& copy : copies) {
        auto* row = new QTreeWidgetItem(lvCopies);
        row->setText(0, copy.Kind);
        // A copy without a valid save time gets a blank cell.
        row->setText(1, copy.Saved.isValid() ? MomentText(copy.Saved) : QString());
        row->setText(2, QString::number(copy.Notes));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // The black-box test comes first, so such a copy gets this label even when its Source is
        // filled in.
        row->setText(3, copy.BlackBox           ? QStringLiteral("(the last saved of this name)")
                        : copy.Source.isEmpty() ? QStringLiteral("(not recorded)")
                                                : copy.Source);
        row->setToolTip(3, copy.Path);
    }
    lvCopies->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The first row starts as the current one, so Restore has a choice behind it from the moment
    // the dialog opens.
    if (!copies.isEmpty())
        lvCopies->setCurrentItem(lvCopies->topLevelItem(0));

    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    QPushButton* restore =
        ButtonPanel1->addButton(QStringLiteral("&Restore..."), QDialogButtonBox::AcceptRole);
    restore->setObjectName(QStringLiteral("btnRestore"));
    restore->setEnabled(!copies.isEmpty());
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] { done(mrOK); });
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    connect(lvCopies, &QTreeWidget::itemDoubleClicked, this, [this] { done(mrOK); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblIntro);
    layout->addWidget(lvCopies, 1);
    layout->addWidget(ButtonPanel1);
    resize(640, 360);
}

// With no current item the index is -1 and the path is empty. With three copies, rows 0 to 2 give
// the Path of the entry at the same position in m_copies.
QString TfrmDLGRestore::ChosenCopy() const {
    const int row = lvCopies->indexOfTopLevelItem(lvCopies->currentItem());
    return row >= 0 && row < m_copies.size() ? m_copies[row].Path : QString();
}
