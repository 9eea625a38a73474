// The autostart entry's text (the program's path quoted for Exec) and program arguments
// given as file:// addresses.

#include "document/Autostart.h"

#include <QTest>

class TestAutostart : public QObject {
    Q_OBJECT

private slots:
    // In the reserved row a quote first becomes \" and then \\", and one backslash becomes two and
    // then four. The C++ literals write each of those backslashes twice again.
    void execQuoting_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/jotwell"
                               << "Exec=\"/usr/bin/jotwell\"";
        QTest::newRow("blank") << "/opt/My Apps/jotwell"
                               << "Exec=\"/opt/My Apps/jotwell\"";
        // '"', '$', '`' and '\' take a backslash, which the string value doubles; '%' doubles.
        QTest::newRow("reserved") << "/tmp/a\"b$c`d\\e%f"
                                  << "Exec=\"/tmp/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"";
    }
    void execQuoting() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        // Splitting at line feeds compares the Exec line whole, so a stray carriage return or
        // trailing blank would fail. Its place in the entry is free, but the group header has to
        // come first.
        const QStringList lines = AutostartEntryText(program).split(QLatin1Char('\n'));
        QVERIFY(lines.contains(exec));
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    }

    void argumentsAsPaths_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("path");
        QTest::newRow("path") << "/home/ann/Notes.Jotwell"
                              << "/home/ann/Notes.Jotwell";
        // A relative path comes back as it was, not made absolute.
        QTest::newRow("relative") << "Notes.Jotwell"
                                  << "Notes.Jotwell";
        // Percent escapes are decoded as UTF-8: %20 gives a blank, and the two bytes %C3%A9 give
        // the single character é.
        QTest::newRow("uri") << "file:///home/ann/My%20Notes%C3%A9.Jotwell"
                             << "/home/ann/My Notes\u00e9.Jotwell";
        // localhost counts as this machine, so the host is dropped and the path kept.
        QTest::newRow("uri with host") << "file://localhost/tmp/a.Jotwell"
                                       << "/tmp/a.Jotwell";
        // An address on another host has no local path here and passes through unchanged, like the
        // option and the web address below.
        QTest::newRow("another host's") << "file://server/tmp/a.Jotwell"
                                        << "file://server/tmp/a.Jotwell";
        QTest::newRow("verb") << "--add-note"
                              << "--add-note";
        QTest::newRow("web") << "https://example.org/a.Jotwell"
                             << "https://example.org/a.Jotwell";
    }
    void argumentsAsPaths() {
        QFETCH(QString, argument);
        QFETCH(QString, path);
        QCOMPARE(ArgumentToPath(argument), path);
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
