/*
 * Switches starting with the desktop on and off by writing or removing one desktop entry, and
 * reads that file back to tell the state. No state is kept in memory, so AutostartEnabled sees
 * changes made by other programs too. SetAutostart builds the text with AutostartEntryText, which
 * quotes the program path. ArgumentToPath stands apart and turns a program argument into a path.
 */
#include "document/Autostart.h"

#include "storage/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The program's path as an Exec value: in double quotes, with '"', '`', '$' and '\'
// escaped by a backslash, each backslash then doubled once more because the value is itself
// an escaped string, and '%' doubled so that it is not read as a field code.
QString quotedExec(const QString& program) {
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Has to follow the loop so that the backslashes added there are doubled as well: a$b becomes
    // a\$b and then a\\$b, and a single backslash ends up as four.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString AutostartEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/jotwell.desktop");
}

QString AutostartEntryText(const QString& program) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Jotwell\n"
                          "Comment=Notes from the notification area\n"
                          "Exec=%1\n"
                          "Icon=jotwell\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quotedExec(program));
}

bool AutostartEnabled() {
    QFile file(AutostartEntryPath());
    // A missing entry and one that cannot be opened both count as off.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads at most 64 KB, so a huge file under this name cannot fill memory.
    for (const QByteArray& raw : file.read(64 * 1024).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

void SetAutostart(bool on, const QString& program) {
    const QString path = AutostartEntryPath();
    if (!on) {
        // Removing an entry that is not there counts as success.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw EInOutError(QStringLiteral("Cannot remove \"%1\".").arg(path));
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw EInOutError(QStringLiteral("Cannot make the folder of \"%1\".").arg(path));
    // QSaveFile writes to a temporary file and takes the entry's name only in commit(), so a
    // failed write leaves the previous entry in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(AutostartEntryText(program).toUtf8()) < 0 ||
        !file.commit())
        throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
}

QString ArgumentToPath(const QString& argument) {
    // The scheme is matched in any case. A file address on another host falls through and is
    // returned unchanged.
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        // file:///path, or file://localhost/path; another host's file is not ours to open.
        if (url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            return url.path(QUrl::FullyDecoded);
    }
    return argument;
}
