// What opening and closing a note form leaves behind: a form opened, shown and closed again
// CYCLES times (default 1100) on one note, the resident memory after the first 100 cycles
// and after all of them:   bench_noteforms [CYCLES]
// It ends with a "ratio kept per form" line: the bytes each cycle after the first 100 kept.
// Run it on the desktop's own platform too (QT_QPA_PLATFORM=xcb under Xvfb).

#include "BenchSupport.h"

#include "editing/uNote.h"
#include "shell/uMain.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QTemporaryDir home;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    UseScratchSession(home);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? QByteArray(argv[1]).toInt() : 1100;
    const QString doc = home.filePath(QStringLiteral("forms.Jotwell"));
    QFile file(doc);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("[Content]\r\nCount=1\r\n1={A}\r\n\r\n[{A}]\r\nTitle=a pinned note\r\n"
                   "NoteCount=2\r\nNoteLine0=one line\r\nNoteLine1=and another\r\n"
                   "Fore=0\r\nBack=12648447\r\n\r\n") < 0)
        return 1;
    file.close();
    TfrmMain main;
    main.FormCreate({doc});
    const auto cycle = [&] {
        main.OpenNoteForm(QStringLiteral("{A}"));
        QCoreApplication::processEvents();
        main.CloseNoteForms({QStringLiteral("{A}")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 100; ++i)
        cycle();
    const long warm = ResidentBytes();
    for (int i = 100; i < cycles; ++i)
        cycle();
    const long after = ResidentBytes();
    std::printf("resident after 100 cycles: %.1f MiB, after %d: %.1f MiB\n",
                double(warm) / (1 << 20), cycles, double(after) / (1 << 20));
    PrintRatio("kept per form", double(after - warm) / std::max(1, cycles - 100));
    main.FormClose();
    return 0;
}
