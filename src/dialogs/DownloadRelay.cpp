/*
 * Carries a download's traffic between local clients and the servers they ask for, after a SOCKS5
 * handshake. Accept makes a link for each client; ClientData takes it through its stages and opens
 * the server socket, whose signals pass bytes back, raise the received total and announce it. Drop
 * ends one link, CloseAll ends them all and bars new ones for good. Socket handlers hold bare
 * pointers to the links in m_links, so they must be detached before a link is deleted.
 */
#include "dialogs/DownloadRelay.h"

#include <QRandomGenerator>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace {

const QByteArray UserName = "jotwell";

// The answer to a request: 0 granted, 1 general failure, 4 host unreachable, 5 refused.
QByteArray requestAnswer(char code) {
    // The lengths are given because the bytes hold zeros, at which a plain C string would end.
    // Version, code and the 8 bytes of reserved zero, address type, empty address and port make 10
    // bytes.
    return QByteArray("\x05", 1) + code + QByteArray("\x00\x01\x00\x00\x00\x00\x00\x00", 8);
}

} // namespace

TDownloadRelay::TDownloadRelay(QObject* parent) : QObject(parent) {
    QByteArray secret(24, Qt::Uninitialized);
    for (char& c : secret)
        c = char('a' + QRandomGenerator::system()->bounded(26));
    m_password = secret;
    connect(&m_server, &QTcpServer::newConnection, this, &TDownloadRelay::Accept);
    // No port is named, so the system picks a free one, which Proxy() reads back. A failure shows
    // only through IsListening().
    m_server.listen(QHostAddress::LocalHost);
}

TDownloadRelay::~TDownloadRelay() {
    CloseAll();
}

QNetworkProxy TDownloadRelay::Proxy() const {
    return QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"),
                         m_server.serverPort(), QString::fromLatin1(UserName),
                         QString::fromLatin1(m_password));
}

void TDownloadRelay::CloseAll() {
    m_closed = true;
    m_server.close();
    for (TLink* link : m_links) {
        for (QTcpSocket* socket : {link->Client, link->Server}) {
            if (!socket)
                continue;
            // abort() can emit disconnected, which would run Drop and change m_links in the middle
            // of this loop, so the handlers go first.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
        delete link;
    }
    m_links.clear();
}

void TDownloadRelay::Accept() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        if (m_closed) {
            client->abort();
            client->deleteLater();
            continue;
        }
        auto* link = new TLink;
        link->Client = client;
        m_links.push_back(link);
        connect(client, &QTcpSocket::readyRead, this, [this, link] { ClientData(link); });
        connect(client, &QTcpSocket::disconnected, this, [this, link] { Drop(link); });
    }
}

// The answer still goes out, since disconnectFromHost waits for written data. Stage -1 matches no
// step in ClientData, so anything more the client sends is not acted on.
void TDownloadRelay::Refuse(TLink* link, const QByteArray& answer) {
    link->Client->write(answer);
    link->Client->disconnectFromHost();
    link->Stage = -1;
}

void TDownloadRelay::Drop(TLink* link) {
    const auto at = std::find(m_links.begin(), m_links.end(), link);
    if (at == m_links.end())
        return;
    m_links.erase(at);
    for (QTcpSocket* socket : {link->Client, link->Server}) {
        if (!socket)
            continue;
        socket->disconnect(this);
        // What is on its way still goes: the socket goes once it has closed.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        // A socket that had closed before emits no further disconnected, so it is released here.
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    }
    delete link;
}

