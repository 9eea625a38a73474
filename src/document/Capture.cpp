/*
 * Fills new notes with preset values and gathers tags into the settings file. ClipboardNotePresets
 * starts from NewNotePresets and replaces what the clipboard text can supply. HarvestTags collects
 * the tag texts from the document and leaves the merging and writing to HarvestTagTexts, which can
 * also be called directly when the texts are at hand.
 */
#include "document/Capture.h"

#include "document/RegionalFormats.h"
#include "storage/uHelpers.h"

#include <QFileInfo>
#include <QSet>

namespace {

const QString kProperties = QStringLiteral("Properties");

} // namespace

NoteRecord NewNotePresets(TBigIniFile& doc, const rOptions& o, const QDateTime& now) {
    NoteRecord n;
    n.Fore = o.DefaultForeColor;
    n.Back = o.DefaultBackColor;
    n.FontName = o.FontName;
    n.Title = NoteTitlePreset(now);
    n.URL = QStringLiteral("http://");
    n.Subject = doc.ReadString(kProperties, QStringLiteral("Subject"), QString());
    n.Category = doc.ReadString(kProperties, QStringLiteral("Category"), QString());
    n.SubCategory = doc.ReadString(kProperties, QStringLiteral("SubCategory"), QString());
    n.Created = now;
    n.Modified = now;
    return n;
}

NoteRecord ClipboardNotePresets(TBigIniFile& doc, const rOptions& o, const QDateTime& now,
                                const QString& text) {
    NoteRecord n = NewNotePresets(doc, o, now);
    n.Title.clear();
    n.Comment = QStringLiteral("Pasted From Clipboard @ ") + DateToText(now.date()) +
                QLatin1Char(' ') + TimeToText(now.time());
    // Only a text that can be a path is asked about (no NUL, not longer than a path can be).
    if (!text.isEmpty() && !text.contains(QChar(0)) && text.size() < 4096) {
        const QFileInfo info(text);
        // A path that names neither a file nor a folder leaves AssociatedFile as it was preset; a
        // folder is told apart by its trailing separator.
        if (info.isFile())
            n.AssociatedFile = text;
        else if (info.isDir())
            n.AssociatedFile = AddTrailingBackslash(text);
    }
    const QString upper = UpperAscii(text);
    for (const char* scheme : {"HTTP:", "HTTPS:", "FTPS:", "FTP:"})
        if (upper.contains(QLatin1String(scheme)))
            n.URL = OneLine(text);
    // The cut to 50 characters comes before trimming, so a title may be shorter than 50 even for a
    // long text.
    n.Title = OneLine(text.size() >= 50 ? text.left(50) : text).trimmed();
    n.Note = SplitLines(text);
    return n;
}

QString TrayHint(const QString& fileName) {
    return QStringLiteral("Jotwell\n(") + fileName +
           QStringLiteral(")\nL.Click for Viewer\nM.Click To Add Note\nR.Click for Menu");
}

void HarvestTags(TBigIniFile& doc, const QString& configFile) {
    QStringList content;
    // Content holds the ids of the notes, and each id is also the name of that note's section.
    doc.ReadList(QStringLiteral("Content"), content, QString());
    QStringList noteTags;
    noteTags.reserve(content.size());
    for (const QString& id : content)
        noteTags << doc.ReadString(id, QStringLiteral("Tags"), QString());
    HarvestTagTexts(noteTags, doc.ReadString(kProperties, QStringLiteral("Tags"), QString()),
                    configFile);
}

void HarvestTagTexts(const QStringList& noteTags, const QString& documentTags,
                     const QString& configFile) {
    TBigIniFile settings(configFile);
    QStringList master;
    settings.ReadList(QStringLiteral("Tags"), master, QString());
    QSet<QString> known; // folded, for the comparison ignoring case
    for (const QString& tag : master)
        known.insert(tag.toCaseFolded());
    const auto harvest = [&](const QString& tags) {
        for (const QString& tag : TagPieces(tags)) {
            if (!known.contains(tag.toCaseFolded())) {
                // Added at once, so a tag used by several notes enters the list only the first
                // time. New tags go after the existing ones, those of the notes before those of
                // the document.
                known.insert(tag.toCaseFolded());
                master << tag;
            }
        }
    };
    for (const QString& tags : noteTags)
        harvest(tags);
    harvest(documentTags);
    // Runs backwards because removeAt moves the later entries down, and a forward loop would skip
    // one after each removal.
    for (qsizetype i = master.size() - 1; i >= 0; --i)
        if (master[i].trimmed().isEmpty())
            master.removeAt(i);
    settings.WriteList(QStringLiteral("Tags"), master);
    settings.UpdateFile();
}
