/*
 * Prepares the category list for display and for saving. OfferedCategories cleans what was stored,
 * CategoriesToStore adds the two names in use and sorts, and StoreCategories writes that result to
 * the settings file.
 */
#include "document/Categories.h"

#include "storage/uBigIni.h"
#include "storage/uHelpers.h"

QStringList OfferedCategories(const QStringList& stored) {
    QStringList offered;
    for (const QString& entry : stored) {
        if (entry.trimmed().isEmpty())
            continue;
        // Of entries that differ only in case, the first keeps its spelling and its place.
        if (!offered.contains(entry, Qt::CaseInsensitive))
            offered << entry;
    }
    return offered;
}

QStringList CategoriesToStore(QStringList list, const QString& category,
                              const QString& subCategory) {
    // The second name is checked after the first was added, so a subcategory equal to its category
    // is stored once.
    for (const QString& text : {category, subCategory})
        if (!list.contains(text, Qt::CaseInsensitive) && !text.trimmed().isEmpty())
            list << text;
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i].trimmed().isEmpty())
            list.removeAt(i);
    SortIgnoringCase(list);
    return list;
}

void StoreCategories(const QString& configFile, const QStringList& offered, const QString& category,
                     const QString& subCategory) {
    TBigIniFile settings(configFile);
    settings.WriteList(QStringLiteral("Categories"),
                       CategoriesToStore(offered, category, subCategory));
    settings.UpdateFile();
}
