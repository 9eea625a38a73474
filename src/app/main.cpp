#include "app/CommandLine.h"
#include "app/JotwellApplication.h"
#include "dialogs/uErrors.h"
#include "document/AppFolders.h"
#include "document/Autostart.h"
#include "document/Options.h"
#include "platform/Look.h"
#include "platform/ScreenPlace.h"
#include "platform/SingleInstance.h"
#include "platform/WindowPlacement.h"
#include "shell/uMain.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
    // The commands for scripts come first: no display, no running instance, no tray.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    if (IsCommandLineCommand(words)) {
        QCoreApplication core(argc, argv);
        return RunCommandLine(core.arguments().mid(1), stdout, stderr);
    }

    JotwellApplication app(argc, argv);
    app.setDesktopFileName(QStringLiteral("jotwell")); // jotwell.desktop: name and icon
    ApplyJotwellLook(app);
    KeepWindowsOnScreen(app);
    KeepModalDialogsInFront(app);

    // Paths are handed over as absolute paths: the running instance has another folder. File
    // managers pass documents as file:// addresses.
    QStringList arguments;
    for (const QString& argument : app.arguments().mid(1))
        arguments << (argument.startsWith(QLatin1String("--"))
                          ? argument
                          : QFileInfo(ArgumentToPath(argument)).absoluteFilePath());

    bool unique = true;
    try {
        unique = ReadAppSettings(ConfigFileName(), DefaultDocumentName()).Unique;
    } catch (const EJotwellError& e) {
        std::fprintf(stderr, "Jotwell: %s\n", qPrintable(e.Message()));
    }
    std::unique_ptr<TUniqueInstance> instance;
    if (unique) {
        instance = std::make_unique<TUniqueInstance>(QStringLiteral("13052023"));
        switch (instance->Start(arguments)) {
        case TUniqueInstance::TRole::Secondary:
            return 0;
        case TUniqueInstance::TRole::Busy:
            // Never a second instance beside a live one: both would write the document.
            std::fprintf(stderr, "Jotwell: %s\n", qPrintable(instance->ErrorString()));
            return 1;
        case TUniqueInstance::TRole::Failed:
            std::fprintf(stderr, "Jotwell: running as an instance of its own: %s\n",
                         qPrintable(instance->ErrorString()));
            instance.reset();
            break;
        case TUniqueInstance::TRole::Primary:
            break;
        }
    }

    TfrmMain frmMain(std::move(instance));
    app.QuitOnTerminationSignals([&frmMain] { frmMain.EndSession(); });
    try {
        frmMain.FormCreate(arguments);
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
        return 1;
    }
    if (app.Ending()) // ended by a signal while start-up showed a message
        return 0;
    return app.exec();
}
