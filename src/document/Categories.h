#pragma once

// The category list of the settings file, as the note editor offers and stores it.

#include <QString>
#include <QStringList>

// The categories an editor offers: the stored entries that are not blank, each once
// (ignoring case), untrimmed, in stored order.
QStringList OfferedCategories(const QStringList& stored);
// The list stored when an editor closes: the offered entries plus the two boxes' texts when
// new, without blank entries, sorted ignoring case.
QStringList CategoriesToStore(QStringList offered, const QString& category,
                              const QString& subCategory);
// What every dialog with the two category boxes does when it closes: CategoriesToStore
// written to the settings file's "Categories" list. Throws EInOutError when it cannot be
// written.
void StoreCategories(const QString& configFile, const QStringList& offered, const QString& category,
                     const QString& subCategory);
