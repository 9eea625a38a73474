// Measures storing a captured note into a large document, as a ratio to W, the machine's
// write and flush of the same file measured in the same run:   bench_capture FILE
// The capture path after the editor: the note stored and the file written (StoreNote), then
// the viewer brought up to date with the new row and the tag pane. The black-box copy runs
// on its own thread and is waited for outside the timing.

#include "BenchViewer.h"

#include "document/NoteRecord.h"
#include "shell/uMain.h"
#include "viewer/uVIewer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QTemporaryDir home;
    UseScratchSession(home);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_capture FILE\n");
        return 2;
    }
    TViewerBench bench(home, argv[1]);
    const double load = bench.Load;
    TfrmMain& main = bench.Main;
    TfrmViewer* viewer = bench.Viewer;

    double capture = 1e300;
    for (int i = 0; i < 3; ++i) {
        NoteRecord note;
        note.NoteId = NewNoteId();
        note.Title = QStringLiteral("Captured %1").arg(i);
        note.Note = {QStringLiteral("A note taken while the document is large.")};
        note.Tags = QStringLiteral("BENCH,WORK");
        capture = std::min(capture, BestOf(1, [&] {
                               StoreNote(main.Document(), note, TStoreMode::Add);
                               viewer->NoteStored(note.NoteId);
                               QCoreApplication::processEvents();
                           }));
        main.WaitForCopies();
    }
    const double reload = BestOf(3, [&] {
        viewer->LoadDocument();
        QCoreApplication::processEvents();
    });
    main.WaitForCopies();

    PrintFigure("floor F: read + index", bench.Floors.F);
    PrintFigure("floor W: write + fsync", bench.Floors.W);
    PrintFigure("engine: load", load);
    PrintFigure("capture: store + viewer row", capture);
    PrintFigure("viewer: full LoadDocument", reload);
    PrintRatio("capture", capture / bench.Floors.W);
    PrintRatio("reload", reload / bench.Floors.F);
    return 0;
}
