#pragma once

// Checked copies (see Backups.h) made on a thread of their own, in the order they were asked
// for: copying a large document never holds up the window that asked. A later request for
// the same target replaces one that has not started yet, and a target that already holds the
// source as it stands is left as it is.

#include "document/Backups.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

class TCopyQueue : public QObject {
    Q_OBJECT
public:
    explicit TCopyQueue(QObject* parent = nullptr);
    ~TCopyQueue() override;

    void Request(const QString& source, const QString& target, bool keepTimes, TCopyCheck check);
    // Waits for every requested copy and reports the ones that ended.
    void WaitForDone();

signals:
    // On the thread that owns the queue.
    void Finished(const QString& target, bool ok, const QString& reason);

private:
    struct TResult {
        QString Target;
        bool Ok = false;
        QString Reason;
    };
    void Deliver();

    QThreadPool m_pool;
    QMutex m_mutex;
    QHash<QString, quint64> m_latest; // target -> the newest request's number
    quint64 m_serial = 0;
    QList<TResult> m_results;
};
