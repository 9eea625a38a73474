#pragma once

// One command at a time. A command that waits for the user (a modal dialog, a question, a
// download) runs a nested event loop, and timers, hand-overs, hot keys and tray commands keep
// arriving inside it. What must not run under a waiting command goes through the guard: it
// runs at once when no command is in progress, and otherwise waits in a queue and runs, in
// order, once the command has ended.

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QTimer;

class TCommandGuard : public QObject {
    Q_OBJECT
public:
    // waiting: whether a dialog waits for the user now (the application's modal widget).
    explicit TCommandGuard(std::function<bool()> waiting, QObject* parent = nullptr);
    ~TCommandGuard() override;

    // The guard of this run: the latest one made and still alive, or nullptr.
    static TCommandGuard* Current();

    // A command is in progress: a dialog waits for the user, or a scope is open.
    bool Busy() const;
    // Runs action now when no command is in progress and returns true; otherwise queues it.
    // A key names an action that waits once: another with the key of one already waiting
    // is dropped (a held hot key queues one capture, not one per repeat).
    bool RunOrQueue(std::function<void()> action, const QString& key = QString());
    bool IsQueued(const QString& key) const;
    int QueuedCount() const { return int(m_waiting.size()); }
    // The keys of what waits, in order.
    QStringList QueuedKeys() const;
    // Drops what waits: the program is ending.
    void Clear();

    // A command's own wait that shows no dialog (a download's first moments).
    void Enter();
    void Leave();

signals:
    // What waits changed: an action was queued, or one that waited ran or was dropped.
    void QueueChanged();

private:
    void RunWaiting();
    void Run(const std::function<void()>& action);

    struct TWaiting {
        QString Key;
        std::function<void()> Action;
    };
    std::function<bool()> m_dialogWaits;
    std::deque<TWaiting> m_waiting;
    int m_scopes = 0;
    bool m_running = false;
    QTimer* m_retry;
    TCommandGuard* m_previous;
};

// Marks a stretch of a command as in progress for the guard of this run (if any).
class TCommandScope {
public:
    TCommandScope();
    ~TCommandScope();
    TCommandScope(const TCommandScope&) = delete;
    TCommandScope& operator=(const TCommandScope&) = delete;

private:
    TCommandGuard* m_guard;
};

// Runs action through the guard of this run; at once where there is none.
void RunWhenNoCommand(const QString& key, std::function<void()> action);
