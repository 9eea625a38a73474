#include "document/DocumentWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr quint32 FolderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                                 IN_CREATE | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                 IN_ONLYDIR;

} // namespace

TDocumentWatch::TDocumentWatch(QObject* parent) : QObject(parent) {
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TDocumentWatch::ReadEvents);
    } else {
        m_fallback = new QFileSystemWatcher(this);
        connect(m_fallback, &QFileSystemWatcher::fileChanged, this, &TDocumentWatch::Changed);
        connect(m_fallback, &QFileSystemWatcher::directoryChanged, this, &TDocumentWatch::Changed);
    }
}

TDocumentWatch::~TDocumentWatch() {
    Release();
    if (m_fd >= 0)
        ::close(m_fd);
}

void TDocumentWatch::Release() {
    if (m_fd >= 0 && m_watch >= 0)
        ::inotify_rm_watch(m_fd, m_watch);
    m_watch = -1;
    if (m_fallback) {
        if (!m_fallback->files().isEmpty())
            m_fallback->removePaths(m_fallback->files());
        if (!m_fallback->directories().isEmpty())
            m_fallback->removePaths(m_fallback->directories());
    }
}

void TDocumentWatch::Watch(const QString& path) {
    Release();
    m_path = path;
    m_name = QFileInfo(path).fileName();
    m_writing = false;
    m_lost = false;
    if (path.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (m_fallback) {
        m_lost = !m_fallback->addPath(folder);
        if (QFileInfo::exists(path))
            m_fallback->addPath(path);
        return;
    }
    m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), FolderEvents);
    m_lost = m_watch < 0;
    struct statfs fs {};
    m_seesAll = false;
    if (!m_lost && ::statfs(QFile::encodeName(folder).constData(), &fs) == 0) {
        switch (quint64(fs.f_type)) {
        case 0x6969:     // NFS
        case 0xFF534D42: // CIFS
        case 0xFE534D42: // SMB2
        case 0x517B:     // SMB
        case 0x65735546: // FUSE
        case 0x01021997: // 9p
        case 0x73757245: // Coda
        case 0x47504653: // GPFS
        case 0x00C36400: // Ceph
            break;
        default:
            m_seesAll = true;
        }
    }
}

void TDocumentWatch::ReadEvents() {
    alignas(struct inotify_event) char buffer[16384];
    bool any = false;
    const QByteArray name = QFile::encodeName(m_name);
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += ssize_t(sizeof(struct inotify_event) + event->len);
            any = true;
            if (event->mask & IN_Q_OVERFLOW) {
                m_writing = false; // what was missed is told by the file's times and bytes
                continue;
            }
            if (event->wd != m_watch)
                continue;
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                m_lost = true;
                m_writing = false;
                continue;
            }
            if (event->len == 0 || std::strcmp(event->name, name.constData()) != 0)
                continue;
            if (event->mask & IN_MODIFY)
                m_writing = true;
            if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE))
                m_writing = false;
        }
    }
    if (any)
        emit Changed();
}
