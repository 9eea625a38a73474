#pragma once

// Watches the open document's folder with inotify: every change there (the document written,
// replaced by a rename, deleted; copies appearing beside it) is told at once, and so is
// whether some program holds the document open for writing. A program that rewrites the file
// in place writes it and closes it; until it closes it, what the file holds may be only the
// start of what it is writing.

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;

class TDocumentWatch : public QObject {
    Q_OBJECT
public:
    explicit TDocumentWatch(QObject* parent = nullptr);
    ~TDocumentWatch() override;

    // The document to watch (empty: none). Watching again resets what is known.
    void Watch(const QString& path);
    const QString& Path() const { return m_path; }
    // A program wrote into the document and has not closed it since.
    bool BeingWritten() const { return m_writing; }
    // Every writer of the file is seen: inotify on a local file system. Not so on a network
    // or FUSE file system, where other machines' writes send no event.
    bool SeesEveryWriter() const { return m_seesAll && !m_lost; }
    // The folder could not be watched (it went away, or was never there): Watch again once it
    // is back.
    bool Lost() const { return m_lost; }

signals:
    // Something changed in the folder: the document or a file beside it.
    void Changed();

private:
    void ReadEvents();
    void Release();

    QString m_path;
    QString m_name;
    int m_fd = -1;
    int m_watch = -1;
    QSocketNotifier* m_notifier = nullptr;
    // Where inotify cannot be had (the user's instances used up): Qt's watcher, which polls.
    QFileSystemWatcher* m_fallback = nullptr;
    bool m_writing = false;
    bool m_lost = false;
    bool m_seesAll = false;
};
