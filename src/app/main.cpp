#include "app/CommandLine.h"
#include "app/JotwellApplication.h"
#include "dialogs/uErrors.h"
#include "document/AppFolders.h"
#include "document/Autostart.h"
#include "document/Options.h"
#include "platform/Display.h"
#include "platform/Look.h"
#include "platform/ScreenPlace.h"
#include "platform/SingleInstance.h"
#include "platform/WindowPlacement.h"
#include "shell/uMain.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <cstdio>

namespace {

bool QtOptionTakesValue(const QString& option) {
    static const QStringList withValue = {QStringLiteral("-platform"),
                                          QStringLiteral("-platformpluginpath"),
                                          QStringLiteral("-platformtheme"),
                                          QStringLiteral("-plugin"),
                                          QStringLiteral("-display"),
                                          QStringLiteral("-style"),
                                          QStringLiteral("-stylesheet"),
                                          QStringLiteral("-session"),
                                          QStringLiteral("-qwindowgeometry"),
                                          QStringLiteral("-geometry"),
                                          QStringLiteral("-qwindowtitle"),
                                          QStringLiteral("-qwindowicon"),
                                          QStringLiteral("-name"),
                                          QStringLiteral("-title")};
    return withValue.contains(option);
}

} // namespace

int main(int argc, char** argv) {
    // The commands for scripts come first: no display, no running instance, no tray.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    if (IsCommandLineCommand(words)) {
        QCoreApplication core(argc, argv);
        return RunCommandLine(core.arguments().mid(1), stdout, stderr);
    }

    // The window system is chosen before Qt starts; whatever hands over to a running
    // instance is done before any window-system connection, so that a desktop shortcut, a
    // script or a terminal without a display reach the Jotwell that runs.
    // Qt's own options (-platform offscreen, -style Fusion) are Qt's, not documents.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList arguments;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (word.startsWith(QLatin1Char('-')) && !word.startsWith(QLatin1String("--"))) {
            if (QtOptionTakesValue(word) && i + 1 < words.size()) {
                if (word == QLatin1String("-platform"))
                    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), words[i + 1]);
                else if (word == QLatin1String("-display"))
                    environment.insert(QStringLiteral("DISPLAY"), words[i + 1]);
                ++i;
            }
            continue;
        }
        // Paths are handed over as absolute paths: the running instance has another folder.
        // File managers pass documents as file:// addresses.
        arguments << (word.startsWith(QLatin1String("--"))
                          ? word
                          : QFileInfo(ArgumentToPath(word)).absoluteFilePath());
    }
    const QString platform = PreferredPlatform(environment);
    if (!platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", platform.toLatin1());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }

    bool unique = true;
    try {
        unique = ReadAppSettings(ConfigFileName(), DefaultDocumentName()).Unique;
    } catch (const EJotwellError& e) {
        std::fprintf(stderr, "Jotwell: %s\n", qPrintable(e.Message()));
    }
    std::unique_ptr<TUniqueInstance> instance;
    if (unique) {
        instance = std::make_unique<TUniqueInstance>(QStringLiteral("13052023"));
        switch (instance->Claim(arguments)) {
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

    // Only the instance that serves needs a display; Qt would abort without one.
    QString why;
    if (!DisplayReachable(environment, why)) {
        std::fprintf(stderr, "Jotwell: %s, and no Jotwell is running to hand this to.\n",
                     qPrintable(why));
        return 1;
    }

    JotwellApplication app(argc, argv);
    app.setDesktopFileName(QStringLiteral("jotwell")); // jotwell.desktop: name and icon
    ApplyJotwellLook(app);
    KeepWindowsOnScreen(app);
    KeepModalDialogsInFront(app);
    if (instance && instance->Listen() == TUniqueInstance::TRole::Failed) {
        std::fprintf(stderr, "Jotwell: running as an instance of its own: %s\n",
                     qPrintable(instance->ErrorString()));
        instance.reset();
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
