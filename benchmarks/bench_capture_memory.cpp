// Measures the memory a run of captures leaves behind:
//   bench_capture_memory [CAPTURES] [x11 [LINGER_MS]]
// ("x11": on the X display of $DISPLAY instead of the offscreen platform, windows and all;
// LINGER_MS: how long each editor stays open before OK, as a user's would).
// Each capture is the whole add flow of the tray (the editor made, filled, OK'd, the note
// stored, the black-box copy written) on a small document. The resident memory after the
// first 100 captures and after all of them (500 by default) should differ by little: what
// a capture needs is given back when it ends.

#include "BenchSupport.h"
#include "BenchViewer.h"

#include "editing/uDLGEditor.h"
#include "platform/Look.h"
#include "platform/ScreenPlace.h"
#include "platform/WindowPlacement.h"
#include "shell/uMain.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cstring>

namespace {

int LingerMs = 0;

// Fills the editor that the add flow shows and presses OK.
void answerTheEditor(int number) {
    QTimer::singleShot(0, [number] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* editor = qobject_cast<TfrmDLGEditor*>(modal);
        if (modal && !editor) { // a message nobody expects: the figures would mean nothing
            std::fprintf(stderr, "unexpected window: %s\n", qPrintable(modal->windowTitle()));
            std::exit(1);
        }
        // Once it is on the screen and painted, as a user would see it, and has stayed there
        // for a moment (its own timers have run).
        if (!editor || !editor->windowHandle() || !editor->windowHandle()->isExposed()) {
            QTimer::singleShot(5, [number] { answerTheEditor(number); });
            return;
        }
        if (!editor->property("lingered").toBool() && LingerMs > 0) {
            editor->setProperty("lingered", true);
            QTimer::singleShot(LingerMs, [number] { answerTheEditor(number); });
            return;
        }
        editor->txtTitle->setText(QStringLiteral("Captured note %1").arg(number));
        editor->memNote->setFocus();
        for (const QChar c : QStringLiteral("A line typed into the note, number %1.").arg(number)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor->memNote, &press);
        }
        editor->repaint();
        editor->ButtonPanel1->button(QDialogButtonBox::Ok)->setEnabled(true);
        editor->ButtonPanel1->button(QDialogButtonBox::Ok)->click();
    });
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    UseScratchSession(home);
    if (argc > 2 && std::strcmp(argv[2], "x11") == 0)
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (argc > 3)
        LingerMs = std::atoi(argv[3]);
    QApplication app(argc, argv);
    // The program's own look and window rules, as its main() sets them.
    ApplyJotwellLook(app);
    KeepWindowsOnScreen(app);
    KeepModalDialogsInFront(app);
    const int captures = argc > 1 ? std::atoi(argv[1]) : 500;
    if (captures < 100) {
        std::fprintf(stderr, "usage: bench_capture_memory [CAPTURES, at least 100]\n");
        return 2;
    }
    const QString document = home.filePath(QStringLiteral("small.Jotwell"));
    QFile file(document);
    if (!file.open(QIODevice::WriteOnly) || file.write("[Options]\r\nInitials=Sm\r\n\r\n") < 0)
        return 1;
    file.close();
    TfrmMain main;
    main.FormCreate({document});
    long after100 = 0;
    long after10 = 0;
    for (int i = 1; i <= captures; ++i) {
        answerTheEditor(i);
        main.actNoteAddExecute();
        main.WaitForCopies();
        QCoreApplication::processEvents();
        if (i == 10)
            after10 = ResidentBytes();
        if (i == 100)
            after100 = ResidentBytes();
    }
    const long end = ResidentBytes();
    main.FormClose();
    std::printf("resident after 10 captures:  %.1f MB\n", after10 / 1048576.0);
    std::printf("resident after 100 captures: %.1f MB\n", after100 / 1048576.0);
    std::printf("resident after %d captures: %.1f MB\n", captures, end / 1048576.0);
    std::printf("growth from 100 to %d:       %.2f MB\n", captures, (end - after100) / 1048576.0);
    return 0;
}
