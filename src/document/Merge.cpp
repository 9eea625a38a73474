#include "document/Merge.h"

#include "document/NoteRecord.h"
#include "document/RegionalFormats.h"
#include "storage/uBigIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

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
    // The split is at the first "=", so "Title=a=b" stores "a=b"; a line without a key is skipped.
    // Keys the target already has and lines lacks stay, so replacing a section means deleting its
    // keys first.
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

// The lines of a note as kept beside the version that keeps the id: the title marked.
QStringList asConflict(QStringList lines) {
    for (QString& line : lines)
        if (line.startsWith(TitleKey + QLatin1Char('='), Qt::CaseInsensitive)) {
            line = TitleKey + QStringLiteral("=(conflict) ") + line.mid(TitleKey.size() + 1);
            break;
        }
    return lines;
}

// The conflict notes a document holds already, by their lines: the same version met again
// (two copies with the same bytes, a copy merged twice) is not kept a second time.
class TKeptConflicts {
public:
    explicit TKeptConflicts(TBigIniFile& document) : m_document(document) {}
    bool Contains(const QStringList& lines) {
        if (!m_read) {
            m_read = true;
            QStringList ids;
            m_document.ReadList(Content, ids, QString());
            for (const QString& id : std::as_const(ids))
                if (m_document.ReadString(id, TitleKey, QString())
                        .startsWith(QStringLiteral("(conflict) ")))
                    m_lines.insert(sectionLines(m_document, id).join(QLatin1Char('\n')));
        }
        return m_lines.contains(lines.join(QLatin1Char('\n')));
    }
    void Add(const QStringList& lines) { m_lines.insert(lines.join(QLatin1Char('\n'))); }

private:
    TBigIniFile& m_document;
    bool m_read = false;
    QSet<QString> m_lines;
};

// The other version of a note, kept beside the one that keeps the id; empty when that
// version is kept so already.
QString keepAsConflict(const QStringList& lines, TBigIniFile& document, TKeptConflicts& kept) {
    const QStringList marked = asConflict(lines);
    if (kept.Contains(marked))
        return QString();
    const QString id = NewNoteId();
    copySection(marked, document, id);
    kept.Add(marked);
    return id;
}

} // namespace

QString NoteFormSection(const QString& noteId) {
    return QStringLiteral("Form_") + noteId;
}

bool IsNoteId(QStringView id) {
    static constexpr int Groups[] = {8, 4, 4, 4, 12};
    if (id.size() != 38 || id.front() != u'{' || id.back() != u'}')
        return false;
    qsizetype at = 1;
    for (int group = 0; group < 5; ++group) {
        if (group > 0 && id[at++] != u'-')
            return false;
        for (int i = 0; i < Groups[group]; ++i, ++at) {
            const char16_t c = id[at].unicode();
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
                return false;
        }
    }
    return at == 37;
}

qsizetype CountNotes(TBigIniFile& ini) {
    QStringList ids;
    ini.ReadList(Content, ids, QString());
    QSet<QString> seen;
    for (const QString& id : std::as_const(ids)) {
        if (!IsNoteId(id) || seen.contains(id.toUpper()))
            continue;
        const qsizetype section = ini.SectionIndex(TUtf8(id));
        if (section >= 0 && !ini.SectionLines(section).empty())
            seen.insert(id.toUpper());
    }
    return seen.size();
}

bool IsSameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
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
    TKeptConflicts kept(document);
    for (const QString& id : std::as_const(theirs)) {
        if (!IsNoteId(id))
            continue; // not a note: whatever section it names stays the document's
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
        QString conflict;
        if (theirStamp.isValid() && (!ourStamp.isValid() || theirStamp > ourStamp)) {
            // Theirs is newer: it takes the id, ours is kept beside it.
            conflict = keepAsConflict(ours, document, kept);
            for (const QString& line : ours)
                if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0)
                    document.DeleteKey(*mine, line.left(equals));
            copySection(there, document, *mine);
        } else {
            conflict = keepAsConflict(there, document, kept);
        }
        if (conflict.isEmpty()) {
            ++report.Same; // that version is kept beside it already
            continue;
        }
        added << conflict;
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
    // Letter case counts: "notes.Jotwell" is another document than "Notes.Jotwell". No part
    // between the name and the extension takes a bracket, which may be another name's.
    const QString date = QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}");
    const QRegularExpression patterns(
        QStringLiteral("^%1(?:\\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]+"         // Syncthing
                       "| \\(conflicted copy %3 [0-9]{6}\\)"                        // Nextcloud
                       "| \\([^()]+'s conflicted copy %3\\)(?: \\([0-9]+\\))?"      // Dropbox
                       "| \\(%3 [0-9]{2}\\.[0-9]{2}\\.[0-9]{2}(?: [0-9]+)?\\))%2$") // Jotwell
            .arg(base, ext, date));
    QFileInfoList found;
    const QFileInfoList entries =
        QDir(info.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (patterns.match(entry.fileName()).hasMatch() &&
            !IsSameFile(entry.absoluteFilePath(), documentPath))
            found << entry;
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo& entry : std::as_const(found))
        paths << entry.absoluteFilePath();
    return paths;
}
