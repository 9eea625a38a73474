#include "app/JotwellApplication.h"

#include "BuildInfo.h"
#include "storage/Errors.h"

#include "dialogs/uErrors.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

JotwellApplication::JotwellApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Jotwell"));
    setOrganizationName(QStringLiteral("Jotwell"));
    setApplicationVersion(QStringLiteral(JOTWELL_FILE_VERSION));
    setQuitOnLastWindowClosed(false);
    // A file size limit (ulimit -f) must make a save fail and be reported like a full disk,
    // not kill the program with the note in it.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool JotwellApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EJotwellError& e) {
        ShowException(e.Message());
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

void JotwellApplication::ShowException(const QString& message) {
    ShowErrorMessage(message);
}

namespace {
int g_signalPipe[2] = {-1, -1};

volatile sig_atomic_t g_signalled = 0;

void onSignal(int) {
    // The first signal starts the clock: SIGALRM's default action ends the process, should
    // anything block the orderly end below (a read that never returns, a dialog's loop).
    if (!g_signalled) {
        g_signalled = 1;
        ::alarm(JotwellApplication::EndWithinSeconds);
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}
} // namespace

void JotwellApplication::QuitOnTerminationSignals(std::function<void()> ending) {
    // Close-on-exec: the programs Jotwell starts (the desktop's opener) must not hold it.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, ending] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[1], &byte, 1);
        notifier->setEnabled(false);
        m_ending = true;
        if (ending)
            ending();
        // exit, not quit: quit asks the windows first, and the viewer's close only hides it.
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
