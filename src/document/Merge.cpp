#include "document/Merge.h"

#include "document/NoteRecord.h"
#include "document/RegionalFormats.h"
#include "storage/uBigIni.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString Content = QStringLiteral("Content");
const QString TitleKey = QStringLiteral("Title");

QStringList sectionLines(TBigIniFile& ini, const QString& section) {
    QStringList lines;
    ini.ReadSectionValues(section, lines);
    return lines;
}

// The section's key=value lines written into target's section of that name.
void copySection(const QStringList& lines, TBigIniFile& target, const QString& section) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            target.WriteString(section, line.left(equals), line.mid(equals + 1));
    }
}

// When the note was last changed, as every reader of stamps reads it (the ISO key first), so
// that the order does not depend on the locales the versions were written and merged in;
// invalid when the stamp is missing or unreadable.
QDateTime modifiedAt(TBigIniFile& ini, const QString& id) {
    return ReadStampKeys(ini, id, TNoteStamp::Modified).Moment;
}

// The other version of a note, kept beside the one that keeps the id.
QString keepAsConflict(const QStringList& lines, TBigIniFile& document) {
    const QString id = NewNoteId();
    copySection(lines, document, id);
    const QString title = document.ReadString(id, TitleKey, QString());
    document.WriteString(id, TitleKey, QStringLiteral("(conflict) ") + title);
    return id;
}

} // namespace

QString NoteFormSection(const QString& noteId) {
    return QStringLiteral("Form_") + noteId;
}

TMergeReport MergeDocument(TBigIniFile& document, TBigIniFile& other) {
    TMergeReport report;
    QStringList order, theirs;
    document.ReadList(Content, order, QString());
    other.ReadList(Content, theirs, QString());
    QHash<QString, QString> here; // upper-case id: the id as the document spells it
    for (const QString& id : std::as_const(order))
        here.insert(id.toUpper(), id);
    QStringList added;
    for (const QString& id : std::as_const(theirs)) {
        if (id.isEmpty())
            continue;
        const QStringList there = sectionLines(other, id);
        const auto mine = here.constFind(id.toUpper());
        if (mine == here.constEnd()) {
            if (there.isEmpty())
                continue; // listed there, but no note behind the id
            copySection(there, document, id);
            const QStringList form = sectionLines(other, NoteFormSection(id));
            if (sectionLines(document, NoteFormSection(id)).isEmpty())
                copySection(form, document, NoteFormSection(id));
            here.insert(id.toUpper(), id);
            added << id;
            ++report.Added;
            continue;
        }
        const QStringList ours = sectionLines(document, *mine);
        if (ours == there || there.isEmpty()) {
            ++report.Same;
            continue;
        }
        const QDateTime ourStamp = modifiedAt(document, *mine);
        const QDateTime theirStamp = modifiedAt(other, id);
        if (theirStamp.isValid() && (!ourStamp.isValid() || theirStamp > ourStamp)) {
            // Theirs is newer: it takes the id, ours is kept beside it.
            added << keepAsConflict(ours, document);
            for (const QString& line : ours)
                if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0)
                    document.DeleteKey(*mine, line.left(equals));
            copySection(there, document, *mine);
        } else {
            added << keepAsConflict(there, document);
        }
        ++report.Conflicts;
    }
    if (!added.isEmpty())
        document.WriteList(Content, order + added);
    return report;
}

QStringList ConflictCopies(const QString& documentPath) {
    const QFileInfo info(documentPath);
    const QString base = QRegularExpression::escape(info.completeBaseName());
    const QString ext = info.suffix().isEmpty()
                            ? QString()
                            : QStringLiteral("\\.") + QRegularExpression::escape(info.suffix());
    const QRegularExpression patterns(
        QStringLiteral("^%1(?:\\.sync-conflict-\\d{8}-\\d{6}-[A-Z0-9]+"
                       "| \\(conflicted copy \\d{4}-\\d{2}-\\d{2} \\d{6}\\)"
                       "| \\(.+'s conflicted copy \\d{4}-\\d{2}-\\d{2}\\)(?: \\(\\d+\\))?"
                       "| \\(\\d{4}-\\d{2}-\\d{2} \\d{2}\\.\\d{2}\\.\\d{2}(?: \\d+)?\\))%2$")
            .arg(base, ext),
        QRegularExpression::CaseInsensitiveOption);
    QFileInfoList found;
    const QFileInfoList entries =
        QDir(info.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (patterns.match(entry.fileName()).hasMatch())
            found << entry;
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo& entry : std::as_const(found))
        paths << entry.absoluteFilePath();
    return paths;
}
