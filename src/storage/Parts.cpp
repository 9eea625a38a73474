#include "storage/Parts.h"

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// The parts' own threads, one a core, kept between runs: other work on Qt's global pool
// (a page taken apart, a file closed) never takes a core from a load or a sort.
class TPartsPool : public QThreadPool {
public:
    TPartsPool() {
        setMaxThreadCount(std::max(QThread::idealThreadCount(), 1));
        setObjectName(QStringLiteral("parts"));
    }
};

QThreadPool& partsPool() {
    static TPartsPool pool;
    return pool;
}

// One run's parts, shared by the caller and the pool threads that help it. A helper that
// starts after every part was taken finds nothing left and ends without touching the work,
// which may be gone by then; the run itself lives as long as any helper holds it.
class TPartsRun {
public:
    TPartsRun(int parts, const std::function<void(int)>& run) : m_parts(parts), m_run(run) {}

    // Runs the parts nobody has taken yet, one after another.
    void TakeParts() {
        for (int part = m_next.fetch_add(1); part < m_parts; part = m_next.fetch_add(1))
            RunPart(part);
    }

    // Part 0 is the caller's: the others are numbered from 1.
    void RunPart(int part) {
        if (!m_failed.load(std::memory_order_relaxed)) {
            try {
                m_run(part);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_first)
                    m_first = std::current_exception();
                m_failed.store(true, std::memory_order_relaxed);
            }
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (++m_ended == m_parts)
            m_allEnded.notify_all();
    }

    // Once every part has ended (run or left out): the first exception, rethrown.
    void WaitForAll() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_allEnded.wait(lock, [this] { return m_ended == m_parts; });
        if (m_first)
            std::rethrow_exception(m_first);
    }

private:
    const int m_parts;
    const std::function<void(int)>& m_run; // only while parts are left to end
    std::atomic<int> m_next{1};
    std::atomic<bool> m_failed{false};
    std::mutex m_mutex;
    std::condition_variable m_allEnded;
    int m_ended = 0;
    std::exception_ptr m_first;
};

} // namespace

void RunJoinedParts(int parts, const std::function<void(int)>& run) {
    if (parts <= 0)
        return;
    if (parts == 1) {
        run(0);
        return;
    }
    const auto shared = std::make_shared<TPartsRun>(parts, run);
    QThreadPool& pool = partsPool();
    // A helper a part beside the caller's, while the pool has a thread free; what no helper
    // takes the caller runs itself.
    for (int helper = 1; helper < parts; ++helper) {
        try {
            if (!pool.tryStart([shared] { shared->TakeParts(); }))
                break;
        } catch (...) { // no memory for another helper
            break;
        }
    }
    shared->RunPart(0);
    shared->TakeParts();
    shared->WaitForAll();
}

void RunApart(std::function<void()> work) {
    try {
        // Nothing waits to hear of a failure there: it must not end the program either.
        if (QThreadPool::globalInstance()->tryStart([work] {
                try {
                    work();
                } catch (...) {
                }
            }))
            return;
    } catch (...) { // no memory for the hand-over: done here
    }
    work();
}
