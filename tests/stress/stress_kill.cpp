// Kills a capturing process at random moments and checks the document after every kill.
// Run by hand (not part of the test suite):
//   stress_kill DOCUMENT [KILLS] [SEED]
// DOCUMENT is copied to a scratch folder (make one of about 10 MB with
// benchmarks/make_document.py --notes 12000). A child process then adds and edits notes in
// the copy in a loop, through the program's own storing routine, while this process kills it
// with SIGKILL after a random wait. After each kill the copy must load, every listed note must
// have its section, every note section must be listed, every note the child reported as
// stored must be there, and no other file may be left in the folder. It ends with a line
// "N passed, N failed".

#include "document/NoteRecord.h"
#include "storage/uBigIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kContent = QStringLiteral("Content");

// The child: adds and edits notes until it is killed. After each stored note it appends the
// note's id to the log, so the log lists notes that were on disk before the kill.
[[noreturn]] void capture(const QString& document, const QString& log, quint32 seed) {
    QRandomGenerator random(seed);
    TBigIniFile doc(document);
    QFile stored(log);
    if (!stored.open(QIODevice::Append))
        std::_Exit(3);
    QStringList content;
    doc.ReadList(kContent, content, QString());
    for (int round = 0;; ++round) {
        NoteRecord note;
        const bool edit = !content.isEmpty() && random.bounded(3) == 0;
        note.NoteId = edit ? content[random.bounded(int(content.size()))] : NewNoteId();
        note.Title = QStringLiteral("Stress note %1").arg(round);
        const int lines = 1 + random.bounded(40);
        for (int i = 0; i < lines; ++i)
            note.Note << QStringLiteral("line %1 of a note written while it may be killed").arg(i);
        note.Created = note.Modified = QDateTime::currentDateTime();
        note.URL = QStringLiteral("http://");
        note.Meta = {{QStringLiteral("round"), QString::number(round)}};
        StoreNote(doc, note, edit ? TStoreMode::Edit : TStoreMode::Add);
        if (!edit) {
            content << note.NoteId;
            stored.write(note.NoteId.toLatin1() + '\n');
            stored.flush();
        }
    }
}

bool isNoteSection(const QString& name) {
    static const QSet<QString> others = {
        QStringLiteral("options"),          QStringLiteral("properties"),
        QStringLiteral("properties_notes"), QStringLiteral("content"),
        QStringLiteral("noteforms"),        QStringLiteral("udf"),
        QStringLiteral("udf_header"),       QStringLiteral("udf_contents")};
    const QString folded = name.toLower();
    return !others.contains(folded) && !folded.startsWith(QLatin1String("form_"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("--child"))
        capture(args[2], args[3], args[4].toUInt());
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: stress_kill DOCUMENT [KILLS] [SEED]\n");
        return 2;
    }
    const int kills = args.size() > 2 ? args[2].toInt() : 200;
    QRandomGenerator random(args.size() > 3 ? args[3].toUInt() : 1);

    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("docs"));
    QDir().mkpath(folder);
    const QString document = folder + QStringLiteral("/stress.Jotwell");
    const QString log = scratch.filePath(QStringLiteral("stored.log"));
    if (!QFile::copy(args[1], document)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 2;
    }
    QFile::setPermissions(document, QFile::ReadOwner | QFile::WriteOwner);
    // How long one load takes, so that kills land after it, in the middle of the writes.
    QElapsedTimer loadTimer;
    loadTimer.start();
    { TBigIniFile probe(document); }
    const int loadMs = int(loadTimer.elapsed());

    int damaged = 0, orphaned = 0, missing = 0, lost = 0, leftovers = 0, passed = 0;
    qint64 notesAtEnd = 0;
    for (int k = 0; k < kills; ++k) {
        const pid_t child = ::fork();
        if (child == 0) {
            const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
            ::execl(self.constData(), self.constData(), "--child",
                    QFile::encodeName(document).constData(), QFile::encodeName(log).constData(),
                    QByteArray::number(random.generate()).constData(), static_cast<char*>(nullptr));
            std::_Exit(4);
        }
        ::usleep(useconds_t((2 * loadMs + int(random.bounded(400))) * 1000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status))
            std::fprintf(stderr, "kill %d: the child ended by itself (status %d)\n", k, status);

        bool ok = true;
        try {
            TBigIniFile doc(document);
            QStringList content;
            doc.ReadList(kContent, content, QString());
            const QSet<QString> listed(content.begin(), content.end());
            QStringList sections;
            doc.ReadSections(sections);
            const QSet<QString> present(sections.begin(), sections.end());
            for (const QString& id : content)
                if (!present.contains(id) ||
                    doc.ReadString(id, QStringLiteral("Title"), QString()).isEmpty()) {
                    ++missing;
                    ok = false;
                }
            for (const QString& name : sections)
                if (isNoteSection(name) && !listed.contains(name)) {
                    ++orphaned;
                    ok = false;
                }
            QFile stored(log);
            if (stored.open(QIODevice::ReadOnly))
                for (const QByteArray& id : stored.readAll().split('\n'))
                    if (!id.isEmpty() && !listed.contains(QString::fromLatin1(id))) {
                        ++lost;
                        ok = false;
                    }
            notesAtEnd = content.size();
        } catch (const EJotwellError& e) {
            std::fprintf(stderr, "kill %d: %s\n", k, qPrintable(e.Message()));
            ++damaged;
            ok = false;
        }
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (files != QStringList{QStringLiteral("stress.Jotwell")}) {
            ++leftovers;
            ok = false;
            std::fprintf(stderr, "kill %d: files left: %s\n", k, qPrintable(files.join(u' ')));
        }
        passed += ok;
    }
    std::printf("%d kills in a %lld-byte document (load %d ms), %lld notes at the end\n", kills,
                qint64(QFileInfo(document).size()), loadMs, notesAtEnd);
    std::printf("damaged %d, orphaned %d, listed but missing %d, stored but lost %d, "
                "files left %d\n",
                damaged, orphaned, missing, lost, leftovers);
    std::printf("%d passed, %d failed\n", passed, kills - passed);
    return passed == kills ? 0 : 1;
}
