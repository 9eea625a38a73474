#pragma once

#include <QApplication>

#include <functional>

// The application object. An exception that escapes an event handler is reported with the
// standard error message box and the program carries on.
class JotwellApplication : public QApplication {
    Q_OBJECT
public:
    JotwellApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the standard error report for a failure that escaped an event handler.
    static void ShowException(const QString& message);

    // SIGTERM, SIGINT and SIGHUP (logout, kill) end the program the orderly way, so the
    // document and the settings are written: ending runs, then the event loops are left.
    // Whatever blocks meanwhile, the process is gone a few seconds after the signal.
    void QuitOnTerminationSignals(std::function<void()> ending);
    // A termination signal came (start-up, still before the main loop, then stops there).
    bool Ending() const { return m_ending; }
    static constexpr unsigned EndWithinSeconds = 5;

private:
    bool m_ending = false;
};
