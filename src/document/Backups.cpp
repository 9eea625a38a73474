#include "document/Backups.h"

#include "document/WholeDocument.h"
#include "storage/uBigIni.h"
#include "storage/uHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

const QString SourcesFile = QStringLiteral("Backup Sources.ini");
const QString SourcesSection = QStringLiteral("Sources");

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// times: the file's access and change times, taken from the opened file itself (the path
// may name another file by the time the bytes are read).
QByteArray readAll(const QString& path, QString* reason, struct timespec* times = nullptr) {
    // Opened without waiting: a pipe put in the document's place must not hold the copy (and
    // the program's exit, which waits for it) forever.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *reason = f.errorString();
        return {};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = QStringLiteral("it is not a regular file");
        return {};
    }
    if (times) {
        times[0] = info.st_atim;
        times[1] = info.st_mtim;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        *reason = f.errorString();
    return bytes;
}

// The number of entries of the "Content" list, read from the file's lines without loading
// the whole document: a list of copies of a large document opens at once.
qint64 noteCount(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    bool inContent = false;
    // -1 means that no Count line has been seen, which gives 0 at the end.
    qint64 count = -1;
    qint64 entries = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.startsWith('[')) {
            // The next section header ends the list, so the rest of a large document is not read.
            if (inContent)
                break;
            inContent = line.compare("[Content]", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inContent)
            continue;
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = line.left(eq).trimmed();
        if (key.compare("Count", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            count = line.mid(eq + 1).trimmed().toLongLong(&ok);
            if (!ok)
                count = 0;
        } else if (eq > 0 && key.toLongLong() > 0) {
            ++entries;
        }
    }
    // The smaller number wins: Count=5 with entries 1 to 3 gives 3, and Count=2 with the same
    // entries gives 2.
    return count < 0 ? 0 : std::min(count, entries);
}

} // namespace

QString BackupFileName(int hour) {
    return QStringLiteral("Config Backup - ") + twoDigits(hour) + QStringLiteral(".cfg");
}

QString KeptCopyName(const QString& documentPath, const QDateTime& when) {
    const QFileInfo info(documentPath);
    // Only the last extension is split off: "Notes.old.Jotwell" gives the base "Notes.old" and the
    // suffix ".Jotwell".
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                         QStringLiteral(" (") +
                         when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString name = stem + QLatin1Char(')') + suffix;
    // exists() follows links and is false for a dangling one, hence the extra test for a link. The
    // number goes inside the brackets, so the second copy of one second ends in "14.35.02
    // 2).Jotwell".
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = stem + QStringLiteral(" %1)").arg(n) + suffix;
    return name;
}

