#pragma once

// The option records: the application defaults from the settings file and the open
// document's options from its "Options" section.

#include "storage/uBigIni.h"

#include <QString>

// What Jotwell can do beyond its plain behaviour, each only when the user ticks it on the
// settings dialog's "Conveniences" page; all off by default.
struct TConveniences {
    bool ReadableClips = false;     // a clipped page: references decoded, block elements end a line
    bool SortTagPane = false;       // the tag pane by name instead of by first use
    bool CautiousQuestions = false; // a question that deletes or overwrites: Enter is No
    bool AskBeforeDiscard = false;  // Escape or the close box on a typed note asks first
    bool AskBeforeReplace = false;  // Save As and the exports ask before replacing a file
    bool HelpHistory = false;       // the help window's Back button and Alt+Left
    bool ReportHotKeys = false;     // a hot key that cannot be taken is told
    friend bool operator==(const TConveniences&, const TConveniences&) = default;
};

struct rOptions {
    TColor DefaultForeColor = 0;
    TColor DefaultBackColor = 0;
    QString FontName;
    bool DoNotifier = false;
    bool DoBackup = false;
    qint32 MRUStyle = 0;
    bool AutoClip = false;
    TConveniences Conveniences; // application settings only
    friend bool operator==(const rOptions&, const rOptions&) = default;
};

// The settings file's "Options" beyond rOptions.
struct TAppSettings {
    rOptions Options;
    bool Unique = true;
    QString LastDir; // always with a trailing "/"
    bool HasLastDoc = false;
    QString LastDoc;
    // The two global hot keys, as key-sequence texts ("Ctrl+Meta+A": Meta is the Super key).
    QString HotKeyAddNote = QStringLiteral("Ctrl+Meta+A");
    QString HotKeyAddFromClipboard = QStringLiteral("Ctrl+Shift+Meta+A");
};

// Reads the settings file; a missing file or key gives the defaults, and so does a colour
// text that is no colour.
TAppSettings ReadAppSettings(const QString& configFile, const QString& defaultDocument);
// Writes "Options" in its fixed key order and the file.
void WriteAppSettings(const QString& configFile, const TAppSettings& settings);

// The conveniences of the settings file's "Options" (missing keys: off), and writing them
// there after the other keys.
TConveniences ReadConveniences(TBigIniFile& settings);
void WriteConveniences(TBigIniFile& settings, const TConveniences& conveniences);

// Writes a document's five options into its "Options" section: the colours, the font, the
// notifier and the backup flag, in that order.
void WriteDocumentOptions(TBigIniFile& document, const rOptions& options);

// A document's options; missing keys and unreadable colours give white on grey, Times New
// Roman, notifier and backup on.
rOptions ReadDocumentOptions(TBigIniFile& document);
// The initials stored in the document, else the file name's first two characters, else "Jw".
QString ReadDocumentInitials(TBigIniFile& document, const QString& fileName);
QString DefaultInitials(const QString& fileName);
