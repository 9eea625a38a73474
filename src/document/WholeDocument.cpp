#include "document/WholeDocument.h"

#include "storage/Parts.h"
#include "storage/uBigIni.h"

#include <QSet>

namespace {

const QString Content = QStringLiteral("Content");

} // namespace

qsizetype CompleteNoteCount(TBigIniFile& doc) {
    qsizetype complete = 0;
    for (QByteArrayView id : doc.ReadListBytes(Content))
        if (!id.isEmpty() && doc.HasSectionShared(id))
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
    // Every listed id looked up, in parts, one a core: the lookups change nothing.
    const int parts = PartsFor(ids.size(), 16384);
    std::vector<std::vector<size_t>> missing;
    missing.resize(size_t(parts));
    RunInParts(ids.size(), parts, [&](int part, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (!ids[i].isEmpty() && !doc.HasSectionShared(ids[i]))
                missing[size_t(part)].push_back(i);
    });
    QSet<QByteArray> listedThere; // made only when the document lacks a section
    bool knownRead = false;
    for (const std::vector<size_t>& inPart : missing) {
        for (const size_t i : inPart) {
            if (!known)
                return false;
            if (!knownRead) {
                for (QByteArrayView old : known->ReadListBytes(Content))
                    listedThere.insert(old.toByteArray().toUpper());
                knownRead = true;
            }
            if (!listedThere.contains(ids[i].toByteArray().toUpper()) || known->HasSection(ids[i]))
                return false;
        }
    }
    return true;
}
