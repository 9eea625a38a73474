#include "document/Capture.h"
#include "document/Options.h"
#include "document/RegionalFormats.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The marker text keeps a file that could not be opened apart from an empty one when the bytes are
// compared.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An evening hour with one-digit minutes and seconds shows both the 12-hour clock and the zero
// padding: 21:05:07 has to come out as 9:05:07 PM.
const QDateTime Now(QDate(2026, 12, 15), QTime(21, 5, 7));

} // namespace

class TestCapture : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole test object, so files left by one test are still there for the
    // next. The tests therefore use different file names; the folder goes when the object is
    // destroyed.
    QTemporaryDir m_dir;

private slots:
    // Qt Test runs this before each test function and data row, and cleanup after it. Without it
    // the month/day order and the PM of the expected texts would not be guaranteed.
    void init() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void newNotePresets() {
        TBigIniFile doc(QString{});
        // Subject and SubCategory are set but Category is left out, so the checks below also show
        // that a missing property gives an empty field rather than a neighbour's value.
        doc.WriteString(QStringLiteral("Properties"), QStringLiteral("Subject"),
                        QStringLiteral("Work"));
        doc.WriteString(QStringLiteral("Properties"), QStringLiteral("SubCategory"),
                        QStringLiteral("Sub"));
        rOptions options;
        // The two colours differ so that swapping text and background would be noticed.
        options.DefaultForeColor = 0x0000FF;
        options.DefaultBackColor = 0x00FFFF;
        options.FontName = QStringLiteral("DejaVu Serif");
        const NoteRecord n = NewNotePresets(doc, options, Now);
        QCOMPARE(n.Title, QStringLiteral("Note - 12/15/2026 9:05:07 PM"));
        QCOMPARE(n.URL, QStringLiteral("http://"));
        QCOMPARE(n.Subject, QStringLiteral("Work"));
        QCOMPARE(n.Category, QString());
        QCOMPARE(n.SubCategory, QStringLiteral("Sub"));
        QCOMPARE(n.Fore, TColor(0x0000FF));
        QCOMPARE(n.Back, TColor(0x00FFFF));
        QCOMPARE(n.FontName, QStringLiteral("DejaVu Serif"));
        QCOMPARE(n.Created, Now);
        QCOMPARE(n.Modified, Now);
        QVERIFY(n.Note.isEmpty());
    }

    void clipboard_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("body");
        // Two blanks and 58 letters make 60 characters. The title is cut to 50 first and trimmed
        // afterwards, which leaves 48 letters; trimming first would leave 50. The body keeps the
        // full text with its leading blanks.
        const QString sixty = QStringLiteral("  ") + QString(58, QLatin1Char('x'));
        QTest::newRow("web address")
            << "https://example.org/a"
            << "https://example.org/a"
            << "https://example.org/a" << QStringList{"https://example.org/a"};
        // The address is looked for anywhere and without regard to case, and the URL field then
        // takes the whole text, not just the address found in it.
        QTest::newRow("http in capitals anywhere")
            << "see HTTP://x.org now"
            << "see HTTP://x.org now"
            << "see HTTP://x.org now" << QStringList{"see HTTP://x.org now"};
        QTest::newRow("ftp after a word")
            << "get ftp://files.org/f"
            << "get ftp://files.org/f"
            << "get ftp://files.org/f" << QStringList{"get ftp://files.org/f"};
        QTest::newRow("ftps") << "ftps://s.org"
                              << "ftps://s.org"
                              << "ftps://s.org" << QStringList{"ftps://s.org"};
        QTest::newRow("no address") << "plain words"
                                    << "plain words"
                                    << "http://" << QStringList{"plain words"};
        QTest::newRow("long text: 50 characters, trimmed")
            << sixty << QString(48, QLatin1Char('x')) << "http://" << QStringList{sixty};
        // A carriage return and line feed together give one blank, not two, and the body is split
        // at both kinds of line break.
        QTest::newRow("line breaks: one-line fields get blanks")
            << "http://a.org/x\r\nsecond line\nthird"
            << "http://a.org/x second line third"
            << "http://a.org/x second line third"
            << QStringList{"http://a.org/x", "second line", "third"};
        // U+2028 and U+2029 do not split the body and are not replaced in the title either; only
        // the line feed before "four" does both.
        QTest::newRow("line and paragraph separators stay inside their line")
            << QStringLiteral("one\u2028two\u2029three\nfour")
            << QStringLiteral("one\u2028two\u2029three four") << "http://"
            << QStringList{QStringLiteral("one\u2028two\u2029three"), QStringLiteral("four")};
        // The explicit length of 19 is needed because the text holds a NUL, at which a plain C
        // string would end. The escape character turns into a blank next to the existing one,
        // hence two blanks before the address. The body keeps the control characters.
        QTest::newRow("NUL and other control characters: blanks in one-line fields")
            << QString::fromUtf8("a\0b\tc\x1b http://x.org", 19)
            << QStringLiteral("a b c  http://x.org") << QStringLiteral("a b c  http://x.org")
            << QStringList{QString::fromUtf8("a\0b\tc\x1b http://x.org", 19)};
        // No text gives a body without lines, not a body with one empty line.
        QTest::newRow("empty clipboard") << ""
                                         << ""
                                         << "http://" << QStringList{};
    }
    void clipboard() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, url);
        QFETCH(QStringList, body);
        TBigIniFile doc(QString{});
        const NoteRecord n = ClipboardNotePresets(doc, rOptions(), Now, text);
        QCOMPARE(n.Title, title);
        QCOMPARE(n.URL, url);
        QCOMPARE(n.Note, body);
        QCOMPARE(n.Comment, QStringLiteral("Pasted From Clipboard @ 12/15/2026 9:05:07 PM"));
        // None of the rows names an existing file or folder, so nothing may be attached.
        QCOMPARE(n.AssociatedFile, QString());
    }

    void clipboardFileAndFolder() {
        TBigIniFile doc(QString{});
        const QString file = m_dir.filePath(QStringLiteral("list.txt"));
        // Opening for writing creates the file, and the temporary QFile closes it at the end of
        // the statement. It has to exist, because the path is attached only when something is
        // there: the .gone name below gives an empty field.
        QFile(file).open(QIODevice::WriteOnly);
        QCOMPARE(ClipboardNotePresets(doc, rOptions(), Now, file).AssociatedFile, file);
        // A folder is attached with a slash at its end, a file without.
        QCOMPARE(ClipboardNotePresets(doc, rOptions(), Now, m_dir.path()).AssociatedFile,
                 m_dir.path() + QLatin1Char('/'));
        QCOMPARE(ClipboardNotePresets(doc, rOptions(), Now, file + QStringLiteral(".gone"))
                     .AssociatedFile,
                 QString());
    }

    void trayHint() {
        QCOMPARE(
            TrayHint(QStringLiteral("Notes.Jotwell")),
            QStringLiteral("Jotwell\n(Notes.Jotwell)\nL.Click for Viewer\nM.Click To Add Note\n"
                           "R.Click for Menu"));
    }

    // The master list only grows: new tags in capitals, each once, appended in order.
    void harvest() {
        const QString cfg = m_dir.filePath(QStringLiteral("harvest.cfg"));
        {
            TBigIniFile settings(cfg);
            // The blank entry is dropped from the merged list, while "home" and "OLD" keep their
            // spelling and order.
            settings.WriteList(QStringLiteral("Tags"), {QStringLiteral("home"), QStringLiteral(" "),
                                                        QStringLiteral("OLD")});
            // Saved and closed before HarvestTags opens the same file by its path.
            settings.UpdateFile();
        }
        TBigIniFile doc(QString{});
        // Tags are collected from the notes listed here. {MISSING} has no section and adds
        // nothing, and {UNLISTED} has tags but is not in the list, so "hidden" must not appear.
        doc.WriteList(QStringLiteral("Content"),
                      {QStringLiteral("{A}"), QStringLiteral("{B}"), QStringLiteral("{MISSING}")});
        // "work" is added as WORK, while "Home" matches the existing "home" regardless of case.
        // From {B} only IDEA is new: the empty items are skipped and WORK is already known.
        doc.WriteString(QStringLiteral("{A}"), QStringLiteral("Tags"),
                        QStringLiteral("work, Home"));
        doc.WriteString(QStringLiteral("{B}"), QStringLiteral("Tags"),
                        QStringLiteral("idea,,WORK,"));
        doc.WriteString(QStringLiteral("{UNLISTED}"), QStringLiteral("Tags"),
                        QStringLiteral("hidden"));
        // The document's own tags come after those of its notes. The ß has to survive the change
        // to capitals, where full Unicode uppercasing would turn it into SS.
        doc.WriteString(QStringLiteral("Properties"), QStringLiteral("Tags"),
                        QStringLiteral("straße"));
        HarvestTags(doc, cfg);
        // Read back through a new object, so the result must have reached the file.
        TBigIniFile settings(cfg);
        QStringList master;
        settings.ReadList(QStringLiteral("Tags"), master, QString());
        QCOMPARE(master,
                 (QStringList{QStringLiteral("home"), QStringLiteral("OLD"), QStringLiteral("WORK"),
                              QStringLiteral("IDEA"), QStringLiteral("STRAßE")}));
    }

    void settingsDefaultsAndMends() {
        const QString cfg = m_dir.filePath(QStringLiteral("settings.cfg"));
        QFile::remove(cfg);
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        TAppSettings s = ReadAppSettings(cfg, QStringLiteral("/data/Jotwell.Jotwell"));
        QCOMPARE(s.Options.DefaultForeColor, clBlack);
        QCOMPARE(s.Options.DefaultBackColor, clWhite);
        QCOMPARE(s.Options.FontName, QStringLiteral("Times New Roman"));
        QVERIFY(s.Options.DoNotifier && s.Options.DoBackup && !s.Options.AutoClip);
        QCOMPARE(s.Options.MRUStyle, 1);
        QVERIFY(s.Unique);
        QVERIFY(!s.HasLastDoc);
        QCOMPARE(s.LastDoc, QStringLiteral("/data/Jotwell.Jotwell"));
        QVERIFY(s.LastDir.endsWith(QLatin1Char('/')));
        QVERIFY(s.Options.Conveniences == TConveniences()); // every convenience off
        QVERIFY(!s.Options.Conveniences.SortTagPane && !s.Options.Conveniences.ReportHotKeys);

        {
            TBigIniFile ini(cfg);
            ini.WriteString(QStringLiteral("Options"), QStringLiteral("DefaultForeColor"),
                            QStringLiteral("clMauve"));
            ini.WriteString(QStringLiteral("Options"), QStringLiteral("DefaultBackColor"),
                            QStringLiteral("$00464646"));
            ini.WriteString(QStringLiteral("Options"), QStringLiteral("LastDir"),
                            QStringLiteral("/exports"));
            ini.WriteString(QStringLiteral("Options"), QStringLiteral("LastDoc"), QString());
            ini.WriteBool(QStringLiteral("Options"), QStringLiteral("SortTagPane"), true);
            ini.WriteBool(QStringLiteral("Options"), QStringLiteral("HelpHistory"), true);
        }
        s = ReadAppSettings(cfg, QStringLiteral("/data/Jotwell.Jotwell"));
        TConveniences ticked;
        ticked.SortTagPane = true;
        ticked.HelpHistory = true;
        QVERIFY(s.Options.Conveniences == ticked);
        QCOMPARE(s.Options.DefaultForeColor, clBlack); // not a colour: the default
        QCOMPARE(s.Options.DefaultBackColor, TColor(0x464646));
        QCOMPARE(s.LastDir, QStringLiteral("/exports/"));
        QVERIFY(s.HasLastDoc);
        QCOMPARE(s.LastDoc, QString());
    }

    void settingsWrittenInOrder() {
        const QString cfg = m_dir.filePath(QStringLiteral("written.cfg"));
        TAppSettings s;
        s.Options.DefaultForeColor = clBlack;
        s.Options.DefaultBackColor = 0x464646;
        s.Options.FontName = QStringLiteral("DejaVu Sans");
        s.Options.DoBackup = true;
        s.Options.DoNotifier = false;
        s.Options.MRUStyle = 0;
        s.Options.AutoClip = true;
        s.LastDoc = QStringLiteral("/home/u/Notes.Jotwell");
        s.Unique = true;
        s.LastDir = QStringLiteral("/home/u/exports");
        s.Options.Conveniences.ReadableClips = true;
        s.Options.Conveniences.AskBeforeReplace = true;
        s.Options.Conveniences.ReportHotKeys = true;
        WriteAppSettings(cfg, s);
        QCOMPARE(readBytes(cfg), QByteArray("[Options]\r\nDefaultForeColor=clBlack\r\n"
                                            "DefaultBackColor=$00464646\r\nFontName=DejaVu Sans\r\n"
                                            "DoBackup=1\r\nDoNotifier=0\r\nMRUStyle=0\r\n"
                                            "LastDoc=/home/u/Notes.Jotwell\r\nUnique=1\r\n"
                                            "LastDir=/home/u/exports/\r\nAutoClip=1\r\n"
                                            "HotKeyAddNote=Ctrl+Meta+A\r\n"
                                            "HotKeyAddFromClipboard=Ctrl+Shift+Meta+A\r\n"
                                            "ClipReadableText=1\r\nSortTagPane=0\r\n"
                                            "QuestionsDefaultToNo=0\r\n"
                                            "AskBeforeDiscardingNote=0\r\n"
                                            "AskBeforeReplacingFile=1\r\nHelpHistory=0\r\n"
                                            "ReportMissingHotKeys=1\r\n\r\n"));
        QVERIFY(ReadAppSettings(cfg, QString()).Options.Conveniences == s.Options.Conveniences);
    }

    void documentOptions() {
        TBigIniFile doc(QString{});
        rOptions o = ReadDocumentOptions(doc);
        // A document's default colours are not the program's: white on gray here, black on white
        // in the settings.
        QCOMPARE(o.DefaultForeColor, clWhite);
        QCOMPARE(o.DefaultBackColor, clGray);
        QCOMPARE(o.FontName, QStringLiteral("Times New Roman"));
        QVERIFY(o.DoNotifier && o.DoBackup);
        // Without stored initials the first two characters of the file name are taken, even a dot,
        // as "a." shows. A name of one character is too short and gives "Jw".
        QCOMPARE(ReadDocumentInitials(doc, QStringLiteral("My notes.Jotwell")),
                 QStringLiteral("My"));
        QCOMPARE(ReadDocumentInitials(doc, QStringLiteral("a.Jotwell")), QStringLiteral("a."));
        QCOMPARE(ReadDocumentInitials(doc, QStringLiteral("x")), QStringLiteral("Jw"));
        doc.WriteString(QStringLiteral("Options"), QStringLiteral("Initials"),
                        QStringLiteral("Qz"));
        doc.WriteString(QStringLiteral("Options"), QStringLiteral("DefaultBackColor"),
                        QStringLiteral("nonsense"));
        // Stored initials win over the file name.
        QCOMPARE(ReadDocumentInitials(doc, QStringLiteral("My notes.Jotwell")),
                 QStringLiteral("Qz"));
        // A stored value that is no colour falls back to the document's default, gray, not to the
        // program's white.
        QCOMPARE(ReadDocumentOptions(doc).DefaultBackColor, clGray);
    }
};

QTEST_GUILESS_MAIN(TestCapture)
#include "tst_capture.moc"
