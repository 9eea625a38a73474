#include "net/Transfer.h"

#include "storage/Errors.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The longest the transfer waits for its sockets before it looks at the stall limit again;
// a cancel wakes it at once.
constexpr int LookUpMs = 100;
// A compressed answer that unpacks to this many times what it sent is a bomb, not a page.
constexpr qint64 BombRatio = 40;

const QString NotWeb = QStringLiteral("Can only download from HTTP(s)!");
const QString Unpacking =
    QStringLiteral("Decompression failed: the compressed page is damaged or unpacks to far more "
                   "than it sent, so it was not unpacked.");

QString sizeText(qint64 bytes) {
    return QStringLiteral("%1 MiB").arg(double(bytes) / (1 << 20), 0, 'f',
                                        bytes % (1 << 20) ? 1 : 0);
}

// libcurl's words as a sentence of the warning.
QString sentence(const char* words) {
    QString text = QString::fromUtf8(words).trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!')))
        text += QLatin1Char('.');
    return text;
}

bool isWeb(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// One transfer's state, read and written by libcurl's callbacks on the worker thread.
struct TTransfer {
    TTransfer(TDownload::TShared& shared, const TDownloadLimits& limit)
        : Shared(shared), Limit(limit) {}

    TDownload::TShared& Shared;
    const TDownloadLimits& Limit;
    QFile File;
    QString Host;
    CURL* Easy = nullptr;
    qint64 HeadBytes = 0; // all heads so far: the answer's and its redirects'
    qint64 Body = 0;      // the body as unpacked
    // The latest answer's head.
    int Status = 0;
    QByteArray Reason;
    QByteArray ContentType;
    QByteArray ContentEncoding;
    qint64 Announced = -1;
    // What had come packed when a compressed body first went beyond the limit (-1: not yet).
    curl_off_t PackedAtLimit = -1;
    QString Failure; // why a callback stopped the transfer
    Clock::time_point LastHeard = Clock::now();
    curl_off_t LastReceived = 0;

    // A callback's answer that stops the transfer; the first reason stays.
    size_t Stop(const QString& why) {
        if (Failure.isEmpty())
            Failure = why;
        return 0;
    }
    QString Answered() const {
        return QStringLiteral("The server answered %1%2.")
            .arg(QString::number(Status),
                 Reason.isEmpty() ? QString() : QLatin1Char(' ') + QString::fromLatin1(Reason));
    }
    QString TooLarge() const {
        return QStringLiteral("The page is larger than %1.").arg(sizeText(Limit.MaxBytes));
    }
    bool Compressed() const {
        return !ContentEncoding.isEmpty() &&
               ContentEncoding.compare("identity", Qt::CaseInsensitive) != 0;
    }
    curl_off_t Packed() const {
        curl_off_t packed = 0;
        curl_easy_getinfo(Easy, CURLINFO_SIZE_DOWNLOAD_T, &packed);
        return packed;
    }
    size_t BeyondLimit(size_t size);
    bool Stalled() const {
        return Clock::now() - LastHeard > std::chrono::milliseconds(Limit.StallMs);
    }

    size_t HeadLine(const char* data, size_t size);
    size_t BodyPart(const char* data, size_t size);
};

// A redirect's new address: only web addresses, and from https only https. libcurl's
// redirect protocols hold the same for the whole transfer; this says why, and also refuses a
// chain that goes from http through https back to http.
bool redirectAllowed(TTransfer& t, const QByteArray& location) {
    char* effective = nullptr;
    curl_easy_getinfo(t.Easy, CURLINFO_EFFECTIVE_URL, &effective);
    const QUrl from(QString::fromUtf8(effective ? effective : ""));
    const QUrl to = from.resolved(QUrl(QString::fromUtf8(location), QUrl::TolerantMode));
    const QString scheme = to.scheme().toLower();
    if (!isWeb(scheme))
        t.Stop(NotWeb);
    else if (from.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https"))
        t.Stop(QStringLiteral("Insecure redirect to %1.").arg(to.toDisplayString()));
    else
        return true;
    return false;
}

size_t TTransfer::HeadLine(const char* data, size_t size) {
    LastHeard = Clock::now();
    if (Shared.Cancelled)
        return 0;
    HeadBytes += qint64(size);
    if (HeadBytes > Limit.MaxHeadBytes)
        return Stop(QStringLiteral("%1 sent a head without end.").arg(Host));
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    if (line.startsWith("HTTP/")) { // the next answer begins (a redirect's or the last one)
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = line.indexOf(' ', first + 1);
        Status = line.mid(first + 1, second < 0 ? -1 : second - first - 1).toInt();
        Reason = second < 0 ? QByteArray() : line.mid(second + 1).trimmed();
        ContentType.clear();
        ContentEncoding.clear();
        Announced = -1;
        return size;
    }
    if (line.isEmpty()) { // the head has ended; the limit is on the body as unpacked
        if (Status == 200 && !Compressed() && Announced > Limit.MaxBytes)
            return Stop(TooLarge());
        return size;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return size;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-type")
        ContentType = value;
    else if (name == "content-encoding")
        ContentEncoding = value;
    else if (name == "content-length")
        Announced = value.toLongLong();
    else if (name == "location" && Status >= 300 && Status < 400 && !redirectAllowed(*this, value))
        return 0;
    return size;
}

size_t TTransfer::BodyPart(const char* data, size_t size) {
    LastHeard = Clock::now();
    if (Shared.Cancelled)
        return 0;
    if (size == 0)
        return 0;
    // Only a 200 answer's body is the page; nothing of another answer is read on.
    if (Status != 200)
        return Stop(Answered());
    Body += qint64(size);
    if (Body > Limit.MaxBytes)
        return BeyondLimit(size);
    if (File.write(data, qint64(size)) != qint64(size))
        return Stop(
            QStringLiteral("Cannot write \"%1\": %2").arg(File.fileName(), File.errorString()));
    return size;
}

// A body beyond the limit is refused. A compressed one is a bomb when it unpacks to far more
// than came packed; what came is counted by the piece read, so the piece read last is
// unpacked to its end (and thrown away) to tell, unless it is a bomb already.
size_t TTransfer::BeyondLimit(size_t size) {
    if (!Compressed())
        return Stop(TooLarge());
    const curl_off_t packed = Packed();
    if (PackedAtLimit < 0)
        PackedAtLimit = packed;
    if (Body > BombRatio * std::max<curl_off_t>(PackedAtLimit, 1))
        return Stop(Unpacking);
    if (packed > PackedAtLimit)
        return Stop(TooLarge());
    return size;
}

size_t onHead(char* data, size_t size, size_t count, void* transfer) {
    return static_cast<TTransfer*>(transfer)->HeadLine(data, size * count);
}

size_t onBody(char* data, size_t size, size_t count, void* transfer) {
    return static_cast<TTransfer*>(transfer)->BodyPart(data, size * count);
}

// Called often while data comes, and at least once a second otherwise: the figures for the
// progress, and a cancel that ends the transfer even in the middle of a long read.
int onProgress(void* transfer, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto& t = *static_cast<TTransfer*>(transfer);
    t.Shared.Received = now;
    t.Shared.Expected = total;
    if (now != t.LastReceived) {
        t.LastReceived = now;
        t.LastHeard = Clock::now();
    }
    return t.Shared.Cancelled ? 1 : 0;
}

// The handles of one transfer, and the multi handle made known to a cancel while it lives.
class THandles {
public:
    explicit THandles(TDownload::TShared& shared)
        : m_shared(shared), Easy(curl_easy_init()), Multi(curl_multi_init()) {
        if (Easy && Multi) {
            curl_multi_add_handle(Multi, Easy);
            const std::lock_guard lock(m_shared.Mutex);
            m_shared.Multi = Multi;
        }
    }
    ~THandles() {
        if (Easy && Multi) {
            {
                const std::lock_guard lock(m_shared.Mutex);
                m_shared.Multi = nullptr;
            }
            curl_multi_remove_handle(Multi, Easy); // closes a connection still in use
        }
        if (Multi)
            curl_multi_cleanup(Multi);
        if (Easy)
            curl_easy_cleanup(Easy);
    }
    THandles(const THandles&) = delete;
    THandles& operator=(const THandles&) = delete;

private:
    TDownload::TShared& m_shared;

public:
    CURL* const Easy;
    CURLM* const Multi;
};

void setOptions(TTransfer& t, const QUrl& address, const QString& certificates, char* errors) {
    CURL* easy = t.Easy;
    const bool https = address.scheme().toLower() == QLatin1String("https");
    curl_easy_setopt(easy, CURLOPT_URL, address.toEncoded().constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    if (!certificates.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, QFile::encodeName(certificates).constData());
    // A proxy's answer to CONNECT is not the server's head.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""); // every coding libcurl unpacks
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/5.0");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHead);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
}

// Runs the transfer to its end, its failure or a cancel; libcurl's own result.
CURLcode perform(TTransfer& t, CURLM* multi) {
    int running = 1;
    while (!t.Shared.Cancelled) {
        if (const CURLMcode failed = curl_multi_perform(multi, &running)) {
            t.Stop(sentence(curl_multi_strerror(failed)));
            return CURLE_OK;
        }
        if (!running)
            break;
        if (t.Stalled()) {
            t.Stop(QStringLiteral("%1 sent nothing for %2 seconds.")
                       .arg(t.Host)
                       .arg(t.Limit.StallMs / 1000.0));
            return CURLE_OK;
        }
        curl_multi_poll(multi, nullptr, 0, LookUpMs, nullptr);
    }
    if (running)
        return CURLE_ABORTED_BY_CALLBACK; // cancelled
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    return CURLE_OK;
}

} // namespace

TDownloadResult RunTransfer(TDownload::TShared& shared, const TTransferOrder& order) {
    const QString& fileName = order.FileName;
    TDownloadResult result;
    TTransfer t{shared, order.Limits};
    // Emptied in place rather than deleted and made again: a file made for this (a temporary
    // file) keeps its owner and its rights.
    t.File.setFileName(fileName);
    if (!t.File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(
            QStringLiteral("Cannot write \"%1\": %2").arg(fileName, t.File.errorString()));
    // Only web addresses, by the parsed scheme: libcurl would read file: addresses (and
    // more) just as well, and a clip must never bring in a local file.
    const QUrl address(order.Url.trimmed(), QUrl::TolerantMode);
    if (!isWeb(address.scheme().toLower())) {
        result.Failure = NotWeb;
        return result;
    }
    if (order.Ready != CURLE_OK) {
        result.Failure = sentence(curl_easy_strerror(order.Ready));
        return result;
    }
    t.Host = address.host();
    char errors[CURL_ERROR_SIZE] = {};
    CURLcode code = CURLE_OUT_OF_MEMORY;
    {
        THandles handles(shared);
        if (handles.Easy && handles.Multi) {
            t.Easy = handles.Easy;
            setOptions(t, address, order.Certificates, errors);
            code = perform(t, handles.Multi);
        }
    } // every connection of the transfer is closed here
    if (shared.Cancelled)
        result.Cancelled = true;
    else if (!t.Failure.isEmpty())
        result.Failure = t.Failure;
    else if (t.PackedAtLimit >= 0) // the last piece of a compressed body beyond the limit
        result.Failure = t.TooLarge();
    else if (code == CURLE_BAD_CONTENT_ENCODING)
        result.Failure = Unpacking;
    else if (code != CURLE_OK)
        result.Failure = sentence(errors[0] ? errors : curl_easy_strerror(code));
    else if (t.Status != 200)
        result.Failure = t.Answered();
    result.ContentType = t.ContentType;
    if (result.Cancelled || !result.Failure.isEmpty()) {
        t.File.resize(0);
        t.File.close();
        return result;
    }
    if (!t.File.flush())
        throw EInOutError(
            QStringLiteral("Cannot write \"%1\": %2").arg(fileName, t.File.errorString()));
    t.File.close();
    result.Ok = true;
    return result;
}
