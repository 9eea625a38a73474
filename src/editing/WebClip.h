#pragma once

// Clipping a web page into a note: the page at the editor's URL is fetched, flattened to
// text and put into the body, with a remark that says where and when it came from.

#include <QStringList>

class TfrmDLGEditor;
class QByteArray;

// The editor's clip without any question or message (only the download's own warning):
// for a note added from the clipboard while AutoClip is on.
void AutoClipPage(TfrmDLGEditor& editor);

// The text of a page's bytes: by the charset of the Content-Type, else of the page's own
// <meta> declaration, else UTF-8.
QString PageText(const QByteArray& bytes, const QByteArray& contentType);
// How a page becomes text: its tags removed and nothing else, or as readable text (block
// elements end a line, character references decoded).
enum class TClipText { AsWritten, Readable };
// A page's bytes as the body of a note: its text flattened, each line trimmed, no two empty
// lines in a row and none at either end. Linear in time and memory.
QStringList ClipLines(const QByteArray& bytes, const QByteArray& contentType,
                      TClipText form = TClipText::AsWritten);
