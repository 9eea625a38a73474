// Measures how fast the note editor shows and reads back a long single-line body:
//   bench_editor [MIB [words|word]]
// A clipboard line of that many MiB (default 1) is preset into the editor as body and URL,
// the editor is shown and painted, the validation runs once, and the note is read back.
// It ends with "ratio NAME X" lines for scripts: each time over 1 s.

#include "BenchSupport.h"

#include "document/NoteRecord.h"
#include "editing/uDLGEditor.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstring>

int main(int argc, char** argv) {
    QTemporaryDir home;
    UseScratchSession(home);
    QApplication app(argc, argv);
    const double mib = argc > 1 ? std::atof(argv[1]) : 1.0;
    const bool words = !(argc > 2 && std::strcmp(argv[2], "word") == 0);
    if (mib <= 0) {
        std::fprintf(stderr, "usage: bench_editor [MIB [words|word]]\n");
        return 2;
    }

    // One line of words, as a long paste from a web page gives it, or of one endless word,
    // as a paste of encoded data does (the harder case for wrapping).
    const qsizetype size = qsizetype(mib * 1024 * 1024);
    QString line;
    line.reserve(size);
    const QString word =
        words ? QStringLiteral("lorem ipsum dolor sit amet, ") : QStringLiteral("0123456789abcdef");
    while (line.size() < size)
        line += word;
    line.truncate(size);

    NoteRecord note;
    note.Title = QStringLiteral("A long line");
    note.Note = QStringList{line};
    note.URL = line; // a clipboard text with an address in it goes to the URL field whole
    note.Created = note.Modified = QDateTime::currentDateTime();

    TfrmDLGEditor editor(nullptr, home.filePath(QStringLiteral("settings.cfg")));
    QElapsedTimer timer;
    timer.start();
    editor.PresetNote(note);
    editor.show();
    editor.repaint();
    editor.memNote->viewport()->repaint();
    QCoreApplication::processEvents();
    const double shown = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    editor.CanAccept();
    const double validated = double(timer.nsecsElapsed()) / 1e6;

    editor.hide(); // as after OK
    timer.restart();
    const NoteRecord back = editor.ReadNote();
    const double read = double(timer.nsecsElapsed()) / 1e6;
    if (back.Note != note.Note || back.URL != note.URL) {
        std::fprintf(stderr, "the note read back differs from the one preset\n");
        return 1;
    }

    std::printf("body: one line of %lld characters\n", qint64(line.size()));
    PrintFigure("editor: preset, show and paint", shown);
    PrintFigure("editor: validation tick", validated);
    PrintFigure("editor: read back", read);
    std::printf("peak memory %.0f MB\n", double(PeakResidentBytes()) / 1e6);
    PrintRatio("show", shown / 1000.0);
    PrintRatio("validate", validated / 1000.0);
    PrintRatio("read", read / 1000.0);
    editor.hide();
    return 0;
}
