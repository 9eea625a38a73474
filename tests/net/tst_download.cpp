// Downloads without a window, against small web servers on 127.0.0.1 that this test runs:
// pages that arrive whole (redirected, compressed, large), hostile servers and what the
// download says of each (an error answer, a stall, a body or a head without end, a
// decompression bomb, a redirect to another scheme), https (certificates verified, no
// redirect from https to http), addresses that are not web addresses, a cancel while the
// server keeps sending, the proxy the environment names, and a file that cannot be written.

#include "net/Download.h"
#include "storage/Errors.h"
#include "support/LocalServer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

const QByteArray Page = "<html><head><title>T</title></head><body><p>page</p></body></html>\r\n";

const QByteArray& LargePage() {
    static const QByteArray page = [] {
        QByteArray bytes;
        for (int i = 0; bytes.size() < (6 << 20); ++i)
            bytes += "<p>line " + QByteArray::number(i) + "</p>\n";
        return bytes;
    }();
    return page;
}

// A zlib stream, as "Content-Encoding: deflate" sends it.
QByteArray deflated(const QByteArray& bytes) {
    return qCompress(bytes, 9).mid(4);
}

// 64 MiB of zeros in a few dozen kilobytes (made once, before the tests: made while a
// download waits, it would stall the server).
const QByteArray& Bomb() {
    static const QByteArray packed = deflated(QByteArray(64 << 20, '\0'));
    return packed;
}

// 2000 letters of four kinds: about a third of that packed, an ordinary ratio.
const QByteArray& PackedText() {
    static const QByteArray text = [] {
        QByteArray bytes;
        QRandomGenerator random(7);
        while (bytes.size() < 2000)
            bytes += "acgt"[random.bounded(4)];
        return bytes;
    }();
    return text;
}

void dripForever(QTcpSocket* s, const QByteArray& bytes) {
    auto* drip = new QTimer(s);
    QObject::connect(drip, &QTimer::timeout, s, [s, bytes] {
        if (s->bytesToWrite() < (1 << 20))
            s->write(bytes);
    });
    drip->start(5);
}

// The servers' own addresses, for redirects from one to the other.
struct {
    QString Http, Https;
} Origins;

// The https server's certificate (for 127.0.0.1, a fixture) and its key.
QSslConfiguration httpsConfiguration() {
    QFile certificate(QStringLiteral(JOTWELL_TEST_DATA "/net/server.pem"));
    QFile key(QStringLiteral(JOTWELL_TEST_DATA "/net/server.key"));
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return QSslConfiguration();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certificate.readAll()));
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// Answers each GET by its path.
void answerPage(QTcpSocket* s, const QByteArray& path) {
    const QByteArray length = "Content-Length: ";
    const auto page = [&](const QByteArray& headers, const QByteArray& body) {
        TLocalServer::Send(s, "200 OK", headers + length + QByteArray::number(body.size()) + "\r\n",
                           body);
    };
    if (path == "/page")
        page("Content-Type: text/html; charset=utf-8\r\n", Page);
    else if (path == "/large") // more than any socket buffer holds, and then the close
        page("Content-Type: text/html\r\n", LargePage());
    else if (path == "/moved")
        TLocalServer::Send(s, "302 Found", "Location: /page\r\nContent-Length: 0\r\n", "");
    else if (path == "/packed")
        page("Content-Type: text/html\r\nContent-Encoding: deflate\r\n", deflated(Page));
    else if (path == "/packed-large")
        page("Content-Type: text/plain\r\nContent-Encoding: deflate\r\n", deflated(PackedText()));
    else if (path == "/bomb")
        page("Content-Type: text/html\r\nContent-Encoding: deflate\r\n", Bomb());
    else if (path == "/stall")
        TLocalServer::Send(s, "200 OK", "Content-Type: text/html\r\n", "<p>partial", false);
    else if (path == "/huge")
        TLocalServer::Send(s, "200 OK", "Content-Type: text/html\r\n", QByteArray(5000, 'x'));
    else if (path == "/announced-huge")
        TLocalServer::Send(s, "200 OK", length + "5000\r\n", "x", false);
    else if (path == "/endless-head") {
        s->write("HTTP/1.1 200 OK\r\n");
        dripForever(s, QByteArray("X-Filler: more and more\r\n").repeated(4000));
    } else if (path == "/endless-interim") {
        dripForever(s, QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(1000));
    } else if (path == "/slow-head") { // a line each moment: long within any head limit
        s->write("HTTP/1.1 200 OK\r\n");
        dripForever(s, "X-Filler: more and more\r\n");
    } else if (path == "/endless-body") {
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
        dripForever(s, QByteArray(64 << 10, 'x'));
    } else if (path == "/missing-endless") {
        s->write("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n");
        dripForever(s, QByteArray(64 << 10, 'x'));
    } else if (path == "/to-file")
        TLocalServer::Send(s, "302 Found", "Location: file:///etc/passwd\r\n", "");
    else if (path == "/to-ftp")
        TLocalServer::Send(s, "302 Found", "Location: ftp://127.0.0.1/x\r\n", "");
    else if (path == "/to-http")
        TLocalServer::Send(s, "302 Found", "Location: " + Origins.Http.toLatin1() + "/page\r\n",
                           "");
    else if (path == "/to-https")
        TLocalServer::Send(s, "302 Found", "Location: " + Origins.Https.toLatin1() + "/page\r\n",
                           "");
    else if (path == "/to-https-and-back")
        TLocalServer::Send(s, "302 Found", "Location: " + Origins.Https.toLatin1() + "/to-http\r\n",
                           "");
    else
        TLocalServer::Send(s, "404 Not Found", length + "9\r\n", "not found");
}

