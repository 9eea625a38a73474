// Hostile documents and settings files through the real start-up and open flows: nothing
// crashes or hangs, memory stays bounded, the user is told where they must act, and no file
// is written unless the user changed something.

#include "dialogs/uWarning.h"
#include "document/AppFolders.h"
#include "shell/uMain.h"
#include "storage/uBigIni.h"
#include "storage/uHelpers.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray crlf(QByteArray text) {
    return text.replace("\n", "\r\n");
}

// A note section as the program writes it, under id.
QByteArray note(const QByteArray& id, const QByteArray& title) {
    return "[" + id + "]\r\nTitle=" + title + "\r\nNoteCount=1\r\nNoteLine0=body\r\n\r\n";
}

// The content of each kind of hostile file; "fifo", "folder", "loop" and "noread" are made
// by makeHostile itself.
QByteArray hostileBytes(const QByteArray& kind) {
    if (kind == "binary") {
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        QRandomGenerator random(42);
        for (char& c : bytes)
            c = char(random.bounded(256));
        return bytes;
    }
    if (kind == "invalid utf-8")
        return "[Content]\r\nCount=1\r\n1={\xff\xfe}\r\n\r\n[{\xff\xfe}]\r\nTitle=\xc3\x28 "
               "bad\r\n\r\n";
    if (kind == "nul bytes")
        return QByteArray(
            "[Content]\r\nCount=1\r\n1={A}\r\n\r\n[{A}]\r\nTitle=a\0b\r\nTags=x\0y\r\n\r\n", 52);
    if (kind == "50 MB line") {
        QByteArray title(50 * 1024 * 1024, 'w');
        for (qsizetype i = 7; i < title.size(); i += 8)
            title[i] = ' ';
        return "[Content]\r\nCount=1\r\n1={LONG}\r\n\r\n" + note("{LONG}", title);
    }
    if (kind == "count huge")
        return "[Content]\r\nCount=2147483647\r\n1={A}\r\n2={B}\r\n\r\n" + note("{A}", "a") +
               note("{B}", "b");
    if (kind == "count beyond 32 bits")
        return "[Content]\r\nCount=2147483648\r\n1={A}\r\n2={B}\r\n\r\n" + note("{A}", "a") +
               note("{B}", "b");
    if (kind == "count negative")
        return "[Content]\r\nCount=-5\r\n1={A}\r\n2={B}\r\n\r\n" + note("{A}", "a") +
               note("{B}", "b");
    if (kind == "junk colours")
        return crlf(
            "[Options]\nDefaultForeColor=clMauve\nDefaultBackColor=$XYZ\n\n"
            "[Content]\nCount=1\n1={A}\n\n[{A}]\nTitle=a\nFore=12abc\nBack=\nFontName=\n\n");
    if (kind == "junk dates and integers")
        return crlf(
            "[Options]\nColumn0=wide\nColumn1=-40\nViewerWidth=0x\nViewerHeight=99999999999\n"
            "TagViewWidth=-7\nDoBackup=yes\n\n[Content]\nCount=1\n1={A}\n\n"
            "[{A}]\nTitle=a\nCreatedDate=31/31/31\nCreatedTime=noon\nMetaCount=-1\n\n");
    if (kind == "missing sections")
        return crlf("[Content]\nCount=3\n1={GONE1}\n2={A}\n3={GONE2}\n\n") + note("{A}", "a");
    if (kind == "duplicate sections")
        return crlf("[Content]\nCount=1\n1={A}\n\n[content]\nCount=2\n1={B}\n2={B}\n\n") +
               note("{A}", "first") + note("{a}", "second");
    if (kind == "empty")
        return {};
    if (kind == "text file")
        return "Shopping\nmilk\neggs = 12\n";
    if (kind == "settings junk")
        return crlf("[Options]\nDefaultForeColor=nope\nMRUStyle=x\nUnique=maybe\nLastDir=\n\n"
                    "[MRU]\nCount=-5\n1=/nowhere\n\n[Tags]\nCount=2147483647\n1=A\n\n");
    return "<unknown kind>";
}

// Makes the hostile file at path.
void makeHostile(const QString& path, const QByteArray& kind) {
    const QByteArray native = QFile::encodeName(path);
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "loop") {
        QCOMPARE(::symlink(native.constData(), native.constData()), 0);
    } else if (kind == "noread") {
        WriteBytes(path, note("{A}", "a"));
        QCOMPARE(::chmod(native.constData(), 0), 0);
    } else {
        WriteBytes(path, hostileBytes(kind));
    }
}

