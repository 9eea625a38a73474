#include "document/NoteRecord.h"

#include "document/RegionalFormats.h"
#include "storage/uHelpers.h"

#include <QUuid>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Title");
const QString kNote = QStringLiteral("Note");
const QString kSubject = QStringLiteral("Subject");
const QString kCategory = QStringLiteral("Category");
const QString kSubCategory = QStringLiteral("SubCategory");
const QString kTags = QStringLiteral("Tags");
const QString kFore = QStringLiteral("Fore");
const QString kBack = QStringLiteral("Back");
const QString kFontName = QStringLiteral("FontName");
const QString kURL = QStringLiteral("URL");
const QString kAssociatedFile = QStringLiteral("AssociatedFile");
const QString kCreatedDate = QStringLiteral("CreatedDate");
const QString kModifiedDate = QStringLiteral("ModifiedDate");
const QString kCreatedTime = QStringLiteral("CreatedTime");
const QString kModifiedTime = QStringLiteral("ModifiedTime");
const QString kCreatedISO = QStringLiteral("CreatedISO");
const QString kModifiedISO = QStringLiteral("ModifiedISO");
const QString kComment = QStringLiteral("Comment");
const QString kRemarks = QStringLiteral("Remarks");
const QString kKeywords = QStringLiteral("Keywords");
const QString kMetaCount = QStringLiteral("MetaCount");
const QString kContent = QStringLiteral("Content");

// Variables are numbered from 0, so the first is VarName0 with VarContents0. ReadNote passes the
// same two prefixes to ItemCount as literals; they have to change together with these.
QString varName(qsizetype i) {
    return QStringLiteral("VarName") + QString::number(i);
}
QString varContents(qsizetype i) {
    return QStringLiteral("VarContents") + QString::number(i);
}

// A stamp read for a record: a stamp that is missing or does not read takes the fallback.
TStampKeys readStamp(TBigIniFile& ini, const QString& id, TNoteStamp stamp,
                     const QDateTime& fallback) {
    TStampKeys keys = ReadStampKeys(ini, id, stamp);
    keys.Given = keys.Moment.isValid() ? keys.Moment : fallback;
    return keys;
}

// The texts a stamp is written as: those it was read from while it keeps that moment (the
// ISO key only where it had one: a moment guessed from regional texts is not made into a
// stamp every reader would trust), else all three anew from the moment.
struct TStampTexts {
    QString Date, Time, Iso;
};

TStampTexts stampTexts(const QDateTime& moment, const TStampKeys& read) {
    if (read.Stored && moment == read.Given)
        return {read.Date, read.Time, read.Iso};
    const QDateTime local = moment.toLocalTime();
    return {DateToText(local.date()), TimeToText(local.time()), MomentToIsoText(local)};
}

} // namespace

QString NewNoteId() {
    // Qt writes the hex digits in lower case; raising them gives the promised form and leaves
    // braces and hyphens alone.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void StoreNote(TBigIniFile& doc, const NoteRecord& note, TStoreMode mode) {
    // To store several notes with a single write, call ApplyNote for each and UpdateFile once
    // afterwards.
    ApplyNote(doc, note, mode);
    doc.UpdateFile();
}

void ApplyNote(TBigIniFile& doc, const NoteRecord& note, TStoreMode mode) {
    const QString& id = note.NoteId;
    // Everything is changed in memory first and written once: a crash or a failed save
    // leaves the file as it was before or as it is after, never a note that Content does
    // not list. After a failed save the change stays in memory for the next write.
    if (mode == TStoreMode::Edit)
        doc.EraseSection(id);
    doc.WriteString(id, kTitle, note.Title);
    WriteMultiLine(&doc, id, kNote, &note.Note);
    doc.WriteString(id, kSubject, note.Subject);
    doc.WriteString(id, kCategory, note.Category);
    doc.WriteString(id, kSubCategory, note.SubCategory);
    doc.WriteString(id, kTags, note.Tags);
    doc.WriteColor(id, kFore, note.Fore);
    doc.WriteColor(id, kBack, note.Back);
    doc.WriteString(id, kFontName, note.FontName);
    doc.WriteString(id, kURL, note.URL);
    doc.WriteString(id, kAssociatedFile, note.AssociatedFile);
    const TStampTexts created = stampTexts(note.Created, note.CreatedKeys);
    const TStampTexts modified = stampTexts(note.Modified, note.ModifiedKeys);
    doc.WriteString(id, kCreatedDate, created.Date);
    doc.WriteString(id, kModifiedDate, modified.Date);
    doc.WriteString(id, kCreatedTime, created.Time);
    doc.WriteString(id, kModifiedTime, modified.Time);
    doc.WriteString(id, kComment, note.Comment);
    doc.WriteString(id, kRemarks, note.Remarks);
    doc.WriteString(id, kKeywords, note.Keywords);

    if (mode == TStoreMode::Add && !doc.AppendToList(kContent, id)) {
        QStringList content;
        doc.ReadList(kContent, content, QString());
        content.append(id);
        doc.WriteList(kContent, content);
    }

    doc.WriteInteger(id, kMetaCount, qint32(note.Meta.size()));
    for (qsizetype i = 0; i < note.Meta.size(); ++i) {
        doc.WriteString(id, varName(i), note.Meta[i].Name);
        doc.WriteString(id, varContents(i), note.Meta[i].Contents);
    }
    // After every key older documents know, so that those keep their places.
    if (!created.Iso.isEmpty())
        doc.WriteString(id, kCreatedISO, created.Iso);
    if (!modified.Iso.isEmpty())
        doc.WriteString(id, kModifiedISO, modified.Iso);
}

