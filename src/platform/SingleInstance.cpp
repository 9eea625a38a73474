#include "platform/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint32 FrameMagic = 0x4A574C31; // "JWL1"
constexpr quint16 FrameVersion = 1;
constexpr quint32 MaxPayload = 1 << 20;
constexpr int HeaderSize = 4 + 2 + 4;
constexpr int TimeoutMs = 3000;

QString userName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = QString::number(getuid());
    return name;
}

// The peer must be this user: the socket's mode keeps others out, this makes sure.
bool samePeerUser(QLocalSocket* socket) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                   &length) != 0)
        return false;
    return credentials.uid == geteuid();
}

} // namespace

TUniqueInstance::TUniqueInstance(const QString& identifier, QObject* parent) : QObject(parent) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString base =
        QDir(folder).absoluteFilePath(QStringLiteral("jotwell-%1-%2").arg(identifier, userName()));
    m_socketPath = base + QStringLiteral(".socket");
    m_lockPath = base + QStringLiteral(".lock");
}

TUniqueInstance::~TUniqueInstance() {
    if (m_server)
        m_server->close(); // removes the socket file
}

QByteArray TUniqueInstance::EncodeFrame(const QStringList& arguments) {
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << arguments;
    }
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << FrameMagic << FrameVersion << quint32(payload.size());
    frame += payload;
    return frame;
}

bool TUniqueInstance::DecodeFrame(QByteArray& buffer, QStringList& arguments, bool& bad) {
    bad = false;
    if (buffer.size() < HeaderSize)
        return false;
    QDataStream head(buffer);
    head.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    quint32 length = 0;
    head >> magic >> version >> length;
    if (magic != FrameMagic || version != FrameVersion || length > MaxPayload) {
        bad = true;
        return false;
    }
    if (buffer.size() < HeaderSize + qsizetype(length))
        return false;
    QDataStream in(buffer.mid(HeaderSize, length));
    in.setVersion(QDataStream::Qt_6_4);
    arguments.clear();
    in >> arguments;
    if (in.status() != QDataStream::Ok) {
        bad = true;
        return false;
    }
    buffer.remove(0, HeaderSize + length);
    return true;
}

TUniqueInstance::TRole TUniqueInstance::Start(const QStringList& arguments) {
    QLockFile lock(m_lockPath);
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(TimeoutMs)) {
        m_error = QStringLiteral("Cannot lock %1").arg(m_lockPath);
        return TRole::Failed;
    }
    if (SendTo(arguments))
        return TRole::Secondary;
    // Nobody answers: whatever socket file is there was left by a crashed instance.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return TRole::Failed;
    }
    connect(m_server, &QLocalServer::newConnection, this, &TUniqueInstance::Accept);
    return TRole::Primary;
}

bool TUniqueInstance::SendTo(const QStringList& arguments) {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(TimeoutMs))
        return false;
    socket.write(EncodeFrame(arguments));
    if (!socket.waitForBytesWritten(TimeoutMs))
        return false;
    // The running instance answers once it has the arguments.
    if (!socket.waitForReadyRead(TimeoutMs))
        return false;
    return socket.read(1) == QByteArray("\x06", 1);
}

void TUniqueInstance::Accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!samePeerUser(socket)) {
            socket->abort();
            continue;
        }
        auto* buffer = new QByteArray;
        connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            QStringList arguments;
            bool bad = false;
            if (DecodeFrame(*buffer, arguments, bad)) {
                socket->write(QByteArray("\x06", 1));
                socket->flush();
                emit OtherInstance(arguments);
            } else if (bad) {
                socket->abort();
            }
        });
    }
}
