#pragma once

// A web server on 127.0.0.1 for the download tests: each request is answered by Answer with
// the request's target (a path; the whole address when it is asked as a proxy; host and
// port for a CONNECT); Send writes a whole answer. It counts the requests it got and the
// connections of requests that have closed since. Given a certificate, it speaks https.

#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpSocket>

#include <functional>

class TLocalServer : public QSslServer {
public:
    std::function<void(QTcpSocket*, const QByteArray& path)> Answer;
    int Requests = 0;
    int Closed = 0;

    explicit TLocalServer(const QSslConfiguration& tls = QSslConfiguration())
        : m_https(!tls.localCertificate().isNull()) {
        if (m_https)
            setSslConfiguration(tls);
        // The downloads reach this server directly, whatever proxy the environment names.
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                                 "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"})
            qunsetenv(name);
        // A connection is pending once it is open (and, over https, its handshake done).
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->peek(8192);
                    if (!request.contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    ++Requests;
                    connect(socket, &QTcpSocket::disconnected, this, [this] { ++Closed; });
                    if (Answer)
                        Answer(socket, request.split(' ').value(1));
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString Url(const char* path) const {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(QLatin1String(m_https ? "https" : "http"))
            .arg(serverPort())
            .arg(QLatin1String(path));
    }
    static void Send(QTcpSocket* s, const QByteArray& status, const QByteArray& headers,
                     const QByteArray& body, bool close = true) {
        s->write("HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n" + body);
        if (close)
            s->disconnectFromHost();
    }

protected:
    void incomingConnection(qintptr socket) override {
        if (m_https)
            QSslServer::incomingConnection(socket);
        else
            QTcpServer::incomingConnection(socket);
    }

private:
    bool m_https;
};
