#include "document/CopyQueue.h"

#include "document/Backups.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// The target holds the source as it stands: the same bytes (and, for a copy that keeps the
// times, the source's own time). A name says nothing: two documents of the same file name in
// different folders share one black-box copy. Opening a document asks for its black-box copy
// at more than one step; the file is copied once.
bool isCurrentCopy(const QString& source, const QString& target, bool keepTimes) {
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (!from.isFile() || !to.isFile() || to.size() != from.size())
        return false;
    if (keepTimes && to.lastModified() != from.lastModified())
        return false;
    QFile a(source);
    QFile b(target);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (true) {
        const QByteArray x = a.read(chunk);
        const QByteArray y = b.read(chunk);
        if (x != y)
            return false;
        if (x.isEmpty())
            return a.atEnd() && b.atEnd() && a.error() == QFileDevice::NoError &&
                   b.error() == QFileDevice::NoError;
    }
}

} // namespace

TCopyQueue::TCopyQueue(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1); // one copy at a time, in order
}

TCopyQueue::~TCopyQueue() {
    m_pool.waitForDone();
}

void TCopyQueue::Request(const QString& source, const QString& target, bool keepTimes,
                         TCopyCheck check) {
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_mutex);
        serial = ++m_serial;
        m_latest.insert(target, serial);
    }
    m_pool.start([this, source, target, keepTimes, check, serial] {
        {
            QMutexLocker lock(&m_mutex);
            if (m_latest.value(target) != serial)
                return; // a newer copy to the same place follows
        }
        TResult result{target, true, QString()};
        if (!isCurrentCopy(source, target, keepTimes))
            result.Ok = CheckedCopy(source, target, keepTimes, &result.Reason, check);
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
