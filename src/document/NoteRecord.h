#pragma once

// A note as the rest of Jotwell handles it, and the two flows that store one in a document
// and read it back. The keys and their order in the note's section are fixed: stored files
// depend on them.

#include "storage/uBigIni.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct NoteMeta {
    QString Name;
    QString Contents;
    friend bool operator==(const NoteMeta&, const NoteMeta&) = default;
};

// A creation or modification stamp as the note's section held it when it was read: its
// regional date and time texts and its ISO key. A stamp whose moment is still the one it was
// read as is written back as it stands, also where nobody here can read it; a stamp given a
// new moment is written anew, all three keys.
struct TStampKeys {
    QString Date;        // "CreatedDate" / "ModifiedDate"
    QString Time;        // "CreatedTime" / "ModifiedTime"
    QString Iso;         // "CreatedISO" / "ModifiedISO"
    bool Stored = false; // the section held at least one of them
    QDateTime Moment;    // what they read as; invalid when they read as no one moment
    QDateTime Given;     // the moment the record was given: Moment, or the reader's fallback
    friend bool operator==(const TStampKeys&, const TStampKeys&) = default;
};

struct NoteRecord {
    QString NoteId;
    QString Title;
    QStringList Note;
    QString Subject;
    QString Category;
    QString SubCategory;
    QString Tags;
    TColor Fore = 0;
    TColor Back = 0;
    QString FontName;
    QString URL;
    QString AssociatedFile;
    QDateTime Created;
    QDateTime Modified;
    QString Comment;
    QString Remarks;
    QString Keywords;
    QList<NoteMeta> Meta;
    // The stamps' keys as read (ReadNote); empty for a note made here.
    TStampKeys CreatedKeys;
    TStampKeys ModifiedKeys;
};

// The colours of the colour table that the note readers fall back to.
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;

// A new identifier: "{", 8-4-4-4-12 upper-case hex digits, "}" (38 characters).
QString NewNoteId();

enum class TStoreMode { Add, Edit };

// Add: writes the note's keys into its new section, appends its id to "Content", writes its
// meta data, then the stamps' ISO keys (CreatedISO, ModifiedISO: after every key older
// documents know, which keep their order). A stamp still as it was read is written back as
// it stood (TStampKeys). Edit: erases the section first, then writes the same keys without
// touching "Content". Either way the file is written once, at the end (UpdateFile), so it never
// holds half a change; when that write fails, the change stays in memory and is kept.
void StoreNote(TBigIniFile& document, const NoteRecord& note, TStoreMode mode);
// StoreNote without the write: the change in memory only.
void ApplyNote(TBigIniFile& document, const NoteRecord& note, TStoreMode mode);

// What a reader puts in place of a missing key, and of a colour, date or time that does not
// read: every reader of notes has its own set.
struct TNoteDefaults {
    QString Title;
    QString Subject;
    TColor Fore = clWhite;
    TColor Back = clGray;
    QString FontName;
    QString URL;
    QDateTime Now; // missing or unreadable dates and times
};

TNoteDefaults ViewerNoteDefaults();
TNoteDefaults NoteFormNoteDefaults();
// The editor's: "Note - " and the moment as title, the application's colours and font, the
// document's subject, "http://" as URL.
TNoteDefaults EditorNoteDefaults(TColor appFore, TColor appBack, const QString& appFont,
                                 const QString& documentSubject, const QDateTime& now);

NoteRecord ReadNote(TBigIniFile& document, const QString& noteId, const TNoteDefaults& defaults);

enum class TNoteStamp { Created, Modified };
// A note's stamp as stored: its ISO key when that reads, else its date and time texts
// (StampTextsToMoment). Given is left for the reader of the record to set.
TStampKeys ReadStampKeys(TBigIniFile& document, const QString& noteId, TNoteStamp stamp);

// A note's body as the clipboard takes it: each of its lines ended by CR LF.
QString NoteBodyText(TBigIniFile& document, const QString& noteId);

// Reads a colour text, falling back to the given colour when the text is no colour.
TColor ReadColorOr(TBigIniFile& ini, const QString& section, const QString& key, TColor fallback);

// Raises the ASCII letters only (tags are stored that way).
QString UpperAscii(const QString& text);
// The tags a Tags text names, by the one rule every reader of tags shares (the tag pane's
// counts, the master tag list, the command line's --tag): split at every comma by the list
// rule (SplitText), characters up to 32 trimmed off both ends of each piece, ASCII letters
// raised. Empty pieces and repeats stay: the tag pane counts them; the callers that want
// neither drop them.
QStringList TagPieces(const QString& tags);