bool CheckedCopy(const QString& source, const QString& target, bool keepTimes, QString* reason,
                 TCopyCheck check) {
    QString why;
    struct timespec times[2] = {};
    const QByteArray bytes = readAll(source, &why, times);
    if (!why.isEmpty()) {
        *reason = QStringLiteral("Cannot read \"%1\": %2").arg(source, why);
        return false;
    }
    const QFileInfo targetInfo(target);
    QTemporaryFile temp(targetInfo.absolutePath() + QStringLiteral("/.jwcopy.XXXXXX"));
    if (!temp.open()) {
        *reason = QStringLiteral("Cannot write in \"%1\": %2")
                      .arg(targetInfo.absolutePath(), temp.errorString());
        return false;
    }
    const bool written =
        temp.write(bytes) == bytes.size() && temp.flush() && ::fsync(int(temp.handle())) == 0;
    temp.close();
    if (!written) {
        *reason = QStringLiteral("Cannot write \"%1\": %2").arg(target, temp.errorString());
        return false;
    }
    // The copy as the disk holds it: the same bytes, and a file the engine reads.
    if (readAll(temp.fileName(), &why) != bytes || !why.isEmpty()) {
        *reason = QStringLiteral("The copy \"%1\" does not read back as written").arg(target);
        return false;
    }
    qsizetype notes = 0;
    try {
        TBigIniFile copy(temp.fileName());
        if (check != TCopyCheck::Bytes && !copy.LooksForeign() && !IsWholeDocument(copy)) {
            *reason = QStringLiteral("\u201C%1\u201D is incomplete: another program may still be "
                                     "writing it")
                          .arg(QFileInfo(source).fileName());
            return false;
        }
        notes = CompleteNoteCount(copy);
    } catch (const EJotwellError& e) {
        *reason = e.Message();
        return false;
    }
    // A copy with fewer notes than the one it replaces may be a document someone emptied by
    // mistake: the fuller copy stays beside it.
    if (check == TCopyCheck::NoFewerNotes && targetInfo.isFile() && noteCount(target) > notes) {
        const QString kept = KeptCopyName(target, targetInfo.lastModified());
        if (std::rename(QFile::encodeName(target).constData(),
                        QFile::encodeName(kept).constData()) != 0) {
            *reason = QStringLiteral("Cannot keep \"%1\" beside the new copy: %2")
                          .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    if (keepTimes)
        ::utimensat(AT_FDCWD, QFile::encodeName(temp.fileName()).constData(), times, 0);
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        *reason = QStringLiteral("Cannot replace \"%1\": %2")
                      .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    temp.setAutoRemove(false); // it is the target now
    return true;
}

// A later record for the same hour replaces the earlier one, just as the backup file itself is
// overwritten.
void RecordBackupSource(const QString& backupDir, int hour, const QString& documentPath) {
    TBigIniFile sources(QDir(backupDir).filePath(SourcesFile));
    sources.WriteString(SourcesSection, twoDigits(hour), documentPath);
    sources.UpdateFile();
}

QList<TBackupCopy> ListBackupCopies(const QString& backupDir, const QString& blackBoxDir,
                                    const QString& documentPath) {
    const QString name = QFileInfo(documentPath).fileName();
    QList<TBackupCopy> copies;
    const QString blackBox = QDir(blackBoxDir).filePath(name);
    if (!name.isEmpty() && QFileInfo(blackBox).isFile())
        copies << TBackupCopy{blackBox,
                              QStringLiteral("Black box"),
                              QString(),
                              QFileInfo(blackBox).lastModified(),
                              noteCount(blackBox),
                              true};
    // Earlier black-box copies kept because a later one held fewer notes.
    if (!name.isEmpty()) {
        const QFileInfo doc(name);
        const QRegularExpression earlier(
            QStringLiteral("^%1 \\(\\d{4}-\\d{2}-\\d{2} \\d{2}\\.\\d{2}\\.\\d{2}(?: \\d+)?\\)%2$")
                .arg(QRegularExpression::escape(doc.completeBaseName()),
                     doc.suffix().isEmpty()
                         ? QString()
                         : QRegularExpression::escape(QLatin1Char('.') + doc.suffix())));
        for (const QFileInfo& entry : QDir(blackBoxDir).entryInfoList(QDir::Files, QDir::Name))
            if (earlier.match(entry.fileName()).hasMatch())
                copies << TBackupCopy{
                    entry.absoluteFilePath(), QStringLiteral("Black box, earlier"), QString(),
                    entry.lastModified(),     noteCount(entry.absoluteFilePath()),  true};
    }
    std::unique_ptr<TBigIniFile> sources;
    try {
        sources = std::make_unique<TBigIniFile>(QDir(backupDir).filePath(SourcesFile));
    } catch (const EJotwellError&) {
        sources.reset(); // unknown sources: every backup is offered
    }
    for (int hour = 0; hour < 24; ++hour) {
        const QString path = QDir(backupDir).filePath(BackupFileName(hour));
        if (!QFileInfo(path).isFile())
            continue;
        const QString source =
            sources ? sources->ReadString(SourcesSection, twoDigits(hour), QString()) : QString();
        if (!source.isEmpty() && QFileInfo(source).fileName() != name)
            continue;
        copies << TBackupCopy{path,
                              QStringLiteral("Backup ") + twoDigits(hour) + QStringLiteral(":00"),
                              source, QFileInfo(path).lastModified(), noteCount(path)};
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const TBackupCopy& a, const TBackupCopy& b) { return a.Saved > b.Saved; });
    return copies;
}