// Title, Subject and URL stay empty. NoteRows.cpp repeats these colours and this font as text for
// the rows of the list, so a change here needs the same change there.
TNoteDefaults ViewerNoteDefaults() {
    TNoteDefaults d;
    d.Fore = clWhite;
    d.Back = clGray;
    d.FontName = QStringLiteral("Times New Roman");
    d.Now = CurrentDateTime();
    return d;
}

// A note without stored colours reads as black on white here, but as white on grey with the
// viewer's set.
TNoteDefaults NoteFormNoteDefaults() {
    TNoteDefaults d;
    d.Title = QStringLiteral("Untitled");
    d.Fore = clBlack;
    d.Back = clWhite;
    d.FontName = QStringLiteral("Times New Roman");
    d.Now = CurrentDateTime();
    return d;
}

// The title and the fallback moment come from the one now passed in, so they cannot disagree if
// the clock moves on between two calls.
TNoteDefaults EditorNoteDefaults(TColor appFore, TColor appBack, const QString& appFont,
                                 const QString& documentSubject, const QDateTime& now) {
    TNoteDefaults d;
    d.Title = NoteTitlePreset(now);
    d.Subject = documentSubject;
    d.Fore = appFore;
    d.Back = appBack;
    d.FontName = appFont;
    d.URL = QStringLiteral("http://");
    d.Now = now;
    return d;
}

TColor ReadColorOr(TBigIniFile& ini, const QString& section, const QString& key, TColor fallback) {
    // The fallback passed to ReadColor serves a missing key; the catch serves a text that is no
    // colour. Other exceptions go on to the caller.
    try {
        return ini.ReadColor(section, key, fallback);
    } catch (const EColorConvertError&) {
        return fallback;
    }
}

NoteRecord ReadNote(TBigIniFile& doc, const QString& id, const TNoteDefaults& d) {
    NoteRecord note;
    note.NoteId = id;
    note.Title = doc.ReadString(id, kTitle, d.Title);
    ReadMultiLine(&doc, id, kNote, &note.Note);
    note.Subject = doc.ReadString(id, kSubject, d.Subject);
    note.Category = doc.ReadString(id, kCategory, QString());
    note.SubCategory = doc.ReadString(id, kSubCategory, QString());
    note.Tags = doc.ReadString(id, kTags, QString());
    note.Fore = ReadColorOr(doc, id, kFore, d.Fore);
    note.Back = ReadColorOr(doc, id, kBack, d.Back);
    note.FontName = doc.ReadString(id, kFontName, d.FontName);
    note.URL = doc.ReadString(id, kURL, d.URL);
    note.AssociatedFile = doc.ReadString(id, kAssociatedFile, QString());
    note.CreatedKeys = readStamp(doc, id, TNoteStamp::Created, d.Now);
    note.ModifiedKeys = readStamp(doc, id, TNoteStamp::Modified, d.Now);
    note.Created = note.CreatedKeys.Given;
    note.Modified = note.ModifiedKeys.Given;
    note.Comment = doc.ReadString(id, kComment, QString());
    note.Remarks = doc.ReadString(id, kRemarks, QString());
    note.Keywords = doc.ReadString(id, kKeywords, QString());
    // The variables follow the engine's count rule, like lists: a damaged count neither
    // invents variables nor hides stored ones.
    const qint64 count = doc.ItemCount(
        id, kMetaCount, {QStringLiteral("VarName"), QStringLiteral("VarContents")}, 0);
    for (qint64 i = 0; i < count; ++i)
        note.Meta.append(
            {doc.ReadString(id, varName(i), QStringLiteral("Variable") + QString::number(i)),
             doc.ReadString(id, varContents(i), QString())});
    return note;
}

TStampKeys ReadStampKeys(TBigIniFile& doc, const QString& id, TNoteStamp stamp) {
    const bool created = stamp == TNoteStamp::Created;
    TStampKeys keys;
    keys.Date = doc.ReadString(id, created ? kCreatedDate : kModifiedDate, QString());
    keys.Time = doc.ReadString(id, created ? kCreatedTime : kModifiedTime, QString());
    keys.Iso = doc.ReadString(id, created ? kCreatedISO : kModifiedISO, QString());
    keys.Stored = !keys.Date.isEmpty() || !keys.Time.isEmpty() || !keys.Iso.isEmpty();
    keys.Moment = IsoTextToMoment(keys.Iso);
    if (!keys.Moment.isValid())
        keys.Moment = StampTextsToMoment(keys.Date, keys.Time);
    return keys;
}

// Letters outside a to z stay as they are, so "café" becomes "CAFé". QString::toUpper would raise
// those too and could change the length, as "ß" becomes "SS".
QString UpperAscii(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

// The last line gets its CR LF too: the lines "a" and "b" give "a\r\nb\r\n", and a body of no
// lines gives an empty text.
QString NoteBodyText(TBigIniFile& document, const QString& noteId) {
    QStringList lines;
    ReadMultiLine(&document, noteId, kNote, &lines);
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Trimming and raising make " work" and "Work" the same piece, which CountTagTexts relies on when
// it uses pieces as hash keys. "work, ,Home" gives "WORK", an empty piece and "HOME".
QStringList TagPieces(const QString& tags) {
    QStringList pieces;
    SplitText(pieces, tags, QLatin1Char(','));
    for (QString& piece : pieces)
        piece = UpperAscii(TrimControls(piece));
    return pieces;
}