// The three steps of SOCKS5 before the relaying: the methods (only user and password), the
// password, and the request to connect to a host and port.
void TDownloadRelay::ClientData(TLink* link) {
    if (link->Stage == 4) {
        link->Server->write(link->Client->readAll());
        return;
    }
    link->Pending += link->Client->readAll();
    QByteArray& in = link->Pending;
    // The steps are tested in turn, not as alternatives, so several that arrive in one read are
    // served in one pass. An incomplete step waits in Pending for more bytes.
    if (link->Stage == 0) {
        if (in.size() < 2 || in.size() < 2 + quint8(in[1]))
            return;
        const QByteArray methods = in.mid(2, quint8(in[1]));
        const bool usable = in[0] == 5 && methods.contains('\x02');
        in.remove(0, 2 + quint8(in[1]));
        if (!usable)
            return Refuse(link, QByteArray("\x05\xFF", 2));
        link->Client->write(QByteArray("\x05\x02", 2));
        link->Stage = 1;
    }
    if (link->Stage == 1) {
        // The second test makes sure the password's length byte exists before the third reads it.
        // A 7-byte name and a 24-byte password need 3 + 7 + 24 = 34 bytes.
        if (in.size() < 2 || in.size() < 3 + quint8(in[1]) ||
            in.size() < 3 + quint8(in[1]) + quint8(in[2 + quint8(in[1])]))
            return;
        const int userSize = quint8(in[1]);
        const int passwordSize = quint8(in[2 + userSize]);
        const bool known = in[0] == 1 && in.mid(2, userSize) == UserName &&
                           in.mid(3 + userSize, passwordSize) == m_password;
        in.remove(0, 3 + userSize + passwordSize);
        if (!known)
            return Refuse(link, QByteArray("\x01\x01", 2));
        link->Client->write(QByteArray("\x01\x00", 2));
        link->Stage = 2;
    }
    if (link->Stage == 2) {
        if (in.size() < 5)
            return;
        const char type = in[3];
        // A host name takes a length byte plus its letters: "a.io" gives 1 + 4 = 5, so the request
        // is 4 + 5 + 2 = 11 bytes with the port in bytes 9 and 10.
        const int addressSize = type == 1 ? 4 : type == 4 ? 16 : type == 3 ? 1 + quint8(in[4]) : -1;
        if (in[0] != 5 || in[1] != 1 || addressSize < 0)
            return Refuse(link, requestAnswer(7));
        if (in.size() < 4 + addressSize + 2)
            return;
        QString host;
        if (type == 1)
            host = QHostAddress(quint32(quint8(in[4])) << 24 | quint32(quint8(in[5])) << 16 |
                                quint32(quint8(in[6])) << 8 | quint32(quint8(in[7])))
                       .toString();
        else if (type == 4)
            host = QHostAddress(reinterpret_cast<const quint8*>(in.constData() + 4)).toString();
        else
            host = QString::fromLatin1(in.mid(5, quint8(in[4])));
        const quint16 port =
            quint16(quint8(in[4 + addressSize]) << 8 | quint8(in[4 + addressSize + 1]));
        in.remove(0, 4 + addressSize + 2);
        // No step handles stage 3, so bytes that arrive while connecting gather in Pending and are
        // sent once the server is connected.
        link->Stage = 3;
        link->Server = new QTcpSocket(this);
        connect(link->Server, &QTcpSocket::connected, this, [link] {
            link->Client->write(requestAnswer(0));
            link->Stage = 4;
            if (!link->Pending.isEmpty())
                link->Server->write(std::exchange(link->Pending, QByteArray()));
        });
        // Receiving comes last because a listener may call CloseAll, which deletes the link.
        connect(link->Server, &QTcpSocket::readyRead, this, [this, link] {
            const QByteArray bytes = link->Server->readAll();
            m_received += bytes.size();
            link->Client->write(bytes);
            emit Receiving();
        });
        connect(link->Server, &QTcpSocket::errorOccurred, this,
                [this, link](QAbstractSocket::SocketError error) {
                    if (link->Stage == 3)
                        Refuse(link, requestAnswer(
                                         error == QAbstractSocket::ConnectionRefusedError ? 5 : 4));
                });
        connect(link->Server, &QTcpSocket::disconnected, this, [this, link] {
            link->Client->write(link->Server->readAll()); // the last of it first
            Drop(link);
        });
        link->Server->connectToHost(host, port);
    }
}
