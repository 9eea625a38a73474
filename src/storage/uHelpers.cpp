/*
 * Free functions for platform folders and names, text cutting and cleaning, the recent-files list
 * and file copying. Most work on their arguments alone; the rest ask the system or touch files,
 * and nothing is remembered between calls. Folder paths pass through AddTrailingBackslash, so an
 * empty result still means that no folder was found. The recent list is read from a settings file,
 * changed in memory and written back in one call. Copying goes through a temporary file and sets
 * the file times last.
 */
#include "storage/uHelpers.h"

#include "storage/uBigIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QStandardPaths>
#include <QSysInfo>
#include <fcntl.h>
#include <sys/stat.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

QString GetTempFolder() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return AddTrailingBackslash(path);
}

// Looks up the effective user, which differs from the real one in a set-user-ID program.
QString GetLoginName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; 16384 bytes are used then.
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result ||
        !result->pw_name)
        return QString();
    // pw_name points into buffer, so the text is copied out before buffer goes away.
    return QString::fromLocal8Bit(result->pw_name);
}

QString GetMachineName() {
    return QSysInfo::machineHostName();
}

QString GetShellFolder(const QString& name) {
    QString path;
    if (name.compare(QLatin1StringView("AppData"), Qt::CaseInsensitive) == 0)
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    else if (name.compare(QLatin1StringView("Personal"), Qt::CaseInsensitive) == 0)
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return AddTrailingBackslash(path);
}

bool MoveToTrash(const QString& path) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // mkpath also succeeds when the folder already exists, so this stops only when it cannot be
    // made.
    if (data.isEmpty() || !QDir().mkpath(data + QStringLiteral("/Trash")))
        return false;
    return QFile::moveToTrash(path);
}

QString AddTrailingBackslash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

// Works byte by byte on the UTF-8 form, so "é" becomes "%C3%A9". A space gives "+" or "%20",
// depending on spacesAsPlus.
QString URLEncode(const QString& text, bool spacesAsPlus) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Unsigned, because a plain char may be negative above 0x7F and b >> 4 would then index
        // outside hex.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
            out.append(c);
        } else if (b == ' ' && spacesAsPlus) {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 15]);
        }
    }
    return QString::fromLatin1(out);
}

QString ReplaceTextAll(const QString& text, const QString& find, const QString& replacement) {
    // An empty find would match at the same place for ever, since from would not advance.
    if (find.isEmpty() || text.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(find, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        result += QStringView(text).sliced(from, at - from);
        result += replacement;
        // Goes on after the match in the source text, so a replacement that contains find is not
        // replaced again.
        from = at + find.size();
    }
    result += QStringView(text).sliced(from);
    return result;
}

// The list is replaced, except that an empty text leaves it untouched. Empty pieces are kept, but
// not one after a final separator: "a,,b," gives "a", "" and "b".
void SplitText(QStringList& list, const QString& text, QChar separator) {
    if (text.isEmpty())
        return;
    list.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            break;
        list.append(text.sliced(start, at - start));
        start = at + 1;
    }
    if (start < text.size())
        list.append(text.sliced(start));
}

QString FormatThousands(qint64 n) {
    const QString digits = QString::number(n < 0 ? -n : n);
    QString out;
    const qsizetype len = digits.size();
    for (qsizetype i = 0; i < len; ++i) {
        // A comma goes where the digits left are a multiple of three: 1234567 gets one before
        // index 1 (six left) and index 4 (three left).
        if (i > 0 && (len - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return n < 0 ? QLatin1Char('-') + out : out;
}

void AddToRecentList(const QString& settingsPath, const QString& section, const QString& path,
                     int maximum) {
    if (path.trimmed().isEmpty())
        return;
    TBigIniFile settings(settingsPath);
    QStringList list;
    settings.ReadList(section, list, QString());
    // File names on this platform are case-sensitive: two names that differ in case are two
    // different files.
    list.removeAll(path);
    list.prepend(path);
    // Runs backwards so that removing an entry does not shift those still to be checked. The new
    // path is checked too and drops out if its file does not exist.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (!QFileInfo::exists(list[i]))
            list.removeAt(i);
    // Cut only after the missing files are gone, so they do not push out entries that still exist.
    while (list.size() > maximum)
        list.removeLast();
    settings.WriteList(section, list);
    settings.UpdateFile();
}

// Cuts every character up to 0x20 at both ends; a no-break space (0xA0) stays. A text of nothing
// else gives an empty one.
QString TrimControls(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() <= 0x20)
        ++start;
    while (end > start && text[end - 1].unicode() <= 0x20)
        --end;
    return text.sliced(start, end - start);
}

void SortIgnoringCase(QStringList& list) {
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

QStringList SplitLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QString normal = text;
    // CR LF goes first; otherwise its CR would become a second break and add an empty line.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normal.split(QLatin1Char('\n'));
    // Only one empty piece is dropped: "a\n\n" gives "a" and "".
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString ShownText(const QString& text) {
    if (text.size() <= MaxShownChars)
        return text;
    // The ellipsis comes on top of the limit, so a cut text is MaxShownChars + 1 long.
    return text.left(MaxShownChars) + QChar(0x2026);
}

QString OneLine(const QString& text) {
    QString out = text;
    // Done before the loop so that CR LF becomes one blank, not two.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out;
}

// reason must not be null; it is written only on failure.
bool CopyFileReplacing(const QString& source, const QString& target, QString* reason) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *reason = in.errorString();
        return false;
    }
    // QSaveFile writes to a temporary file and replaces target only in commit, so each earlier
    // return leaves target alone.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *reason = out.errorString();
        return false;
    }
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) {
            *reason = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(chunk.constData(), n) != n) {
            *reason = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *reason = out.errorString();
        return false;
    }
    // Comes after commit because the times are set by path, and until then that path is still the
    // old file or none. A failure here does not change the result.
    CopyFileTimes(source, target);
    return true;
}

void CopyFileTimes(const QString& source, const QString& target) {
    struct stat st {};
    if (::stat(QFile::encodeName(source).constData(), &st) == 0) {
        // utimensat expects the access time first, then the modification time.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0);
    }
}

// Compares device and inode instead of the paths, so a symbolic or hard link to the document is
// refused as well. An output that does not exist yet fails stat and is accepted.
void RefuseDocumentAsOutput(const QString& output, const QString& document) {
    struct stat a {
    }, b{};
    if (document.isEmpty() || ::stat(QFile::encodeName(output).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(document).constData(), &b) != 0)
        return;
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        throw EInOutError(QStringLiteral("Cannot write \"%1\": that is the document itself. "
                                         "Choose another file for the export.")
                              .arg(output));
}
