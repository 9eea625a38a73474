#pragma once

// What the capture flows put into a new note, and the tag harvest that keeps the master tag
// list of the settings file a superset of the tags a document uses.

#include "document/NoteRecord.h"
#include "document/Options.h"

#include <QDateTime>
#include <QString>

// A new note as the add flow presets the editor: the document's default colours and font,
// its properties' subject and categories, "Note - " and the moment as title, "http://".
NoteRecord NewNotePresets(TBigIniFile& document, const rOptions& documentOptions,
                          const QDateTime& now);

// The same from a clipboard text: title and body from the text, an existing file or folder
// as associated file, a text naming an HTTP, HTTPS, FTPS or FTP address as URL, and a
// comment saying where it came from. One-line fields get the text's line breaks and other
// control characters as blanks; the body is the text cut at CR and LF only.
NoteRecord ClipboardNotePresets(TBigIniFile& document, const rOptions& documentOptions,
                                const QDateTime& now, const QString& clipboardText);

// "Jotwell", "(file name)" and the three mouse hints, one per line.
QString TrayHint(const QString& fileName);

// Merges the tags of every listed note and of the document's properties into the settings
// file's "Tags" list: capitals, trimmed, each once; empty entries go; nothing is sorted.
void HarvestTags(TBigIniFile& document, const QString& configFile);
// The same from the Tags texts of the listed notes already at hand (the viewer's rows).
void HarvestTagTexts(const QStringList& noteTags, const QString& documentTags,
                     const QString& configFile);
