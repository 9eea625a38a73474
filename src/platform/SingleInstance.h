#pragma once

// One running Jotwell per user. The first start listens on a local socket in the user's
// runtime folder; a later start hands its arguments to it and ends. The socket is the user's
// only, connect-or-listen runs under a lock file (so two starts can never both listen), a
// socket left by a crashed instance is replaced, and a peer of another user is refused.
// The running instance holds a second lock file, naming its process, for its whole life: a
// later start that gets no answer serves only when that process is gone, and never takes
// over from one that is alive but busy or stopped.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalSocket;

class TUniqueInstance : public QObject {
    Q_OBJECT
public:
    explicit TUniqueInstance(const QString& identifier, QObject* parent = nullptr);
    ~TUniqueInstance() override;

    enum class TRole { Primary, Secondary, Busy, Failed };
    // Primary: this process now serves; Secondary: the arguments went to the running
    // instance; Busy: an instance is running but did not answer within waitMs (the process
    // should end: ErrorString says so); Failed: neither, and no other instance is alive (the
    // program then runs as an instance of its own).
    TRole Start(const QStringList& arguments, int waitMs = 5000);

    // Start in two steps, for a process that decides before it has an event loop (and may
    // have no display to serve with). Claim hands the arguments over, or makes this process
    // the instance; it needs no application object. Primary holds the start lock until
    // Listen, so that a start meanwhile waits for the socket instead of giving up.
    TRole Claim(const QStringList& arguments, int waitMs = 5000);
    // Serves on the socket (needs the application object). Failed: ErrorString says why; the
    // process is still the only instance.
    TRole Listen();

    QString SocketPath() const { return m_socketPath; }
    QString ErrorString() const { return m_error; }

    // Frames: magic, version, payload length, then the arguments (QDataStream, Qt 6.4).
    static QByteArray EncodeFrame(const QStringList& arguments);
    // The arguments of a whole frame at the start of buffer; false when the frame is not
    // complete yet; `bad` when it can never be one.
    static bool DecodeFrame(QByteArray& buffer, QStringList& arguments, bool& bad);

signals:
    void OtherInstance(const QStringList& arguments);

private:
    bool SendTo(const QStringList& arguments, int waitMs);
    void Accept();

    QString m_socketPath;
    QString m_lockPath;
    QString m_instanceLockPath;
    std::unique_ptr<QLockFile> m_instanceLock;
    std::unique_ptr<QLockFile> m_startLock; // from Claim to Listen
    QString m_error;
    QLocalServer* m_server = nullptr;
};
