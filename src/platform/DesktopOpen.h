#pragma once

// Opens a file, folder or web address with the desktop's associated program. Tests replace
// the opener to see what would be opened without launching anything.

#include <QUrl>

#include <functional>

bool OpenWithDesktop(const QUrl& url);

// Addresses a note may open without a question: the web, file transfer and mail. Anything
// else a document names (a local program, a script) is not started from a click.
bool IsWebAddress(const QUrl& url);

using DesktopOpener = std::function<bool(const QUrl&)>;
// Replaces the desktop for the rest of the run (an empty function restores it).
void SetDesktopOpenerForTesting(DesktopOpener opener);
