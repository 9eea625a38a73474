#include "net/Download.h"

#include "net/Transfer.h"

#include <QException>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <curl/curl.h>

#include <exception>
#include <mutex>

namespace {

TDownloadLimits& limits() {
    static TDownloadLimits instance;
    return instance;
}

QString& certificates() {
    static QString instance;
    return instance;
}

// Downloads have threads of their own: one never waits behind other work on Qt's global
// pool, and a cancel is never held up by it.
QThreadPool& downloadPool() {
    static QThreadPool pool;
    return pool;
}

// libcurl's global set-up, once, before the first worker starts: it is not safe to run while
// another thread uses libcurl.
CURLcode curlReady() {
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    return code;
}

} // namespace

void SetDownloadLimitsForTesting(const TDownloadLimits& replacement) {
    limits() = replacement;
}

void SetDownloadCertificatesForTesting(const QString& pemFile) {
    certificates() = pemFile;
}

TDownload::TDownload(const QString& url, const QString& fileName)
    : m_shared(std::make_shared<TShared>()) {
    TTransferOrder order{url, fileName, limits(), certificates(), curlReady()};
    m_future = QtConcurrent::run(&downloadPool(), [shared = m_shared, order = std::move(order)] {
        return RunTransfer(*shared, order);
    });
}

TDownload::~TDownload() {
    Cancel();
    // The wait throws what the worker threw; that is for Result() to tell, not a destructor.
    try {
        m_future.waitForFinished();
    } catch (...) {
    }
}

void TDownload::Cancel() {
    m_shared->Cancelled = true;
    const std::lock_guard lock(m_shared->Mutex);
    if (m_shared->Multi)
        curl_multi_wakeup(m_shared->Multi);
}

qint64 TDownload::Received() const {
    return m_shared->Received;
}

qint64 TDownload::Expected() const {
    return m_shared->Expected;
}

TDownloadResult TDownload::Result() const {
    try {
        return m_future.result();
    } catch (const QUnhandledException& failure) {
        if (failure.exception())
            std::rethrow_exception(failure.exception());
        throw;
    }
}
