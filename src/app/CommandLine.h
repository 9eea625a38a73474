#pragma once

// Jotwell's commands for scripts. They run on a plain core application, without a display,
// never start or reach the running instance, and only read the document:
//
//   jotwell list DOC                                  id, title and tags of every note
//   jotwell export cards|summary|urls DOC OUT [--tag TAG]
//   jotwell --help | -h,  jotwell --version
//
// Anything else on the command line is for the program itself (documents to open,
// --add-note, --add-from-clipboard).

#include <QStringList>

#include <cstdio>

// Whether the arguments (without the program's name) are one of these commands.
bool IsCommandLineCommand(const QStringList& arguments);
// Runs the command; the exit code: 0 done, 1 failed (a message on err), 2 not understood.
int RunCommandLine(const QStringList& arguments, std::FILE* out, std::FILE* err);
