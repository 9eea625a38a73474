#include "dialogs/Download.h"

#include "dialogs/uWarning.h"
#include "document/CommandGuard.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <limits>

TDownloadResult DownloadURLToFile(const QString& url, const QString& fileName, QWidget* owner,
                                  TDownloadFailures failures) {
    TDownload download(url, fileName);
    QProgressDialog progress(QStringLiteral("Downloading %1")
                                 .arg(QUrl(url.trimmed(), QUrl::TolerantMode).toDisplayString()),
                             QStringLiteral("Cancel"), 0, 0, owner);
    progress.setWindowTitle(QStringLiteral("Jotwell"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(std::numeric_limits<int>::max()); // shown by the timer below
    QObject::connect(&progress, &QProgressDialog::canceled, &progress,
                     [&download] { download.Cancel(); });
    // A quick answer shows no dialog; a slow one shows it whether data comes or not, and
    // what came so far.
    QTimer showLater;
    showLater.setSingleShot(true);
    QObject::connect(&showLater, &QTimer::timeout, &progress, [&] {
        if (!download.IsFinished())
            progress.show();
    });
    showLater.start(400);
    QTimer tell;
    QObject::connect(&tell, &QTimer::timeout, &progress, [&] {
        const qint64 total = download.Expected();
        progress.setMaximum(total > 0 ? int(std::min<qint64>(total, INT_MAX)) : 0);
        progress.setValue(int(std::min<qint64>(download.Received(), INT_MAX)));
    });
    tell.start(100);

    QEventLoop loop;
    QFutureWatcher<TDownloadResult> worker;
    QObject::connect(&worker, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    worker.setFuture(download.Future());
    if (!download.IsFinished()) {
        const TCommandScope waiting; // the command waits, before any dialog shows that
        loop.exec();
    }
    tell.stop();
    QObject::disconnect(&progress, &QProgressDialog::canceled, nullptr, nullptr);
    progress.close(); // closing says "canceled" too
    // The loop may have ended early (the program is quitting): the transfer ends first.
    download.Cancel();
    const TDownloadResult result = download.Result();
    if (!result.Ok && !result.Cancelled && failures == TDownloadFailures::Warn)
        ShowWarning(QStringLiteral("Download Error!"), result.Failure);
    return result;
}