// While it lives, file permissions apply to this process even when it runs as root: the two
// capabilities that override them leave the effective set (they stay permitted, so they come
// back at the end). For anyone else there is nothing to drop.
struct TFilePermissionsApply {
    bool Ok = true;
    bool Dropped = false;
    explicit TFilePermissionsApply(bool apply) {
        if (apply)
            Ok = Dropped = Set(false);
    }
    ~TFilePermissionsApply() {
        if (Dropped)
            Set(true);
    }
    static bool Set(bool overrideOn) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        const quint32 bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if (overrideOn)
            data[0].effective |= bits & data[0].permitted;
        else
            data[0].effective &= ~bits;
        return ::syscall(SYS_capset, &header, data) == 0;
    }
};

// What a file is, to see that nothing replaced it: its type and, for a regular file, bytes.
QByteArray fingerprint(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "<missing>";
    if (S_ISLNK(st.st_mode))
        return "<link>";
    if (S_ISFIFO(st.st_mode))
        return "<fifo>";
    if (S_ISDIR(st.st_mode))
        return "<folder>";
    if ((st.st_mode & 0777) == 0)
        return "<no permission>";
    return ReadBytes(path);
}

} // namespace

class TestHostile : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;

private slots:
    void initTestCase() { SilencePlatformNoise(); }
    void init() {
        m_home = UseFreshHome();
        QVERIFY(QDir().mkpath(AppDataDir()));
    }

    void startAndOpen_data() {
        QTest::addColumn<QString>("where");       // argument, lastdoc, default, settings, handover
        QTest::addColumn<QByteArray>("kind");     // what the hostile file is
        QTest::addColumn<QStringList>("dialogs"); // the messages the user gets, in order
        QTest::addColumn<QString>("document");    // hostile, default or none: what ends up open
        QTest::addColumn<int>("rows");            // the viewer's rows; -1: not checked

        const auto row = [](const char* where, const char* kind, QStringList dialogs,
                            const char* document, int rows) {
            QTest::addRow("%s: %s", where, kind)
                << QString::fromLatin1(where) << QByteArray(kind) << dialogs
                << QString::fromLatin1(document) << rows;
        };
        const QStringList none;
        const QStringList error{QStringLiteral("ErrorMessage")};
        const QStringList warning{QStringLiteral("TfrmDLGWarning")};
        row("argument", "binary", none, "hostile", -1);
        row("argument", "invalid utf-8", none, "hostile", 1);
        row("argument", "nul bytes", none, "hostile", 1);
        row("argument", "50 MB line", none, "hostile", 1);
        row("argument", "count huge", none, "hostile", 2);
        row("argument", "count beyond 32 bits", none, "hostile", 2);
        row("argument", "count negative", none, "hostile", 2);
        row("argument", "junk colours", none, "hostile", 1);
        row("argument", "junk dates and integers", none, "hostile", 1);
        row("argument", "missing sections", none, "hostile", 3);
        row("argument", "duplicate sections", none, "hostile", 1);
        row("argument", "empty", none, "hostile", 0);
        row("argument", "text file", none, "hostile", 0);
        row("argument", "folder", error, "default", 0);
        row("argument", "fifo", error, "default", 0);
        row("argument", "loop", warning, "default", 0);
        row("argument", "noread", error, "default", 0);
        row("lastdoc", "fifo", error, "default", 0);
        row("lastdoc", "binary", none, "hostile", -1);
        row("default", "fifo", error, "none", 0);
        row("default", "folder", error, "none", 0);
        row("default", "loop", warning, "none", 0);
        row("handover", "fifo", error, "default", 0);
        row("handover", "folder", error, "default", 0);
        row("settings", "folder", warning, "default", 0);
        row("settings", "fifo", warning, "default", 0);
        row("settings", "loop", warning, "default", 0);
        row("settings", "binary", none, "default", 0);
        row("settings", "settings junk", none, "default", 0);
    }

    void startAndOpen() {
        QFETCH(QString, where);
        QFETCH(QByteArray, kind);
        QFETCH(QStringList, dialogs);
        QFETCH(QString, document);
        QFETCH(int, rows);
        // Root (CI) reads any file; without its override capabilities it meets the file's
        // permissions like any user.
        const TFilePermissionsApply permissions(kind == "noread");
        QVERIFY(permissions.Ok);

        QString hostile = m_home->filePath(QStringLiteral("hostile.Jotwell"));
        if (where == QLatin1String("default"))
            hostile = DefaultDocumentName();
        else if (where == QLatin1String("settings"))
            hostile = ConfigFilePath();
        makeHostile(hostile, kind);
        if (where == QLatin1String("lastdoc")) {
            TBigIniFile cfg(ConfigFilePath());
            cfg.WriteString(QStringLiteral("Options"), QStringLiteral("LastDoc"), hostile);
        }
        const QByteArray before = fingerprint(hostile);

        ModalDriver driver;
        driver.Forbid();
        QStringList messages;
        for (const QString& dialog : dialogs) {
            const bool isWarning = dialog == QLatin1String("TfrmDLGWarning");
            driver.Answer(
                isWarning ? "TfrmDLGWarning" : "QMessageBox", isWarning ? QString() : dialog,
                [&messages, isWarning](QWidget* w) {
                    messages << (isWarning ? static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText()
                                           : static_cast<QMessageBox*>(w)->text());
                    w->close();
                });
        }
        {
            TfrmMain main;
            main.FormCreate(where == QLatin1String("argument") ? QStringList{hostile}
                                                               : QStringList{});
            if (where == QLatin1String("handover"))
                main.sysUniqueOtherInstance({hostile});
            QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
            const QString expected = document == QLatin1String("hostile")   ? hostile
                                     : document == QLatin1String("default") ? DefaultDocumentName()
                                                                            : QString();
            QCOMPARE(main.DocumentPath(), expected);
            if (rows >= 0)
                QCOMPARE(main.Viewer()->Notes->rowCount(), rows);
            for (const QString& message : messages) {
                // Each message names the file the user must act on.
                QVERIFY2(message.contains(QFileInfo(hostile).fileName()), qPrintable(message));
            }
            main.FormClose();
        }
        // Nothing was written to the hostile file, nor put in its place. (The settings are
        // written at exit, over a regular file that held junk.)
        if (where != QLatin1String("settings") || before.startsWith('<'))
            QCOMPARE(fingerprint(hostile), before);
    }

    // Fields of megabytes are shown by their start in the list, the tag pane and the tray
    // menu; the document keeps every byte.
    void longFieldsShownShort() {
        const QByteArray big(20 * 1024 * 1024, 'x');
        const QString path = m_home->filePath(QStringLiteral("long.Jotwell"));
        WriteBytes(path, "[Content]\r\nCount=2\r\n1={L}\r\n2={S}\r\n\r\n[{L}]\r\nTitle=" + big +
                             "\r\nTags=" + big + ",SHORT\r\nFontName=" + big + "\r\n\r\n" +
                             note("{S}", "short"));
        const QByteArray before = ReadBytes(path);
        TfrmMain main;
        main.FormCreate({path});
        TfrmViewer* viewer = main.Viewer();
        viewer->show();
        QVERIFY(!viewer->grab().isNull()); // every visible row drawn
        const QString shown = viewer->Notes->index(0, 0).data().toString();
        QCOMPARE(shown.size(), MaxShownChars + 1);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QCOMPARE(viewer->Notes->Row(0).Caption().size(), big.size()); // kept whole
        viewer->SortByColumn(0); // already ascending: descending
        viewer->SortByColumn(0);
        QCOMPARE(viewer->Notes->Row(0).Caption(), QStringLiteral("short"));
        viewer->SortByColumn(1); // back to document order: {L} before {S}
        QCOMPARE(viewer->lvTags->topLevelItemCount(), 2);
        QTreeWidgetItem* longTag = viewer->lvTags->topLevelItem(0); // in name order
        if (longTag->text(0).size() < viewer->lvTags->topLevelItem(1)->text(0).size())
            longTag = viewer->lvTags->topLevelItem(1);
        QCOMPARE(longTag->text(0).size(), MaxShownChars + 1);
        viewer->lvTags->setCurrentItem(longTag);
        viewer->lvTagsClick(); // selects by the whole tag
        QCOMPARE(viewer->SelectedRows(), QList<int>{0});
        main.popMainPopup();
        emit main.mnuSendToClip->aboutToShow();
        QCOMPARE(main.mnuSendToClip->actions().at(0)->text().size(), MaxShownChars + 1);
        viewer->hide();
        main.FormClose();
        QCOMPARE(ReadBytes(path), before);
    }

    // The table as a whole, the 50 MB line included, stays within bounds. Under
    // AddressSanitizer (shadow memory, freed blocks held in quarantine) the same run needs
    // about twice as much; the bound there is set accordingly.
    void memoryStayedBounded() {
#if defined(__SANITIZE_ADDRESS__)
        constexpr qint64 bound = qint64(2560) * 1024 * 1024;
#else
        constexpr qint64 bound = qint64(1024) * 1024 * 1024;
#endif
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const qint64 peak = qint64(usage.ru_maxrss) * 1024;
        QVERIFY2(peak < bound, qPrintable(QString::number(peak)));
    }
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
