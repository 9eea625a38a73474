#pragma once

// What a document file holds, read afresh from the disk: its Content list and a note's title.

#include "storage/uBigIni.h"

#include <QStringList>

inline QStringList contentOf(const QString& path) {
    TBigIniFile doc(path);
    QStringList ids;
    doc.ReadList(QStringLiteral("Content"), ids, QString());
    return ids;
}

// "<none>" when the note has no title (or no section).
inline QString titleOf(const QString& path, const QString& id) {
    TBigIniFile doc(path);
    return doc.ReadString(id, QStringLiteral("Title"), QStringLiteral("<none>"));
}
