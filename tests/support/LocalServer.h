#pragma once

// A web server on 127.0.0.1 for the download tests: each GET is answered by Answer with the
// request's path; Send writes a whole answer. It counts the requests it got.

#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class TLocalServer : public QTcpServer {
public:
    std::function<void(QTcpSocket*, const QByteArray& path)> Answer;
    int Requests = 0;

    TLocalServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->peek(8192);
                    if (!request.contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    ++Requests;
                    if (Answer)
                        Answer(socket, request.split(' ').value(1));
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString Url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
    }
    static void Send(QTcpSocket* s, const QByteArray& status, const QByteArray& headers,
                     const QByteArray& body, bool close = true) {
        s->write("HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n" + body);
        if (close)
            s->disconnectFromHost();
    }
};