// Sets environment variables for a scope and puts back what was there.
class TEnvironment {
public:
    ~TEnvironment() {
        for (const auto& [name, value] : m_saved)
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
    }
    void Set(const QByteArray& name, const QByteArray& value) {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name.constData())
                                       ? std::optional(qgetenv(name.constData()))
                                       : std::nullopt);
        qputenv(name.constData(), value);
    }

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

const TDownloadLimits TestLimits{700, 1000};

} // namespace

class TestDownload : public QObject {
    Q_OBJECT

private:
    TLocalServer m_server;
    TLocalServer m_https{httpsConfiguration()};
    TLocalServer m_proxy;
    QByteArrayList m_proxyAsked; // what the proxy was asked for, in order
    QTemporaryDir m_dir;

    QString target() const { return m_dir.filePath(QStringLiteral("page")); }

    // Downloads url into the target (which held something before) and waits for the end.
    TDownloadResult fetch(const QString& url) {
        WriteBytes("old");
        TDownload download(url, target());
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(download.IsFinished(), 20000);
        }();
        if (!download.IsFinished())
            download.Cancel(); // the test has failed: the result must not wait on this thread
        return download.Result();
    }
    void WriteBytes(const QByteArray& bytes) const {
        QFile file(target());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QByteArray ReadBytes() const {
        QFile file(target());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_server.isListening() && m_proxy.isListening() && m_dir.isValid());
        QVERIFY(m_https.isListening() && !m_https.sslConfiguration().privateKey().isNull());
        Origins = {m_server.Url(""), m_https.Url("")};
        m_server.Answer = answerPage;
        m_https.Answer = answerPage;
        // As a proxy: a page by the path of the address asked for; a CONNECT is sent on to
        // the server over http, which no download may follow.
        m_proxy.Answer = [this](QTcpSocket* s, const QByteArray& target) {
            m_proxyAsked << target;
            const QByteArray origin = "http://jotwell.invalid";
            if (target.startsWith(origin))
                answerPage(s, target.mid(origin.size()));
            else
                TLocalServer::Send(s, "302 Found",
                                   "Location: " + m_server.Url("/page").toLatin1() + "\r\n", "");
        };
        SetDownloadLimitsForTesting(TestLimits);
        Bomb();
        LargePage();
        QVERIFY(deflated(PackedText()).size() < TestLimits.MaxBytes);
    }
    void cleanupTestCase() {
        SetDownloadLimitsForTesting({});
        SetDownloadCertificatesForTesting(QString());
    }

    // Pages that arrive whole, as sent or unpacked, with the type they were sent as.
    void pages_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("page") << m_server.Url("/page") << Page
                              << QByteArray("text/html; charset=utf-8");
        QTest::newRow("scheme in capitals")
            << m_server.Url("/page").replace(QLatin1String("http"), QLatin1String("HTTP")) << Page
            << QByteArray("text/html; charset=utf-8");
        QTest::newRow("redirect") << m_server.Url("/moved") << Page
                                  << QByteArray("text/html; charset=utf-8");
        QTest::newRow("compressed") << m_server.Url("/packed") << Page << QByteArray("text/html");
    }
    void pages() {
        QFETCH(QString, url);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        const TDownloadResult result = fetch(url);
        QVERIFY2(result.Ok, qPrintable(result.Failure));
        QVERIFY(!result.Cancelled);
        QCOMPARE(result.Failure, QString());
        QCOMPARE(result.ContentType, contentType);
        QCOMPARE(ReadBytes(), body);
    }

    // Each hostile or failing server and what the download says: the file is left empty,
    // and the connection is closed, not read on (also while the server keeps sending).
    void failures_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("says");
        QTest::newRow("404") << m_server.Url("/missing")
                             << QStringLiteral("The server answered 404 Not Found.");
        QTest::newRow("404 with a body without end")
            << m_server.Url("/missing-endless")
            << QStringLiteral("The server answered 404 Not Found.");
        QTest::newRow("stalled server")
            << m_server.Url("/stall") << QStringLiteral("127.0.0.1 sent nothing for 0.7 seconds.");
        QTest::newRow("body too large")
            << m_server.Url("/huge") << QStringLiteral("The page is larger than 0.0 MiB.");
        QTest::newRow("body announced too large")
            << m_server.Url("/announced-huge")
            << QStringLiteral("The page is larger than 0.0 MiB.");
        QTest::newRow("unpacked body too large")
            << m_server.Url("/packed-large") << QStringLiteral("The page is larger than 0.0 MiB.");
        QTest::newRow("endless header lines")
            << m_server.Url("/endless-head")
            << QStringLiteral("127.0.0.1 sent a head without end.");
        QTest::newRow("endless interim answers")
            << m_server.Url("/endless-interim")
            << QStringLiteral("127.0.0.1 sent a head without end.");
        QTest::newRow("decompression bomb")
            << m_server.Url("/bomb")
            << QStringLiteral("Decompression failed: the compressed page is damaged or unpacks to "
                              "far more than it sent, so it was not unpacked.");
        QTest::newRow("redirect to a local file")
            << m_server.Url("/to-file") << QStringLiteral("Can only download from HTTP(s)!");
        QTest::newRow("redirect to ftp")
            << m_server.Url("/to-ftp") << QStringLiteral("Can only download from HTTP(s)!");
    }
    void failures() {
        QFETCH(QString, url);
        QFETCH(QString, says);
        const int closedBefore = m_server.Closed;
        const int requestsBefore = m_server.Requests;
        const TDownloadResult result = fetch(url);
        QVERIFY(!result.Ok);
        QVERIFY(!result.Cancelled);
        QCOMPARE(result.Failure, says);
        QCOMPARE(ReadBytes(), QByteArray());
        QVERIFY(m_server.Requests > requestsBefore);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.Closed - closedBefore,
                                  m_server.Requests - requestsBefore, 2000);
    }

    // Over https the certificate is verified, and no redirect leads from https to http, also
    // where the chain began over http. The server's certificate is trusted only where the
    // test says so.
    void https_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("says");  // empty: the page came
        QTest::addColumn<int>("httpAsked"); // requests the http server got
        const QString insecure =
            QStringLiteral("Insecure redirect to %1/page.").arg(m_server.Url(""));
        QTest::newRow("page") << m_https.Url("/page") << true << "" << 0;
        QTest::newRow("certificate nobody vouches for")
            << m_https.Url("/page") << false << "SSL certificate problem" << 0;
        QTest::newRow("redirect within https") << m_https.Url("/moved") << true << "" << 0;
        QTest::newRow("redirect from http to https")
            << m_server.Url("/to-https") << true << "" << 1;
        QTest::newRow("redirect from https to http")
            << m_https.Url("/to-http") << true << insecure << 0;
        QTest::newRow("from http through https back to http")
            << m_server.Url("/to-https-and-back") << true << insecure << 1;
    }
    void https() {
        QFETCH(QString, url);
        QFETCH(bool, trusted);
        QFETCH(QString, says);
        QFETCH(int, httpAsked);
        SetDownloadCertificatesForTesting(
            trusted ? QStringLiteral(JOTWELL_TEST_DATA "/net/server.pem") : QString());
        const int httpBefore = m_server.Requests;
        const TDownloadResult result = fetch(url);
        SetDownloadCertificatesForTesting(QString());
        QCOMPARE(m_server.Requests - httpBefore, httpAsked);
        if (says.isEmpty()) {
            QVERIFY2(result.Ok, qPrintable(result.Failure));
            QCOMPARE(ReadBytes(), Page);
        } else {
            QVERIFY(!result.Ok && !result.Cancelled);
            QVERIFY2(result.Failure.contains(says), qPrintable(result.Failure));
            QCOMPARE(ReadBytes(), QByteArray());
        }
    }

    // A server that cannot be reached: libcurl's words, as a sentence.
    void unreachable() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const TDownloadResult result = fetch(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
        QVERIFY(!result.Ok && !result.Cancelled);
        QVERIFY2(result.Failure.contains(QStringLiteral("127.0.0.1 port %1").arg(port)),
                 qPrintable(result.Failure));
        QVERIFY2(result.Failure.endsWith(QLatin1Char('.')), qPrintable(result.Failure));
        QCOMPARE(ReadBytes(), QByteArray());
    }

    // Only http and https are fetched, by the address's own scheme: a text that merely
    // holds "http:" brings in no local file, and the target is left empty.
    void onlyWebAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x");
        QTest::newRow("local file") << QStringLiteral("file://%1#http:");
        QTest::newRow("local file, capitals") << QStringLiteral("FILE://%1?HTTPS://x");
        QTest::newRow("data") << QStringLiteral("data:text/plain,secret%20http://x");
        QTest::newRow("no scheme") << QStringLiteral("%1 http://x");
    }
    void onlyWebAddresses() {
        QFETCH(QString, url);
        const QString secret = m_dir.filePath(QStringLiteral("secret.txt"));
        {
            QFile file(secret);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("secret");
        }
        const TDownloadResult result =
            fetch(url.contains(QLatin1String("%1")) ? url.arg(secret) : url);
        QVERIFY(!result.Ok && !result.Cancelled);
        QCOMPARE(result.Failure, QStringLiteral("Can only download from HTTP(s)!"));
        QCOMPARE(ReadBytes(), QByteArray());
    }

    // A page larger than the sockets' buffers arrives whole, up to its last byte, also when
    // the server closes right after sending it; the progress saw all of it.
    void largePageWhole() {
        SetDownloadLimitsForTesting({10000, 32 << 20});
        // The test's limits come back also when a check below fails.
        const auto restore = qScopeGuard([] { SetDownloadLimitsForTesting(TestLimits); });
        TDownload download(m_server.Url("/large"), target());
        QTRY_VERIFY_WITH_TIMEOUT(download.IsFinished(), 20000);
        SetDownloadLimitsForTesting(TestLimits);
        const TDownloadResult result = download.Result();
        QVERIFY2(result.Ok, qPrintable(result.Failure));
        QCOMPARE(ReadBytes().size(), LargePage().size());
        QVERIFY(ReadBytes() == LargePage());
        QCOMPARE(download.Received(), qint64(LargePage().size()));
        QCOMPARE(download.Expected(), qint64(LargePage().size()));
    }

    // A cancel, or the download's end in its owner's hands, stops the transfer while the
    // server keeps sending body or head, or sends nothing: the result says Cancelled and
    // nothing else, the file is empty, the connection closed.
    void cancel_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("endless body") << QByteArray("/endless-body") << false;
        QTest::newRow("endless head") << QByteArray("/slow-head") << false;
        QTest::newRow("stalled") << QByteArray("/stall") << false;
        QTest::newRow("endless body, dropped") << QByteArray("/endless-body") << true;
    }
    void cancel() {
        QFETCH(QByteArray, path);
        QFETCH(bool, dropped);
        // Limits far beyond the test's waits: only the cancel ends it in time.
        SetDownloadLimitsForTesting({20000, 256 << 20, 128 << 10});
        const auto restore = qScopeGuard([] { SetDownloadLimitsForTesting(TestLimits); });
        const int closedBefore = m_server.Closed;
        const int requestsBefore = m_server.Requests;
        WriteBytes("old");
        std::optional<TDownload> download(std::in_place, m_server.Url(path.constData()), target());
        SetDownloadLimitsForTesting(TestLimits);
        QTRY_COMPARE(m_server.Requests, requestsBefore + 1);
        if (path == "/endless-body")
            QTRY_VERIFY(download->Received() > 0);
        QVERIFY(!download->IsFinished());
        if (dropped) {
            download.reset();
        } else {
            download->Cancel();
            QTRY_VERIFY(download->IsFinished());
            const TDownloadResult result = download->Result();
            QVERIFY(result.Cancelled);
            QVERIFY(!result.Ok);
            QCOMPARE(result.Failure, QString());
        }
        QCOMPARE(ReadBytes(), QByteArray());
        QTRY_COMPARE(m_server.Closed - closedBefore, 1);
    }

    // The proxy the environment names is used as other programs use it: http_proxy for
    // http, https_proxy for https, all_proxy for both, and no_proxy's hosts directly. A
    // redirect the proxy sends is held to the same rules as a server's, and a proxy that
    // answers CONNECT with a redirect is not followed.
    void proxy_data() {
        QTest::addColumn<QList<QByteArray>>("environment"); // name, value, name, value, ...
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("proxyAsked"); // what the proxy was asked for
        QTest::addColumn<int>("serverAsked");       // requests the server got directly
        QTest::addColumn<QString>("says");          // empty: the page came
        const QByteArray proxy = m_proxy.Url("").toLatin1();
        QTest::newRow("http_proxy")
            << QList<QByteArray>{"http_proxy", proxy} << "http://jotwell.invalid/page"
            << QByteArray("http://jotwell.invalid/page") << 0 << "";
        QTest::newRow("all_proxy")
            << QList<QByteArray>{"ALL_PROXY", proxy} << "http://jotwell.invalid/page"
            << QByteArray("http://jotwell.invalid/page") << 0 << "";
        QTest::newRow("no_proxy") << QList<QByteArray>{"http_proxy", proxy, "no_proxy",
                                                       "localhost,127.0.0.1"}
                                  << m_server.Url("/page") << QByteArray() << 1 << "";
        QTest::newRow("https_proxy is for https only")
            << QList<QByteArray>{"https_proxy", proxy} << m_server.Url("/page") << QByteArray() << 1
            << "";
        QTest::newRow("https through https_proxy, its redirect not followed")
            << QList<QByteArray>{"https_proxy", proxy} << "https://jotwell.invalid/page"
            << QByteArray("jotwell.invalid:443") << 0 << "CONNECT";
        QTest::newRow("redirect through the proxy to a local file")
            << QList<QByteArray>{"http_proxy", proxy} << "http://jotwell.invalid/to-file"
            << QByteArray("http://jotwell.invalid/to-file") << 0
            << "Can only download from HTTP(s)!";
    }
    void proxy() {
        QFETCH(QList<QByteArray>, environment);
        QFETCH(QString, url);
        QFETCH(QByteArray, proxyAsked);
        QFETCH(int, serverAsked);
        QFETCH(QString, says);
        m_proxyAsked.clear();
        const int serverBefore = m_server.Requests;
        TDownloadResult result;
        {
            TEnvironment env;
            for (qsizetype i = 0; i + 1 < environment.size(); i += 2)
                env.Set(environment[i], environment[i + 1]);
            result = fetch(url);
        }
        QCOMPARE(m_proxyAsked,
                 proxyAsked.isEmpty() ? QByteArrayList() : QByteArrayList{proxyAsked});
        QCOMPARE(m_server.Requests - serverBefore, serverAsked);
        if (says.isEmpty()) {
            QVERIFY2(result.Ok, qPrintable(result.Failure));
            QCOMPARE(ReadBytes(), Page);
        } else {
            QVERIFY(!result.Ok);
            QVERIFY2(result.Failure.contains(says), qPrintable(result.Failure));
            QCOMPARE(ReadBytes(), QByteArray());
        }
    }

    // A file that cannot be written fails the download as it was thrown on the worker.
    void unwritableFile() {
        TDownload download(m_server.Url("/page"), m_dir.path());
        QTRY_VERIFY(download.IsFinished());
        QVERIFY_THROWS_EXCEPTION(EInOutError, download.Result());
    }
};

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
