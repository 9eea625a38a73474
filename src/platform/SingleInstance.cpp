#include "platform/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr quint32 FrameMagic = 0x4A574C31; // "JWL1"
constexpr quint16 FrameVersion = 1;
constexpr quint32 MaxPayload = 1 << 20;
constexpr int HeaderSize = 4 + 2 + 4;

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
    const TRole role = Claim(arguments, waitMs);
    return role == TRole::Primary ? Listen() : role;
}

TUniqueInstance::TRole TUniqueInstance::Claim(const QStringList& arguments, int waitMs) {
    QElapsedTimer waited;
    waited.start();
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    lock->setStaleLockTime(10000);
    if (!lock->tryLock(waitMs)) {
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
    m_startLock = std::move(lock);
    return TRole::Primary;
}

TUniqueInstance::TRole TUniqueInstance::Listen() {
    const std::unique_ptr<QLockFile> lock = std::move(m_startLock); // released on return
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
// twice by an instance that was only slow. Plain sockets: a start that only hands over has
// no event loop.
bool TUniqueInstance::SendTo(const QStringList& arguments, int waitMs) {
    const QByteArray path = QFile::encodeName(m_socketPath);
    sockaddr_un address{};
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const auto closer = qScopeGuard([fd] { ::close(fd); });
    // A socket file nobody listens on refuses at once, and so does a live one whose queue is
    // full (a stopped instance): never a connect that waits.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    const auto waitFor = [&](short events) {
        for (;;) {
            const int left = waitMs - int(waited.elapsed());
            if (left <= 0)
                return false;
            pollfd one{fd, events, 0};
            const int ready = ::poll(&one, 1, left);
            if (ready > 0)
                return true;
            if (ready == 0 || errno != EINTR)
                return false;
        }
    };
    const QByteArray frame = EncodeFrame(arguments);
    qsizetype sent = 0;
    while (sent < frame.size()) {
        if (!waitFor(POLLOUT))
            return false;
        const ssize_t n =
            ::send(fd, frame.constData() + sent, size_t(frame.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        sent += std::max<ssize_t>(n, 0);
    }
    // The running instance answers once it has the arguments.
    char answer = 0;
    for (;;) {
        if (!waitFor(POLLIN))
            return false;
        const ssize_t n = ::recv(fd, &answer, 1, 0);
        if (n == 1)
            return answer == '\x06';
        if (n == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
    }
}

void TUniqueInstance::Accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!samePeerUser(socket)) {
            socket->abort();
            continue;
        }
        // What has come so far lives as long as the connection that fills it, which ends with
        // the socket or with this object, whichever goes first.
        auto buffer = std::make_shared<QByteArray>();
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
