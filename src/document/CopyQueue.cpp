#include "document/CopyQueue.h"

#include "document/Backups.h"

#include <QMutexLocker>

TCopyQueue::TCopyQueue(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1); // one copy at a time, in order
}

TCopyQueue::~TCopyQueue() {
    m_pool.waitForDone();
}

void TCopyQueue::Request(const QString& source, const QString& target, bool keepTimes) {
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_mutex);
        serial = ++m_serial;
        m_latest.insert(target, serial);
    }
    m_pool.start([this, source, target, keepTimes, serial] {
        {
            QMutexLocker lock(&m_mutex);
            if (m_latest.value(target) != serial)
                return; // a newer copy to the same place follows
        }
        TResult result{target, false, QString()};
        result.Ok = CheckedCopy(source, target, keepTimes, &result.Reason);
        QMutexLocker lock(&m_mutex);
        m_results << result;
        QMetaObject::invokeMethod(this, &TCopyQueue::Deliver, Qt::QueuedConnection);
    });
}

void TCopyQueue::WaitForDone() {
    m_pool.waitForDone();
    Deliver();
}

void TCopyQueue::Deliver() {
    QList<TResult> results;
    {
        QMutexLocker lock(&m_mutex);
        results.swap(m_results);
    }
    for (const TResult& r : results)
        emit Finished(r.Target, r.Ok, r.Reason);
}
