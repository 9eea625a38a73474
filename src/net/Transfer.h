#pragma once

// The worker's side of a download (net/Download.h): one libcurl transfer, from the emptied
// file to its result.

#include "net/Download.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

struct TDownload::TShared {
    std::atomic<bool> Cancelled{false};
    std::atomic<qint64> Received{0};
    std::atomic<qint64> Expected{0};
    // The transfer's multi handle while it runs, for a cancel to wake it from its wait.
    std::mutex Mutex;
    CURLM* Multi = nullptr;
};

// What a download was asked for, as it started.
struct TTransferOrder {
    QString Url;
    QString FileName;
    TDownloadLimits Limits;
    QString Certificates; // trusted beside the system's (tests)
    CURLcode Ready;       // what libcurl's global set-up returned
};

// Runs on the worker thread.
TDownloadResult RunTransfer(TDownload::TShared& shared, const TTransferOrder& order);
