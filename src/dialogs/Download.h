#pragma once

// Fetching a web address into a file, for clipping a page into a note and for the update
// check. The window that asked waits behind a progress dialog with Cancel; the program
// stays responsive. Certificates are verified, a redirect never goes from https to http,
// a transfer that stalls or grows beyond a limit is stopped.

#include <QByteArray>
#include <QString>

class QWidget;

struct TDownloadResult {
    bool Ok = false;        // the body of a 200 answer is in the file
    bool Cancelled = false; // the user stopped it: nothing was said, the file is empty
    QByteArray ContentType; // the answer's Content-Type, as sent
};

// What a failed download says: a warning, or nothing (a check the user did not ask for).
enum class TDownloadFailures { Warn, Quiet };

// GETs url (following redirects) into fileName, which is emptied first (created when it
// is not there). On a network, TLS or HTTP failure the file is left empty and a warning
// titled "Download Error!" says why (unless failures are quiet). Throws EInOutError when
// the file cannot be written.
TDownloadResult DownloadURLToFile(const QString& url, const QString& fileName,
                                  QWidget* owner = nullptr,
                                  TDownloadFailures failures = TDownloadFailures::Warn);

struct TDownloadLimits {
    int StallMs = 30000;           // no data for this long ends the transfer
    qint64 MaxBytes = 32ll << 20;  // a body larger than this is refused
    qint64 MaxHeadBytes = 1 << 20; // this much before the answer's head ends stops it
};
// Tests shorten the limits; an empty value restores the defaults.
void SetDownloadLimitsForTesting(const TDownloadLimits& limits);
