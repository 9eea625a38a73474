/*
 * Offers the master tags of a settings file as a sorted list of check boxes. The constructor reads
 * and sorts the tags, and CheckedTags collects the ticked ones from the widget afterwards. The
 * settings file is only read: neither the sorting nor the ticks are stored.
 */
#include "dialogs/uDLGTagSelector.h"

#include "dialogs/ModalResults.h"
#include "document/AppFolders.h"
#include "storage/uBigIni.h"
#include "storage/uHelpers.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

TfrmDLGTagSelector::TfrmDLGTagSelector(QWidget* owner, const QString& configFile)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDLGTagSelector"));
    setWindowTitle(QStringLiteral("Jotwell Tag Selector"));

    lbTags = new QListWidget(this);
    lbTags->setObjectName(QStringLiteral("lbTags"));
    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] { done(mrOK); });
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(lbTags, 1);
    layout->addWidget(ButtonPanel1);
    setFixedSize(442, 355);

    // FormCreate: the master tag list, shown sorted, nothing checked.
    TBigIniFile settings(configFile.isEmpty() ? ConfigFileName() : configFile);
    QStringList tags;
    settings.ReadList(QStringLiteral("Tags"), tags, QString());
    SortIgnoringCase(tags);
    for (const QString& tag : tags) {
        // Giving the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(tag, lbTags);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is what makes the check box appear; an item without one shows plain
        // text.
        item->setCheckState(Qt::Unchecked);
    }
}

// Reads the ticks straight from the list, so it works only while the dialog object exists, and it
// does not know whether OK or Cancel was pressed. TfrmDLGTags checks the result before calling it.
QStringList TfrmDLGTagSelector::CheckedTags() const {
    QStringList checked;
    for (int i = 0; i < lbTags->count(); ++i)
        if (lbTags->item(i)->checkState() == Qt::Checked)
            checked << lbTags->item(i)->text();
    return checked;
}
