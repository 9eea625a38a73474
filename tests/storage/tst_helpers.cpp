/*
 * Checks the free helper functions for text, folders and recent-file lists by comparing results
 * with fixed expected values. The text helpers run from tables: Qt Test calls the slot with the
 * `_data` suffix first, then runs its partner once for each row, which fetches the columns by
 * name. The folder test sets environment variables before it asks for paths. The recent-list test
 * works on real files and a settings file in a temporary folder, and each step builds on the list
 * left by the one before.
 */
#include "storage/uBigIni.h"
#include "storage/uHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestHelpers : public QObject {
    Q_OBJECT

private slots:
    // The separator is a forward slash, whatever the function's name says. An empty path must stay
    // empty, since adding a slash would turn it into the root folder.
    void addTrailingBackslash_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("added") << "/home/data"
                               << "/home/data/";
        QTest::newRow("kept") << "/home/data/"
                              << "/home/data/";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("root") << "/"
                              << "/";
    }
    void addTrailingBackslash() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(AddTrailingBackslash(path), expected);
    }

    void urlEncode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank as %20") << "Hi there!" << false << "Hi%20there%21";
        QTest::newRow("blank as +") << "Hi there!" << true << "Hi+there%21";
        // Escapes are made per UTF-8 byte, not per character: é gives two and € gives three.
        QTest::newRow("UTF-8 bytes") << QStringLiteral("é€") << false << "%C3%A9%E2%82%AC";
        // Stricter than the usual percent-encoding, which leaves these four marks alone, so
        // QUrl::toPercentEncoding would fail this row.
        QTest::newRow("unreserved too") << "a-b_c.d~" << false << "a%2Db%5Fc%2Ed%7E";
        QTest::newRow("empty") << "" << true << "";
    }
    void urlEncode() {
        QFETCH(QString, text);
        QFETCH(bool, plus);
        QFETCH(QString, expected);
        QCOMPARE(URLEncode(text, plus), expected);
    }

    void replaceTextAll_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("any case") << "Tab, TAB and tab"
                                  << "tab"
                                  << "x"
                                  << "x, x and x";
        // The search goes on behind each match: hits at 0 and 2 give two replacements, and the
        // overlapping one at 1 is not counted.
        QTest::newRow("no rescan") << "aaaa"
                                   << "aa"
                                   << "b"
                                   << "bb";
        // Searching inside the inserted text would find a new match each time and never end.
        QTest::newRow("replacement not rescanned") << "aa"
                                                   << "a"
                                                   << "aa"
                                                   << "aaaa";
        QTest::newRow("empty find") << "text"
                                    << ""
                                    << "x"
                                    << "text";
        QTest::newRow("empty text") << ""
                                    << "a"
                                    << "x"
                                    << "";
        QTest::newRow("not found") << "text"
                                   << "zz"
                                   << "x"
                                   << "text";
        // Case is ignored only in finding; the replacement goes in exactly as given.
        QTest::newRow("placeholder") << "<p>%TITLE%</p>"
                                     << "%title%"
                                     << "Notes"
                                     << "<p>Notes</p>";
    }
    void replaceTextAll() {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceTextAll(text, find, replacement), expected);
    }

    // A separator ends an item rather than standing between two, so "a," is one item and "," is
    // one empty item, where QString::split would give two for each.
    void splitText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two") << "a,b" << QStringList{"a", "b"};
        QTest::newRow("trailing separator") << "a," << QStringList{"a"};
        QTest::newRow("single comma") << "," << QStringList{""};
        QTest::newRow("inner empty") << "a,,b," << QStringList{"a", "", "b"};
        QTest::newRow("not trimmed") << " a , b" << QStringList{" a ", " b"};
        QTest::newRow("leading separator") << ",a" << QStringList{"", "a"};
    }
    void splitText() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // The old entry shows that the result replaces the list's content and is not appended to
        // it.
        QStringList list{QStringLiteral("old")};
        SplitText(list, text, QLatin1Char(','));
        QCOMPARE(list, expected);
    }
    // The exception to replacing: with empty text the old items stay, so a caller who wants an
    // empty list must clear it first.
    void splitTextOfNothingKeepsTheList() {
        QStringList list{QStringLiteral("old")};
        SplitText(list, QString(), QLatin1Char(','));
        QCOMPARE(list, QStringList{QStringLiteral("old")});
    }

    void formatThousands_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        // The casts are needed because a row's value must have exactly the column's type; a plain
        // int does not fit a qint64 column.
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1,000";
        QTest::newRow("1234567") << qint64(1234567) << "1,234,567";
        // A first group of three full digits must not get a comma in front.
        QTest::newRow("100000") << qint64(100000) << "100,000";
    }
    void formatThousands() {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(FormatThousands(n), expected);
    }

    void platformFolders() {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        qputenv("TMPDIR", QFile::encodeName(home.path()));
        QCOMPARE(GetShellFolder(QStringLiteral("AppData")),
                 home.filePath(QStringLiteral("data")) + QLatin1Char('/'));
        QVERIFY(GetShellFolder(QStringLiteral("Personal")).endsWith(QLatin1Char('/')));
        QCOMPARE(GetShellFolder(QStringLiteral("NoSuchFolder")), QString());
        QCOMPARE(GetTempFolder(), home.path() + QLatin1Char('/'));
        // These values differ from machine to machine, so only their presence can be checked.
        QVERIFY(!GetLoginName().isEmpty());
        QVERIFY(!GetMachineName().isEmpty());
    }

    void recentList() {
        QTemporaryDir dir;
        const QString cfg = dir.filePath(QStringLiteral("Jotwell.cfg"));
        QStringList files;
        for (int i = 0; i < 37; ++i) {
            files << dir.filePath(QStringLiteral("doc%1.Jotwell").arg(i));
            QFile f(files.last());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        {
            // The inner scope matters: the settings object writes its changes when destroyed,
            // which must happen before the helper opens the same file.
            TBigIniFile settings(cfg);
            settings.WriteString(QStringLiteral("Options"), QStringLiteral("Unique"),
                                 QStringLiteral("1"));
            // Stores doc1 to doc35, a list already at the limit of 35, with doc0 and doc36 left
            // over as new paths.
            settings.WriteList(QStringLiteral("MRU"), files.mid(1, 35));
        }
        // Opens the file anew on each call, so the comparison sees what was saved.
        const auto read = [&] {
            TBigIniFile settings(cfg);
            QStringList list;
            settings.ReadList(QStringLiteral("MRU"), list, QString());
            return list;
        };

        // A full list and a new path: the path comes first, the oldest entry goes.
        AddToRecentList(cfg, QStringLiteral("MRU"), files[0], 35);
        QStringList expected = files.mid(0, 35);
        QCOMPARE(read(), expected);

        // A path already third moves to the front without a duplicate.
        AddToRecentList(cfg, QStringLiteral("MRU"), files[2], 35);
        expected.move(2, 0);
        QCOMPARE(read(), expected);

        // Files that are gone disappear; blank paths change nothing.
        QVERIFY(QFile::remove(files[5]));
        QVERIFY(QFile::remove(files[7]));
        // A blank path returns without even the clean-up: the two deleted files are still listed
        // afterwards.
        AddToRecentList(cfg, QStringLiteral("MRU"), QStringLiteral("   "), 35);
        QCOMPARE(read(), expected);
        AddToRecentList(cfg, QStringLiteral("MRU"), files[36], 35);
        // Missing files go before the limit is applied: 35 entries plus one less two makes 34, so
        // doc34 stays. Cutting to 35 first would have lost it.
        expected.prepend(files[36]);
        expected.removeAll(files[5]);
        expected.removeAll(files[7]);
        QCOMPARE(read(), expected);

        // Names that differ in case are different files here.
        const QString upper = dir.filePath(QStringLiteral("DOC1.Jotwell"));
        QFile f(upper);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A limit below the stored length shortens the list at once, here to three entries.
        AddToRecentList(cfg, QStringLiteral("MRU"), upper, 3);
        QCOMPARE(read(), (QStringList{upper, files[36], files[2]}));

        // The unrelated section written at the start must survive all the list updates.
        TBigIniFile settings(cfg);
        QCOMPARE(settings.ReadString(QStringLiteral("Options"), QStringLiteral("Unique"), {}),
                 QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
