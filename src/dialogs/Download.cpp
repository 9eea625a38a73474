#include "dialogs/Download.h"

#include "dialogs/DownloadRelay.h"

#include "dialogs/uWarning.h"
#include "document/CommandGuard.h"
#include "storage/Errors.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace {

TDownloadLimits& limits() {
    static TDownloadLimits instance;
    return instance;
}

QString sizeText(qint64 bytes) {
    return QStringLiteral("%1 MiB").arg(double(bytes) / (1 << 20), 0, 'f',
                                        bytes % (1 << 20) ? 1 : 0);
}

// The network's own text, completed where it names no reason ("Decompression failed: ").
QString reasonOf(const QNetworkReply& reply) {
    QString text = reply.errorString().trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text += QStringLiteral(" the compressed page is damaged or unpacks to far more than it "
                               "sent, so it was not unpacked.");
    return text;
}

} // namespace

void SetDownloadLimitsForTesting(const TDownloadLimits& replacement) {
    limits() = replacement;
}

TDownloadResult DownloadURLToFile(const QString& url, const QString& fileName, QWidget* owner,
                                  TDownloadFailures failures) {
    TDownloadResult result;
    // Emptied in place rather than deleted and made again: a file made for this (a temporary
    // file) keeps its owner and its rights.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(
            QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));

    // Only web addresses, by the parsed scheme: the network access would read file: and
    // data: addresses (and more) just as well, and a clip must never bring in a local file.
    const QUrl address(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        if (failures == TDownloadFailures::Warn)
            ShowWarning(QStringLiteral("Download Error!"),
                        QStringLiteral("Can only download from HTTP(s)!"));
        return result;
    }
    // Declared before the manager, so that it outlives the network thread that uses it; a
    // failure cuts its connections at once.
    TDownloadRelay relay;
    QNetworkAccessManager manager;
    if (relay.IsListening())
        manager.setProxy(relay.Proxy());
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);

    const TDownloadLimits limit = limits();
    QString failure;
    qint64 received = 0;
    // The relay's connections are cut: the network thread stops reading at once, and the
    // reply ends with that one error. An abort on top would report a second one; it comes
    // only when the reply has not ended by itself soon after.
    const auto cut = [&] {
        relay.CloseAll();
        QTimer::singleShot(1000, reply, [reply] {
            if (!reply->isFinished())
                reply->abort();
        });
    };
    const auto stop = [&](const QString& why) {
        if (failure.isEmpty())
            failure = why;
        cut();
    };
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(limit.StallMs);
    QObject::connect(&stall, &QTimer::timeout, reply, [&] {
        stop(QStringLiteral("%1 sent nothing for %2 seconds.")
                 .arg(request.url().host())
                 .arg(limit.StallMs / 1000.0));
    });
    stall.start();

    QProgressDialog progress(QStringLiteral("Downloading %1").arg(request.url().toDisplayString()),
                             QStringLiteral("Cancel"), 0, 0, owner);
    progress.setWindowTitle(QStringLiteral("Jotwell"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(std::numeric_limits<int>::max()); // shown by the timer below
    // A quick answer shows no dialog; a slow one shows it whether data comes or not.
    QTimer showLater;
    showLater.setSingleShot(true);
    QObject::connect(&showLater, &QTimer::timeout, &progress, [&] {
        if (!reply->isFinished())
            progress.show();
    });
    showLater.start(400);
    QObject::connect(&progress, &QProgressDialog::canceled, reply, [&] {
        result.Cancelled = true;
        cut();
    });
    // The head of an answer is a few kilobytes; a server that sends on without ending it is
    // cut off long before the stall timer would see it. The network thread tells of a head
    // it has read a moment after the relay passed the bytes on (a fast server's body may be
    // through by then): only a head still unread a while later counts.
    bool headRead = false;
    QTimer headCheck;
    headCheck.setSingleShot(true);
    headCheck.setInterval(500);
    QObject::connect(&headCheck, &QTimer::timeout, reply, [&] {
        if (!headRead)
            stop(QStringLiteral("%1 sent a head without end.").arg(request.url().host()));
    });
    QObject::connect(&relay, &TDownloadRelay::Receiving, reply, [&] {
        if (!headRead && !headCheck.isActive() && relay.Received() > limit.MaxHeadBytes)
            headCheck.start();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        headRead = true;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > limit.MaxBytes)
            stop(QStringLiteral("The page is larger than %1.").arg(sizeText(limit.MaxBytes)));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        stall.start();
        const QByteArray bytes = reply->readAll();
        received += bytes.size();
        if (received > limit.MaxBytes) {
            stop(QStringLiteral("The page is larger than %1.").arg(sizeText(limit.MaxBytes)));
            return;
        }
        if (file.write(bytes) != bytes.size())
            stop(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &progress,
                     [&](qint64 done, qint64 total) {
                         progress.setMaximum(total > 0 ? int(std::min<qint64>(total, INT_MAX)) : 0);
                         progress.setValue(int(std::min<qint64>(done, INT_MAX)));
                     });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        const TCommandScope waiting; // the command waits, before any dialog shows that
        loop.exec();
    }
    // The transfer has ended: nothing the reply still says may reach the file, which is
    // closed below (a warning's own event loop would otherwise deliver it). A connection
    // that failed is not kept for another request.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        reply->abort();
        relay.CloseAll();
        manager.clearConnectionCache();
    }
    stall.stop();
    QObject::disconnect(&progress, &QProgressDialog::canceled, nullptr, nullptr);
    progress.close(); // closing says "canceled" too

    if (!result.Cancelled && failure.isEmpty()) {
        const QByteArray rest = reply->readAll(); // what came with the end
        received += rest.size();
        if (received > limit.MaxBytes)
            failure = QStringLiteral("The page is larger than %1.").arg(sizeText(limit.MaxBytes));
        else if (file.write(rest) != rest.size())
            failure = QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString());
        else if (reply->error() != QNetworkReply::NoError)
            failure = reasonOf(*reply);
        else if (const int status =
                     reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                 status != 200)
            failure =
                QStringLiteral("The server answered %1 %2.")
                    .arg(status)
                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    result.ContentType = reply->rawHeader("Content-Type");
    reply->deleteLater();
    if (result.Cancelled || !failure.isEmpty()) {
        file.resize(0);
        file.close();
        if (!result.Cancelled && failures == TDownloadFailures::Warn)
            ShowWarning(QStringLiteral("Download Error!"), failure);
        return result;
    }
    if (!file.flush())
        throw EInOutError(
            QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
    file.close();
    result.Ok = true;
    return result;
}
