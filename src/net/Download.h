#pragma once

// Fetching a web address into a file, on a worker thread, with libcurl. Only http and https
// are fetched, also on redirects, and a redirect never goes from https back to http;
// certificates are verified. The proxy the environment names (http_proxy, https_proxy,
// all_proxy, no_proxy) is used as other programs use it. A transfer that stalls, or whose
// head or unpacked body grows beyond its limit, is stopped, and so is one that is cancelled,
// also while the server keeps sending. Nothing here shows a window: dialogs/Download.h
// puts a progress dialog with Cancel on it.

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <memory>

struct TDownloadResult {
    bool Ok = false;        // the body of a 200 answer is in the file
    bool Cancelled = false; // it was cancelled: the file is empty, nothing is to be said
    QString Failure;        // why it failed, in words for the user; empty when Ok or Cancelled
    QByteArray ContentType; // the answer's Content-Type, as sent
};

struct TDownloadLimits {
    int StallMs = 30000;          // no data for this long ends the transfer
    qint64 MaxBytes = 32ll << 20; // a body larger than this, once unpacked, is refused
    // Heads (of the answer and its redirects together) beyond this stop it; below libcurl's
    // own limit (300 KiB), so that the download says what happened.
    qint64 MaxHeadBytes = 256 << 10;
};
// Tests shorten the limits; an empty value restores the defaults. Read when a download starts.
void SetDownloadLimitsForTesting(const TDownloadLimits& limits);
// Tests trust their own https server's certificate (a PEM file) beside the system's; an empty
// name trusts the system's alone. Read when a download starts.
void SetDownloadCertificatesForTesting(const QString& pemFile);

// One download, from its start in the constructor to its end on the worker thread.
class TDownload {
public:
    // Starts fetching url (following redirects) into fileName, which is emptied first (made
    // when it is not there) and stays empty unless the download succeeds.
    TDownload(const QString& url, const QString& fileName);
    // Cancels what still runs and waits for the worker, which lets go at once.
    ~TDownload();
    TDownload(const TDownload&) = delete;
    TDownload& operator=(const TDownload&) = delete;

    // Ends the transfer, from any thread; the result says Cancelled.
    void Cancel();
    // Finishes when the worker is done (for a QFutureWatcher); Result() reads it.
    QFuture<TDownloadResult> Future() const { return m_future; }
    bool IsFinished() const { return m_future.isFinished(); }
    // The answer's bytes so far as they came (packed, for a compressed page), and what the
    // server announced (0 while not known).
    qint64 Received() const;
    qint64 Expected() const;
    // Waits for the end and says how it went. Throws what the worker threw, as it was
    // thrown: EInOutError when the file cannot be written.
    TDownloadResult Result() const;

    struct TShared; // what the worker and the caller share

private:
    std::shared_ptr<TShared> m_shared;
    QFuture<TDownloadResult> m_future;
};
