#pragma once

// The connections of one download pass through this relay, a SOCKS5 proxy on 127.0.0.1 that
// only the download knows the password of. The network code reads a server's answer on a
// thread of its own, and while a hostile server keeps sending (header lines without end) an
// abort does not reach that thread; closing the relay's side of the connection does: the
// reading stops the moment the relay stops passing bytes on.

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QTcpServer>

#include <vector>

class QTcpSocket;

class TDownloadRelay : public QObject {
    Q_OBJECT
public:
    explicit TDownloadRelay(QObject* parent = nullptr);
    ~TDownloadRelay() override;

    // Whether the relay listens; without it, a download goes straight to the server.
    bool IsListening() const { return m_server.isListening(); }
    // The proxy a network access manager is to use for this download.
    QNetworkProxy Proxy() const;
    // Every connection is cut at both ends, and no new one is taken.
    void CloseAll();
    // The bytes the servers sent so far, over all connections.
    qint64 Received() const { return m_received; }

signals:
    // More bytes came from a server (Received() tells the total).
    void Receiving();

private:
    struct TLink {
        QTcpSocket* Client = nullptr; // the network code's side
        QTcpSocket* Server = nullptr; // the web server's side
        QByteArray Pending;           // what the client sent before the relay was set up
        int Stage = 0;                // greeting, password, request, connecting, relaying
    };
    void Accept();
    void ClientData(TLink* link);
    void Refuse(TLink* link, const QByteArray& answer);
    void Drop(TLink* link);

    QTcpServer m_server;
    QByteArray m_password;
    std::vector<TLink*> m_links;
    bool m_closed = false;
    qint64 m_received = 0;
};
