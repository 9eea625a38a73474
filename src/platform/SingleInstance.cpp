#include "platform/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>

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
    m_instanceLockPath = base + QStringLiteral(".instance");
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

TUniqueInstance::TRole TUniqueInstance::Start(const QStringList& arguments, int waitMs) {
    QElapsedTimer waited;
    waited.start();
    QLockFile lock(m_lockPath);
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(waitMs)) {
        // Another start holds it, waiting for a running instance itself.
        m_error = QStringLiteral("Jotwell is starting or running but not answering; "
                                 "try again in a moment.");
        return TRole::Busy;
    }
    if (SendTo(arguments, std::max<int>(1000, waitMs - int(waited.elapsed()))))
        return TRole::Secondary;

    // Nobody answered. Only when no instance is alive does this process serve; the lock
    // of a process that died is stale and taken over.
    auto instanceLock = std::make_unique<QLockFile>(m_instanceLockPath);
    instanceLock->setStaleLockTime(0); // held for a whole run: stale only when its process is gone
    if (!instanceLock->tryLock(0)) {
        if (instanceLock->error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("Cannot lock %1").arg(m_instanceLockPath);
            return TRole::Failed;
        }
        qint64 pid = 0;
        QString host, application;
        instanceLock->getLockInfo(&pid, &host, &application);
        m_error = QStringLiteral("Jotwell is running (process %1) but not answering; "
                                 "try again in a moment.")
                      .arg(pid);
        return TRole::Busy;
    }
    m_instanceLock = std::move(instanceLock);
    // Whatever socket file is there was left by a crashed instance.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return TRole::Failed; // still the only instance: this process holds the lock
    }
    connect(m_server, &QLocalServer::newConnection, this, &TUniqueInstance::Accept);
    return TRole::Primary;
}

// Sends the arguments once and waits for the answer: a frame sent again would be acted on
// twice by an instance that was only slow.
bool TUniqueInstance::SendTo(const QStringList& arguments, int waitMs) {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(std::min(waitMs, TimeoutMs)))
        return false;
    socket.write(EncodeFrame(arguments));
    QElapsedTimer waited;
    waited.start();
    if (!socket.waitForBytesWritten(waitMs))
        return false;
    // The running instance answers once it has the arguments.
    if (!socket.waitForReadyRead(std::max<int>(1, waitMs - int(waited.elapsed()))))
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
