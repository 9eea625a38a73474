#include "app/CommandLine.h"

#include "BuildInfo.h"
#include "document/Merge.h"
#include "document/NoteRecord.h"
#include "document/WholeDocument.h"
#include "export/ExportLines.h"
#include "storage/uHelpers.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

#include <cerrno>
#include <cstring>

namespace {

// Compared with the first argument only, case included. A name added here needs a branch of its
// own in RunCommandLine, or it falls into the export branch and is refused or run as an export.
const QStringList Commands{QStringLiteral("list"),  QStringLiteral("export"),
                           QStringLiteral("merge"), QStringLiteral("--help"),
                           QStringLiteral("-h"),    QStringLiteral("--version")};

QString usage() {
    return QStringLiteral(
        "Usage: jotwell [DOCUMENT] [--add-note | --add-from-clipboard]\n"
        "       jotwell list DOCUMENT\n"
        "       jotwell export cards|summary|urls DOCUMENT OUTPUT [--tag TAG]\n"
        "       jotwell merge DOCUMENT OTHER...\n"
        "       jotwell --help | --version\n"
        "\n"
        "Without a command, Jotwell starts in the notification area (or hands DOCUMENT and the\n"
        "options to the Jotwell already running).\n"
        "\n"
        "Commands (they need no display; only merge writes the document):\n"
        "  list      prints each note of DOCUMENT in its order: id, title and tags, separated\n"
        "            by tabs, one note a line\n"
        "  export    writes the notes of DOCUMENT to OUTPUT as HTML note cards, an HTML summary\n"
        "            or a list of their addresses; an existing OUTPUT is replaced\n"
        "  merge     brings the notes of each OTHER version of DOCUMENT (a sync tool's conflict\n"
        "            copy) into it, note by note: a note changed in both is kept twice, the\n"
        "            older version as a \"(conflict)\" note; each merged OTHER goes to the trash,\n"
        "            an OTHER that holds no notes is named and left where it is (status 1)\n"
        "\n"
        "Options:\n"
        "  --tag TAG      only the notes carrying TAG (case does not matter)\n"
        "  -h, --help     shows this text\n"
        "  --version      shows the version\n"
        "\n"
        "Exit status: 0 done, 1 the command failed, 2 the command line was not understood.\n"
        "To open a document named like a command, give its path: jotwell ./list\n");
}

// A short write is not reported here. It leaves the stream's error flag set, which finish looks at
// once at the end.
void print(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

// Exit code 0 when everything printed reached the stream (a short fwrite leaves the error
// flag), else 1 with the system's reason.
int finish(std::FILE* out, std::FILE* err);

// Hands back the code it was given, so a caller can report and leave in one statement: "return
// fail(err, text, 2)". Code 2, a command line that was not understood, also gets the pointer to
// the help.
int fail(std::FILE* err, const QString& message, int code = 1) {
    print(err, QStringLiteral("jotwell: ") + message + QLatin1Char('\n'));
    if (code == 2)
        print(err, QStringLiteral("Try 'jotwell --help'.\n"));
    return code;
}

// Whether the note's Tags text names tag, as the tag pane counts tags.
bool carriesTag(QByteArrayView tags, const QString& tag) {
    // The wanted tag goes through the same splitting as the note's tags, so both sides are
    // compared in the same form. Only its first piece counts; without any piece value(0) is empty
    // and no note matches.
    const QString wanted = TagPieces(tag).value(0);
    return !wanted.isEmpty() && TagPieces(QString::fromUtf8(tags)).contains(wanted);
}

// The flush comes first because buffered text may meet a full disk or a closed pipe only when it
// really leaves the process.
int finish(std::FILE* out, std::FILE* err) {
    if (std::fflush(out) == 0 && !std::ferror(out))
        return 0;
    // The error flag can be set while errno is 0; EIO then stands in, so that the message does not
    // give "Success" as the reason.
    const int error = errno != 0 ? errno : EIO;
    return fail(err, QStringLiteral("cannot write the output: ") +
                         QString::fromLocal8Bit(std::strerror(error)));
}

// The document at path; null once it is said why there is none: no such file, or a text
// file that reads as an INI file without notes (said instead of printing or exporting
// nothing). A file that cannot be read throws.
std::unique_ptr<TBigIniFile> readDocument(const QString& path, std::FILE* err) {
    // isFile is false for a folder as well, so a folder gets this same message.
    if (!QFileInfo(path).isFile()) {
        fail(err, path + QStringLiteral(" - That file doesn't exist!"));
        return nullptr;
    }
    auto doc = std::make_unique<TBigIniFile>(path);
    if (doc->LooksForeign()) {
        fail(err, QStringLiteral("\u201C%1\u201D is not a Jotwell document")
                      .arg(QFileInfo(path).fileName()));
        return nullptr;
    }
    return doc;
}

// merge DOCUMENT OTHER...: one write of the document, then the others to the trash. Files
// are told apart by what they are, not by how they are named: the document reached through a
// linked folder or a hard link is the document, and is never merged into itself or trashed.
// An OTHER without notes (a settings file, say) is named and left where it is.
int runMerge(const QStringList& words, std::FILE* out, std::FILE* err) {
    if (words.size() < 3)
        return fail(err, QStringLiteral("merge takes a document and at least one other version"),
                    2);
    const QString document = QFileInfo(words[1]).absoluteFilePath();
    bool left = false;
    try {
        const std::unique_ptr<TBigIniFile> doc = readDocument(document, err);
        if (!doc)
            return 1;
        // Written back with the merge, a document read halfway would lose the rest.
        if (!IsWholeDocument(*doc)) {
            doc->DiscardChanges();
            return fail(err,
                        QStringLiteral("\u201C%1\u201D is incomplete: another program may still be "
                                       "writing it. Merge again once it is complete")
                            .arg(QFileInfo(document).fileName()),
                        1);
        }
        QStringList others;
        for (const QString& word : words.mid(2)) {
            const QString path = QFileInfo(word).absoluteFilePath();
            if (IsSameFile(path, document))
                return fail(err,
                            QStringLiteral("\u201C%1\u201D is the document itself: a document "
                                           "is not merged into itself")
                                .arg(word),
                            2);
            // The same copy named twice is merged once.
            if (std::none_of(others.cbegin(), others.cend(),
                             [&](const QString& seen) { return IsSameFile(seen, path); }))
                others << path;
        }
        QStringList merged;
        for (const QString& path : std::as_const(others)) {
            const std::unique_ptr<TBigIniFile> other = readDocument(path, err);
            if (!other)
                return 1;
            other->DiscardChanges(); // only read: never written back
            if (CountNotes(*other) == 0) {
                print(err, QStringLiteral("jotwell: \u201C%1\u201D holds no notes: it is left "
                                          "where it is\n")
                               .arg(QFileInfo(path).fileName()));
                left = true;
                continue;
            }
            // A copy a sync tool made of a file still being written holds the start of it.
            if (!IsWholeDocument(*other)) {
                print(err, QStringLiteral("jotwell: \u201C%1\u201D is incomplete (another program "
                                          "may still be writing it): it is left where it is\n")
                               .arg(QFileInfo(path).fileName()));
                left = true;
                continue;
            }
            const TMergeReport one = MergeDocument(*doc, *other);
            merged << path;
            print(out, QStringLiteral("%1: %2 added, %3 kept twice as conflicts, %4 the same\n")
                           .arg(QFileInfo(path).fileName())
                           .arg(one.Added)
                           .arg(one.Conflicts)
                           .arg(one.Same));
        }
        doc->UpdateFile();
        for (const QString& path : std::as_const(merged))
            if (!MoveToTrash(path))
                print(err, QStringLiteral("jotwell: %1 is merged but could not be moved to the "
                                          "trash\n")
                               .arg(path));
    } catch (const EJotwellError& e) {
        return fail(err, e.Message());
    }
    const int code = finish(out, err);
    return code == 0 && left ? 1 : code;
}

} // namespace

bool IsCommandLineCommand(const QStringList& arguments) {
    return !arguments.isEmpty() && Commands.contains(arguments.first());
}

int RunCommandLine(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    QCommandLineParser parser;
    // Lets --tag stand after the file names, as in "export cards DOC OUT --tag work".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // The descriptions given to the options are not shown anywhere, since help prints usage()
    // instead of the parser's own text.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this text."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Version."));
    const QCommandLineOption tag(QStringLiteral("tag"), QStringLiteral("Only notes with TAG."),
                                 QStringLiteral("TAG"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(tag);
    // parse skips the first entry as the program's name, hence the word put in front. Unlike
    // process, it returns false on an error instead of ending the program, so the message and code
    // 2 stay in our hands.
    if (!parser.parse(QStringList{QStringLiteral("jotwell")} + arguments))
        return fail(err, parser.errorText(), 2);
    // Looked at before the words are counted, so "list --help" shows the help though no document
    // is named.
    if (parser.isSet(help)) {
        print(out, usage());
        return finish(out, err);
    }
    if (parser.isSet(version)) {
        print(out, QStringLiteral(JOTWELL_PRODUCT_NAME " " JOTWELL_FILE_VERSION "\n"));
        return finish(out, err);
    }
    const QStringList words = parser.positionalArguments();
    const QString command = words.value(0);
    TExportKind kind = TExportKind::NoteCards;
    if (command == QLatin1String("merge")) {
        if (parser.isSet(tag))
            return fail(err, QStringLiteral("merge takes no options"), 2);
        return runMerge(words, out, err);
    }
    if (command == QLatin1String("list")) {
        if (words.size() != 2 || parser.isSet(tag))
            return fail(err, QStringLiteral("list takes one document and no options"), 2);
    } else {
        // Four words: export, the kind, the document and the output file.
        if (words.size() != 4)
            return fail(err, QStringLiteral("export takes a kind, a document and an output file"),
                        2);
        const QString what = words[1];
        if (what == QLatin1String("cards"))
            kind = TExportKind::NoteCards;
        else if (what == QLatin1String("summary"))
            kind = TExportKind::Summary;
        else if (what == QLatin1String("urls"))
            kind = TExportKind::UrlList;
        else
            return fail(
                err,
                QStringLiteral("unknown export \u201C%1\u201D (cards, summary or urls)").arg(what),
                2);
    }
    // The document is the second word of "list DOC" but the third of "export cards DOC OUT", where
    // the kind stands before it.
    const QString document =
        QFileInfo(words[command == QLatin1String("list") ? 1 : 2]).absoluteFilePath();
    try {
        const std::unique_ptr<TBigIniFile> read = readDocument(document, err);
        if (!read)
            return 1;
        TBigIniFile& doc = *read;
        QStringList ids;
        // The ids are also the names of the notes' sections, and their order here is the order of
        // the output.
        doc.ReadList(QStringLiteral("Content"), ids, QString());
        if (parser.isSet(tag)) {
            // A tag of nothing but blanks matches no note: the list of ids becomes empty, not
            // unfiltered.
            const QString wanted = parser.value(tag).trimmed();
            QStringList kept;
            for (const QString& id : ids)
                if (carriesTag(ExportValue(doc, id.toUtf8(), "Tags"), wanted))
                    kept << id;
            ids = kept;
        }
        if (command == QLatin1String("list")) {
            // Title and tags are passed on as the bytes ExportValue gives, without a detour
            // through QString. A note 7 titled Milk with the tag home becomes "7", tab, "Milk",
            // tab, "home" and a line feed; without notes nothing is printed and the command still
            // succeeds.
            QByteArray lines;
            for (const QString& id : ids) {
                const QByteArray section = id.toUtf8();
                lines += section + '\t' + ExportValue(doc, section, "Title").toByteArray() + '\t' +
                         ExportValue(doc, section, "Tags").toByteArray() + '\n';
            }
            std::fwrite(lines.constData(), 1, size_t(lines.size()), out);
        } else {
            SaveExport(kind, doc, ids, TExportInfo::Now(document),
                       QFileInfo(words[3]).absoluteFilePath());
        }
        doc.DiscardChanges(); // nothing is ever written to the document
    } catch (const EJotwellError& e) {
        return fail(err, e.Message());
    }
    // An export has printed nothing to out, so for it this normally just returns 0; for list it is
    // the check that the lines arrived.
    return finish(out, err);
}
