/*
 * Keeps notes that have not reached their document's file in a separate recovery document, and
 * brings them back from there. KeepForRecovery takes one record, KeepUnsavedNotes finds the notes
 * that differ from the file, and both save the recovery document. ApplyRecoveredNotes copies into
 * the open document in memory only, so its caller must save that, and it leaves the recovery
 * document as it was.
 */
#include "document/Recovery.h"

#include "document/AppFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kContent = QStringLiteral("Content");

// A section's lines, copied key by key (a line without "=" is kept as a key of no value).
void copySection(TBigIniFile& from, TBigIniFile& to, const QString& section) {
    QStringList lines;
    from.ReadSectionValues(section, lines);
    // Without the erase, keys that the source no longer has would survive in the target.
    to.EraseSection(section);
    for (const QString& line : lines) {
        // Only the first "=" divides: "Title=a=b" is key "Title" with value "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            to.WriteString(section, line, QString());
        else
            to.WriteString(section, line.left(equals), line.mid(equals + 1));
    }
}

void listNote(TBigIniFile& doc, const QString& id) {
    QStringList content;
    doc.ReadList(kContent, content, QString());
    // A listed note keeps its place; a new one goes to the end.
    if (!content.contains(id)) {
        content << id;
        doc.WriteList(kContent, content);
    }
}

// A section missing from both files counts as the same, one missing from a single file as
// different.
bool sameLines(TBigIniFile& a, TBigIniFile& b, const QString& section) {
    const QByteArray name = section.toUtf8();
    const qsizetype ia = a.SectionIndex(name);
    const qsizetype ib = b.SectionIndex(name);
    if (ia < 0 || ib < 0)
        return ia == ib;
    return a.SectionLines(ia) == b.SectionLines(ib);
}

std::unique_ptr<TBigIniFile> openRecovery(const QString& path) {
    // The folder has to exist before UpdateFile can write there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return std::make_unique<TBigIniFile>(path);
}

} // namespace

QString RecoveryFileName() {
    return AppDataDir() + QStringLiteral("Recovered.Jotwell");
}

void KeepForRecovery(const NoteRecord& note, const QString& path) {
    auto recovery = openRecovery(path);
    // Edit leaves Content alone, which works because both keeping functions list a note when they
    // first store it.
    ApplyNote(*recovery, note,
              recovery->HasSection(note.NoteId.toUtf8()) ? TStoreMode::Edit : TStoreMode::Add);
    recovery->UpdateFile();
}

qsizetype KeepUnsavedNotes(TBigIniFile& doc, const QString& path) {
    std::unique_ptr<TBigIniFile> stored;
    try {
        // A second reading of the file on disk, to compare with what doc holds in memory.
        stored = std::make_unique<TBigIniFile>(doc.FileName());
    } catch (const EJotwellError&) {
        stored = std::make_unique<TBigIniFile>(QString()); // unreadable: every note counts
    }
    QStringList content;
    doc.ReadList(kContent, content, QString());
    QStringList unsaved;
    for (const QString& id : content)
        if (!id.isEmpty() && doc.HasSection(id.toUtf8()) && !sameLines(doc, *stored, id))
            unsaved << id;
    stored->DiscardChanges();
    // Leaving here creates no recovery folder or file when nothing is unsaved.
    if (unsaved.isEmpty())
        return 0;
    auto recovery = openRecovery(path);
    for (const QString& id : unsaved) {
        copySection(doc, *recovery, id);
        listNote(*recovery, id);
    }
    recovery->UpdateFile();
    return unsaved.size();
}

QStringList RecoveredNotes(TBigIniFile& recovery) {
    QStringList content;
    recovery.ReadList(kContent, content, QString());
    QStringList ids;
    // Empty entries, ids without a section and repeats are dropped, so each note is applied once.
    for (const QString& id : content)
        if (!id.isEmpty() && recovery.HasSection(id.toUtf8()) && !ids.contains(id))
            ids << id;
    return ids;
}

void ApplyRecoveredNotes(TBigIniFile& recovery, TBigIniFile& doc) {
    for (const QString& id : RecoveredNotes(recovery)) {
        // Replaces the document's whole section without comparing Modified stamps.
        copySection(recovery, doc, id);
        listNote(doc, id);
    }
}
