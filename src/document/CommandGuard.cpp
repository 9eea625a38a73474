#include "document/CommandGuard.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace {
TCommandGuard* g_current = nullptr;
}

TCommandGuard::TCommandGuard(std::function<bool()> waiting, QObject* parent)
    : QObject(parent), m_dialogWaits(std::move(waiting)), m_previous(g_current) {
    // A dialog's end sends no signal of its own: what waits is looked at again a moment
    // later, as long as anything waits.
    m_retry = new QTimer(this);
    m_retry->setInterval(50);
    connect(m_retry, &QTimer::timeout, this, &TCommandGuard::RunWaiting);
    g_current = this;
}

TCommandGuard::~TCommandGuard() {
    if (g_current == this)
        g_current = m_previous;
}

TCommandGuard* TCommandGuard::Current() {
    return g_current;
}

bool TCommandGuard::Busy() const {
    return m_scopes > 0 || m_running || (m_dialogWaits && m_dialogWaits());
}

bool TCommandGuard::RunOrQueue(std::function<void()> action, const QString& key) {
    if (!Busy() && m_waiting.empty()) {
        Run(action);
        return true;
    }
    if (!key.isEmpty() && IsQueued(key))
        return false;
    m_waiting.push_back({key, std::move(action)});
    m_retry->start();
    emit QueueChanged();
    return false;
}

QStringList TCommandGuard::QueuedKeys() const {
    QStringList keys;
    for (const TWaiting& waiting : m_waiting)
        keys << waiting.Key;
    return keys;
}

bool TCommandGuard::IsQueued(const QString& key) const {
    for (const TWaiting& waiting : m_waiting)
        if (waiting.Key == key)
            return true;
    return false;
}

void TCommandGuard::Clear() {
    const bool any = !m_waiting.empty();
    m_waiting.clear();
    m_retry->stop();
    if (any)
        emit QueueChanged();
}

void TCommandGuard::Enter() {
    ++m_scopes;
}

void TCommandGuard::Leave() {
    if (m_scopes > 0)
        --m_scopes;
    if (m_scopes == 0 && !m_waiting.empty())
        m_retry->start();
}

// One waiting action per turn of the event loop: each may open a dialog of its own, and
// the next waits for it.
void TCommandGuard::RunWaiting() {
    if (m_waiting.empty()) {
        m_retry->stop();
        return;
    }
    if (Busy())
        return;
    TWaiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    if (m_waiting.empty())
        m_retry->stop();
    const QPointer<TCommandGuard> alive(this);
    emit QueueChanged();
    if (alive)
        Run(next.Action);
}

// Marked as running, so that what arrives during the action (from a nested loop that shows
// no dialog) waits too. The action may end the program, and the guard with it.
void TCommandGuard::Run(const std::function<void()>& action) {
    m_running = true;
    const QPointer<TCommandGuard> alive(this);
    try {
        action();
    } catch (...) {
        if (alive)
            m_running = false;
        throw;
    }
    if (alive)
        m_running = false;
}

TCommandScope::TCommandScope() : m_guard(TCommandGuard::Current()) {
    if (m_guard)
        m_guard->Enter();
}

TCommandScope::~TCommandScope() {
    if (m_guard && TCommandGuard::Current() == m_guard)
        m_guard->Leave();
}

void RunWhenNoCommand(const QString& key, std::function<void()> action) {
    if (TCommandGuard* guard = TCommandGuard::Current())
        guard->RunOrQueue(std::move(action), key);
    else
        action();
}
