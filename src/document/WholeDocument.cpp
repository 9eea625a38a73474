#include "document/WholeDocument.h"

#include "storage/uBigIni.h"

#include <QSet>

namespace {

const QString Content = QStringLiteral("Content");

} // namespace

qsizetype CompleteNoteCount(TBigIniFile& doc) {
    qsizetype complete = 0;
    for (QByteArrayView id : doc.ReadListBytes(Content))
        if (!id.isEmpty() && doc.HasSection(id))
            ++complete;
    return complete;
}

bool IsWholeDocument(TBigIniFile& doc, TBigIniFile* known) {
    if (!doc.LoadedClosed())
        return false;
    const std::vector<QByteArrayView> ids = doc.ReadListBytes(Content);
    // A count the items do not reach: the list itself was cut (the reader keeps the items
    // there are, see ItemCount).
    const qint32 count = doc.ReadInteger(Content, QStringLiteral("Count"), 0);
    if (count > 0 && qsizetype(ids.size()) < count)
        return false;
    QSet<QByteArray> listedThere; // made only when the document lacks a section
    bool knownRead = false;
    for (QByteArrayView id : ids) {
        if (id.isEmpty() || doc.HasSection(id))
            continue;
        if (!known)
            return false;
        if (!knownRead) {
            for (QByteArrayView old : known->ReadListBytes(Content))
                listedThere.insert(old.toByteArray().toUpper());
            knownRead = true;
        }
        if (!listedThere.contains(id.toByteArray().toUpper()) || known->HasSection(id))
            return false;
    }
    return true;
}
