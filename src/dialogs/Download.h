#pragma once

// Fetching a web address into a file, for clipping a page into a note and for the update
// check. The window that asked waits behind a progress dialog with Cancel; the program
// stays responsive. The transfer itself, its limits and its rules are net/Download.h.

#include "net/Download.h"

#include <QString>

class QWidget;

// What a failed download says: a warning, or nothing (a check the user did not ask for).
enum class TDownloadFailures { Warn, Quiet };

// GETs url (following redirects) into fileName, which is emptied first (created when it
// is not there). On a network, TLS or HTTP failure the file is left empty and a warning
// titled "Download Error!" says why (unless failures are quiet). Throws EInOutError when
// the file cannot be written.
TDownloadResult DownloadURLToFile(const QString& url, const QString& fileName,
                                  QWidget* owner = nullptr,
                                  TDownloadFailures failures = TDownloadFailures::Warn);
