#include "dialogs/uDLGMerge.h"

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

TfrmDLGMerge::TfrmDLGMerge(QWidget* owner, const QString& documentName,
                           const QList<TConflictCopy>& copies)
    : QDialog(owner), m_copies(copies) {
    setObjectName(QStringLiteral("frmDLGMerge"));
    setWindowTitle(QStringLiteral("Merge Conflict Copies"));

    lblIntro = new QLabel(this);
    lblIntro->setObjectName(QStringLiteral("lblIntro"));
    lblIntro->setWordWrap(true);
    lblIntro->setText(
        copies.isEmpty()
            ? QStringLiteral("There is no conflict copy of \u201C%1\u201D beside it.")
                  .arg(documentName)
            : QStringLiteral("Versions of \u201C%1\u201D that a sync tool or Jotwell kept beside "
                             "it. The notes of the ticked ones come into the document: a note "
                             "changed on both sides is kept twice, the older version as a "
                             "\u201C(conflict)\u201D note. Merged copies go to the trash.")
                  .arg(documentName));
    MakeHeadingLabel(lblIntro);

    lvCopies = new QTreeWidget(this);
    lvCopies->setObjectName(QStringLiteral("lvCopies"));
    lvCopies->setRootIsDecorated(false);
    lvCopies->setHeaderLabels(
        {QStringLiteral("Copy"), QStringLiteral("Written"), QStringLiteral("Notes")});
    for (const TConflictCopy& copy : copies) {
        auto* row = new QTreeWidgetItem(lvCopies);
        row->setText(0, QFileInfo(copy.Path).fileName());
        row->setToolTip(0, copy.Path);
        row->setText(1, copy.Written.isValid() ? MomentText(copy.Written) : QString());
        row->setText(2, copy.Notes < 0    ? QStringLiteral("unreadable")
                        : copy.Notes == 0 ? QStringLiteral("no notes")
                        : copy.Incomplete ? QStringLiteral("%1, incomplete").arg(copy.Notes)
                                          : QString::number(copy.Notes));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        row->setFlags(copy.Notes < 0 ? Qt::ItemIsSelectable
                                     : row->flags() | Qt::ItemIsUserCheckable);
        // A file that holds no notes brings nothing, one cut short only its start: they stay
        // where they are unless ticked.
        row->setCheckState(0, copy.Notes <= 0 || copy.Incomplete ? Qt::Unchecked : Qt::Checked);
    }
    lvCopies->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (!copies.isEmpty())
        lvCopies->setCurrentItem(lvCopies->topLevelItem(0));

    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    QPushButton* merge =
        ButtonPanel1->addButton(QStringLiteral("&Merge"), QDialogButtonBox::AcceptRole);
    merge->setObjectName(QStringLiteral("btnMerge"));
    merge->setEnabled(!copies.isEmpty());
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] { done(mrOK); });
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblIntro);
    layout->addWidget(lvCopies, 1);
    layout->addWidget(ButtonPanel1);
    resize(640, 320);
}

// Row i stands for m_copies[i]; sorting the tree, which stays off here, would break that pairing.
// With the first and third of three rows ticked, the result is the paths of m_copies[0] and
// m_copies[2]; with none ticked it is empty.
QStringList TfrmDLGMerge::ChosenCopies() const {
    QStringList chosen;
    for (int i = 0; i < lvCopies->topLevelItemCount() && i < m_copies.size(); ++i)
        if (lvCopies->topLevelItem(i)->checkState(0) == Qt::Checked)
            chosen << m_copies[i].Path;
    return chosen;
}
