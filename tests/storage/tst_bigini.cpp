#include "storage/uBigIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An open that fails gives the marker "<missing>" and not an empty array, so a comparison can tell
// a file that is absent from one that exists with no content.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// The QTest macros leave the function they stand in, which here is this helper. A failed write
// therefore marks the test as failed, but the calling test goes on with its next line.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Starts from a fresh list on purpose: readers of this class such as ReadSection and ReadList
// append to the list they get, so a reused one would mix old names into the result.
QStringList sections(TBigIniFile& ini) {
    QStringList list;
    ini.ReadSections(list);
    return list;
}

// The file as written: CR LF line ends, an empty line after each section.
QByteArray crlf(const QByteArray& lfText) {
    // The argument must hold bare LF line ends. Text that already has CR LF would come out as CR
    // CR LF, because each LF is replaced without a look at the byte before it. "[N]\n1=x\n\n"
    // becomes "[N]\r\n1=x\r\n\r\n".
    QByteArray out = lfText;
    out.replace("\n", "\r\n");
    return out;
}

} // namespace

class TestBigIni : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object and is deleted with its content at the end. Paths made from
    // it stay the same across tests, which is why cleanup has to empty it in between.
    QTemporaryDir m_dir;
    // Gives the default document name when called without an argument; tests that need a second
    // file, a link or a folder pass their own name.
    QString path(const QString& name = QStringLiteral("doc.Jotwell")) const {
        return m_dir.filePath(name);
    }

private slots:
    // A failure here makes QTest skip the test function, so no test writes to a path in a folder
    // that could not be created.
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup() {
        QDir dir(m_dir.path());
        // The Hidden and System filters matter: without System, QDir leaves out FIFOs and links
        // whose target is missing, both of which tests here create. Folders are not listed, so a
        // test that makes one either removes it itself or leaves it until the whole temporary
        // folder goes.
        for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(f);
    }

    // Every line rule of loading, and the written form after one change.
    void loadRulesAndWrittenForm() {
        // Mixes the three line ends and the odd lines in one input, so that the list of sections,
        // the lookups and the rewritten form below can all be checked against the same bytes.
        const QByteArray input = "dropped before any header\n"
                                 "[Options]\r\n"
                                 "Colour=clRed\r" // a lone CR ends a line
                                 "Name=Kept\n"    // so does LF
                                 "\x1A\r\n"       // Ctrl-Z alone is an empty line
                                 "\r\n\r\n"       // empty lines vanish
                                 "no equals sign here\r\n"
                                 "; not a comment\r\n"
                                 " [NotAHeader]\r\n" // a blank before "[" makes it an ordinary line
                                 "\xEF\xBB\xBF[Bom]\r\n" // so does a byte-order mark
                                 "bad=\xFF\xFE utf8\r\n"
                                 "[options]\r\n" // a later duplicate: dropped with its lines
                                 "Lost=1\r\n"
                                 "[]\r\n"
                                 "empty name=yes\r\n"
                                 "[Last]\r\n"
                                 "x=1"; // no line end at the end of the file
        writeBytes(path(), input);
        TBigIniFile ini(path());
        // Three headers count out of the five bracketed names in the input. "[NotAHeader]" and
        // "[Bom]" do not begin their lines, and "[options]" repeats the first name in another
        // case. The empty name between brackets is a section like any other.
        QCOMPARE(sections(ini),
                 (QStringList{QStringLiteral("Options"), QString(), QStringLiteral("Last")}));
        // Both the section and the key are asked for in another case than the file has. The value
        // also proves that the lone CR before this line and the LF after it were taken as line
        // ends.
        QCOMPARE(ini.ReadString(QStringLiteral("OPTIONS"), QStringLiteral("name"), {}),
                 QStringLiteral("Kept"));
        // The key stood under the repeated header. Its line was neither merged into the first
        // section of that name nor kept elsewhere, so the default comes back.
        QCOMPARE(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Lost"),
                                QStringLiteral("gone")),
                 QStringLiteral("gone"));
        QCOMPARE(ini.ReadString(QString(), QStringLiteral("empty name"), {}),
                 QStringLiteral("yes"));
        // Loading is no change, even though lines were dropped and line ends differ from the
        // written form. That keeps a document that was merely opened from being rewritten.
        QVERIFY(!ini.Modified());
        ini.UpdateFile();
        QCOMPARE(readBytes(path()), input); // dropping duplicates alone rewrites nothing

        // One real change is enough to have the whole document written in its normal form, not
        // just the line that was added.
        ini.WriteString(QStringLiteral("Last"), QStringLiteral("y"), QStringLiteral("2"));
        QVERIFY(ini.Modified());
        ini.UpdateFile();
        QVERIFY(!ini.Modified());
        // Gone are the line before the first header, the empty lines, the Ctrl-Z line and the
        // repeated section. Lines without an equals sign and bytes that are not valid UTF-8 stay
        // as they were. "x=1" gains the line end it lacked, and one empty line follows each
        // section.
        QCOMPARE(readBytes(path()), QByteArray("[Options]\r\n"
                                               "Colour=clRed\r\n"
                                               "Name=Kept\r\n"
                                               "no equals sign here\r\n"
                                               "; not a comment\r\n"
                                               " [NotAHeader]\r\n"
                                               "\xEF\xBB\xBF[Bom]\r\n"
                                               "bad=\xFF\xFE utf8\r\n"
                                               "\r\n"
                                               "[]\r\n"
                                               "empty name=yes\r\n"
                                               "\r\n"
                                               "[Last]\r\n"
                                               "x=1\r\n"
                                               "y=2\r\n"
                                               "\r\n"));
    }

    void readString_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The literals go into QString columns directly, because QTest turns a const char* in a
        // row into a QString. Columns of another type need an explicit conversion, as in
        // damagedCounts_data.
        QTest::newRow("empty value is not the default") << "S"
                                                        << "empty"
                                                        << "";
        QTest::newRow("missing key gives the default") << "S"
                                                       << "missing"
                                                       << "<default>";
        QTest::newRow("missing section gives the default") << "T"
                                                           << "a"
                                                           << "<default>";
        QTest::newRow("value after the first equals sign") << "S"
                                                           << "a"
                                                           << "b=c";
        QTest::newRow("names ignore case") << "s"
                                           << "A"
                                           << "b=c";
        // No trimming takes place on either side of the equals sign: the line "spaced = v " has
        // the name "spaced " and the value " v ".
        QTest::newRow("a blank before = belongs to the name") << "S"
                                                              << "spaced "
                                                              << " v ";
        QTest::newRow("the first of two equal keys wins") << "S"
                                                          << "dup"
                                                          << "first";
        // The line a=b=c is split at its first equals sign into the name "a" and the value "b=c".
        // A name that itself holds an equals sign therefore has no line it could match.
        QTest::newRow("a key with = never matches") << "S"
                                                    << "a=b"
                                                    << "<default>";
        QTest::newRow("non-ASCII values") << "S"
                                          << "word"
                                          << "Straße café";
    }
    void readString() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The literal is split after \x9F because the next letter, "e", is a hexadecimal digit and
        // would be read as part of the escape. Joined up, the string would no longer hold the two
        // bytes of the sharp s.
        writeBytes(path(), "[S]\r\nempty=\r\na=b=c\r\nspaced = v \r\ndup=first\r\ndup=second\r\n"
                           "word=Stra\xC3\x9F"
                           "e caf\xC3\xA9\r\n");
        TBigIniFile ini(path());
        // The default is a text that occurs nowhere in the file, so an empty value that was found
        // differs from a key that was not.
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), expected);
    }

    void readInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "42" << 42;
        QTest::newRow("negative") << "-17" << -17;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("0x") << "0x1F" << 31;
        QTest::newRow("0X mixed case") << "0X1f" << 31;
        QTest::newRow("dollar") << "$1F" << 31;
        QTest::newRow("negative dollar") << "-$1F" << -31;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // Written as a subtraction because 2147483648 does not fit an int, so a minus sign in
        // front of it would negate a value of a wider type.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
        QTest::newRow("too large") << "2147483648" << -99;
        // Hexadecimal text may fill all 32 bits and is then taken as a signed number: $FFFFFFFF is
        // -1. One digit more, as in $1FFFFFFFF, no longer fits and gives the default.
        QTest::newRow("hex covers 32 bits") << "$FFFFFFFF" << -1;
        QTest::newRow("hex too long") << "$1FFFFFFFF" << -99;
        QTest::newRow("number then letters") << "12abc" << -99;
        QTest::newRow("empty") << "" << -99;
        QTest::newRow("blank before") << " 5" << -99;
        QTest::newRow("word") << "true" << -99;
        QTest::newRow("sign alone") << "-" << -99;
        QTest::newRow("0x alone") << "0x" << -99;
        // A sign is accepted before the dollar form but not before 0x: "-$1F" reads as -31, while
        // "-0x10" is no number and gives the default.
        QTest::newRow("minus 0x") << "-0x10" << -99;
    }
    void readInteger() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        TBigIniFile ini(QString{});
        // The text goes in through WriteString and not WriteInteger, so that malformed texts such
        // as "12abc" reach the reader unchanged.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("n"), text);
        // The default -99 is the value of no valid row. Wherever it is expected, the text was
        // refused as a whole; "12abc" does not read as 12.
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("n"), -99), expected);
    }

    void booleans() {
        TBigIniFile ini(QString{});
        const QString s = QStringLiteral("S");
        ini.WriteString(s, QStringLiteral("two"), QStringLiteral("2"));
        ini.WriteString(s, QStringLiteral("zero"), QStringLiteral("0"));
        ini.WriteString(s, QStringLiteral("word"), QStringLiteral("true"));
        // Any number other than zero counts as true, as 2 does here. A word is no number, so
        // "true" gives whatever default was passed, which the two calls with opposite defaults
        // below make visible.
        QCOMPARE(ini.ReadBool(s, QStringLiteral("two"), false), true);
        QCOMPARE(ini.ReadBool(s, QStringLiteral("zero"), true), false);
        QCOMPARE(ini.ReadBool(s, QStringLiteral("word"), false), false);
        QCOMPARE(ini.ReadBool(s, QStringLiteral("word"), true), true);
        QCOMPARE(ini.ReadBool(s, QStringLiteral("missing"), true), true);
        ini.WriteBool(s, QStringLiteral("b"), true);
        ini.WriteInteger(s, QStringLiteral("i"), -12);
        QStringList lines;
        ini.ReadSectionValues(s, lines);
        // Skips the three lines written at the top of the test. What remains shows the stored
        // forms: a boolean is written as 1 and an integer in decimal, each appended in the order
        // of the calls.
        QCOMPARE(lines.mid(3), (QStringList{QStringLiteral("b=1"), QStringLiteral("i=-12")}));
    }

    void colours_data() {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QString>("text");
        // The lowest byte is red: 0xFF alone is clRed.
        QTest::newRow("red has a name") << 0xFFu << "clRed";
        QTest::newRow("black") << 0u << "clBlack";
        // A value without a name is written as a dollar sign and eight upper-case hexadecimal
        // digits, padded with zeros, so 0x464646 becomes $00464646.
        QTest::newRow("no name") << 0x464646u << "$00464646";
        QTest::newRow("first name of a value") << 0xFFFFFFu << "clWhite";
        QTest::newRow("sky blue") << 0xF0CAA6u << "clSkyBlue";
        QTest::newRow("none") << 0x1FFFFFFFu << "clNone";
        QTest::newRow("default") << 0x20000000u << "clDefault";
        QTest::newRow("system window") << 0x80000005u << "clWindow";
        QTest::newRow("system form") << 0x8000001Fu << "clForm";
        // The system colours carry their index in the low byte below the top bit: 5 is clWindow
        // and 0x1F is clForm. Index 0x19, which is 25, has no name, so the number itself is
        // written.
        QTest::newRow("no system colour 25") << 0x80000019u << "$80000019";
        QTest::newRow("upper-case hex") << 0xABCDEFu << "$00ABCDEF";
    }
    void colours() {
        QFETCH(quint32, value);
        QFETCH(QString, text);
        // Runs each pair in both directions, first through the plain functions and then through a
        // stored key. The colour is compared as quint32, so values with the top bit set, such as
        // 0x80000005, are matched bit for bit whatever the sign of TColor.
        QCOMPARE(ColorToString(TColor(value)), text);
        QCOMPARE(quint32(StringToColor(text)), value);
        TBigIniFile ini(QString{});
        ini.WriteColor(QStringLiteral("C"), QStringLiteral("c"), TColor(value));
        QCOMPARE(ini.ReadString(QStringLiteral("C"), QStringLiteral("c"), {}), text);
        QCOMPARE(quint32(ini.ReadColor(QStringLiteral("C"), QStringLiteral("c"), 0)), value);
    }

    void colourTexts() {
        // Reading takes more forms than writing produces: short hexadecimal, decimal, 0x and names
        // in any case. These texts do not come back unchanged from ColorToString, which is why
        // they are not rows of colours_data.
        QCOMPARE(StringToColor(QStringLiteral("$FF")), TColor(0xFF));
        QCOMPARE(StringToColor(QStringLiteral("CLWHITE")), TColor(0xFFFFFF));
        QCOMPARE(StringToColor(QStringLiteral("255")), TColor(0xFF));
        QCOMPARE(StringToColor(QStringLiteral("0x10")), TColor(0x10));
        TBigIniFile ini(QString{});
        // The default is for a key that is not there. A key that is there with a text that does
        // not convert throws instead, unlike ReadInteger, which gives its default in both cases.
        QCOMPARE(ini.ReadColor(QStringLiteral("C"), QStringLiteral("missing"), 0x464646),
                 TColor(0x464646));
        ini.WriteString(QStringLiteral("C"), QStringLiteral("bad"), QStringLiteral("clMauve"));
        try {
            ini.ReadColor(QStringLiteral("C"), QStringLiteral("bad"), 0);
            QFAIL("a word that is no colour name must not convert");
        } catch (const EColorConvertError& e) {
            QCOMPARE(e.Message(), QStringLiteral("'clMauve' is not a valid integer value"));
        }
    }

    // Modified follows real changes only, and an unmodified instance writes nothing.
    void modifiedFlag() {
        TBigIniFile ini(path());
        const QString s = QStringLiteral("S");
        ini.WriteString(s, QStringLiteral("Key"), QStringLiteral("v"));
        QVERIFY(ini.Modified());
        ini.UpdateFile();
        const QByteArray written = readBytes(path());
        QCOMPARE(written, QByteArray("[S]\r\nKey=v\r\n\r\n"));

        // Writing the value a key already has must leave the flag clear, since callers may store
        // everything again without looking for differences.
        ini.WriteString(s, QStringLiteral("Key"), QStringLiteral("v"));
        QVERIFY(!ini.Modified());
        // Removing the file turns it into a probe: had UpdateFile written anything, the file would
        // be back. Comparing contents would not show a rewrite with the same bytes.
        QFile::remove(path());
        ini.UpdateFile();
        QVERIFY(!QFile::exists(path())); // nothing to write, nothing written

        // The key is found although its case differs, so no second line appears. The line takes
        // the new spelling, and that alone counts as a change.
        ini.WriteString(s, QStringLiteral("KEY"), QStringLiteral("v")); // other case: rewritten
        QVERIFY(ini.Modified());
        ini.UpdateFile();
        QCOMPARE(readBytes(path()), QByteArray("[S]\r\nKEY=v\r\n\r\n"));

        // Deleting what is not there is no change, neither for a key in an existing section nor
        // for a whole section.
        ini.DeleteKey(s, QStringLiteral("absent"));
        QVERIFY(!ini.Modified());
        ini.EraseSection(QStringLiteral("absent"));
        QVERIFY(!ini.Modified());
    }

    void emptyKeyName() {
        TBigIniFile ini(path());
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("1"));
        // The call saves at once: the flag is clear and the file is complete although UpdateFile
        // is not called anywhere in this test.
        ini.WriteString(QString(), QString(), QString()); // stands for UpdateFile
        QVERIFY(!ini.Modified());
        QCOMPARE(readBytes(path()), QByteArray("[A]\r\nk=1\r\n\r\n[B]\r\nk=1\r\n\r\n"));
        // With a section name but no key name the call removes the section, found here in another
        // case, and ignores the value "x". Nothing is saved by this form, so the flag is set
        // afterwards.
        ini.WriteString(QStringLiteral("a"), QString(), QStringLiteral("x")); // erases A
        QCOMPARE(sections(ini), QStringList{QStringLiteral("B")});
        QVERIFY(ini.Modified());
    }

    void sectionsAndKeys() {
        writeBytes(path(), "[A]\r\nk1=1\r\nloose line\r\nk2=2\r\n\r\n[B]\r\nonly=1\r\n");
        TBigIniFile ini(path());
        QStringList keys{QStringLiteral("kept")};
        ini.ReadSection(QStringLiteral("a"), keys);
        // The reader appends, so the entry that was in the list stays in front. A line without an
        // equals sign has no name and gives an empty string, which keeps the positions in line
        // with those from ReadSectionValues.
        QCOMPARE(keys, (QStringList{QStringLiteral("kept"), QStringLiteral("k1"), QString(),
                                    QStringLiteral("k2")}));
        QStringList values;
        ini.ReadSectionValues(QStringLiteral("A"), values);
        QCOMPARE(values.size(), 3);
        QCOMPARE(values[1], QStringLiteral("loose line"));

        // DeleteKey in a missing section makes an empty one that is never written.
        ini.DeleteKey(QStringLiteral("Ghost"), QStringLiteral("x"));
        QCOMPARE(sections(ini),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Ghost")}));
        // Deleting the last key empties B: listed still, but no longer written.
        ini.DeleteKey(QStringLiteral("B"), QStringLiteral("ONLY"));
        QVERIFY(ini.Modified());
        QCOMPARE(sections(ini).size(), 3);
        ini.UpdateFile();
        // The section list and the written file differ on purpose here: Ghost and B are still
        // listed, but a section without lines leaves no header behind.
        QCOMPARE(readBytes(path()), QByteArray("[A]\r\nk1=1\r\nloose line\r\nk2=2\r\n\r\n"));

        QStringList all{QStringLiteral("before")};
        ini.ReadAllLines(all);
        // The lines are those of the written form, with the empty line that ends a section
        // included and the sections without lines left out, appended to what the list held.
        QCOMPARE(all, (QStringList{QStringLiteral("before"), QStringLiteral("[A]"),
                                   QStringLiteral("k1=1"), QStringLiteral("loose line"),
                                   QStringLiteral("k2=2"), QString()}));
    }

    void numberedList() {
        TBigIniFile ini(path());
        const QString s = QStringLiteral("MRU");
        ini.WriteString(s, QStringLiteral("Foreign"), QStringLiteral("stays"));
        // The list is stored as Count followed by keys numbered from 1. Other keys of the section,
        // such as Foreign, stay where they are.
        ini.WriteList(s, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        ini.UpdateFile();
        QCOMPARE(readBytes(path()), crlf("[MRU]\nForeign=stays\nCount=3\n1=a\n2=b\n3=c\n\n"));

        // Rewriting the same list is no change.
        ini.WriteList(s, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QVERIFY(!ini.Modified());

        // Fewer items: no stale numbered keys.
        ini.WriteList(s, {QStringLiteral("z")});
        // Going from three items to one has to remove the keys 2 and 3. Left in place, they would
        // come back as items as soon as the count was damaged, because the highest numbered key
        // then sets the length.
        QVERIFY(ini.Modified());
        ini.UpdateFile();
        QCOMPARE(readBytes(path()), crlf("[MRU]\nForeign=stays\nCount=1\n1=z\n\n"));

        QStringList items{QStringLiteral("kept")};
        ini.ReadList(s, items, QStringLiteral("?"));
        QCOMPARE(items, (QStringList{QStringLiteral("kept"), QStringLiteral("z")}));

        // The same list in another order is a change.
        ini.WriteList(s, {QStringLiteral("b"), QStringLiteral("a")});
        ini.UpdateFile();
        ini.WriteList(s, {QStringLiteral("a"), QStringLiteral("b")});
        // The comparison goes by position: the count and the set of items are the same as before,
        // only the order differs, and this still has to be saved.
        QVERIFY(ini.Modified());
    }

    void numberedListOddFiles() {
        // A missing key reads as the default; a missing count as an empty list.
        writeBytes(path(), crlf("[L]\nCount=3\n1=one\n3=three\n\n[N]\n1=x\n\n"
                                "[D]\nCount=3\n1=a\n2=b\n2=dup\n3=c\n\n"));
        TBigIniFile ini(path());
        QStringList items;
        ini.ReadList(QStringLiteral("L"), items, QStringLiteral("?"));
        // Key 2 is missing but the count covers it, so its place is filled with the default.
        // Without that, "three" would move from position 3 to position 2.
        QCOMPARE(items, (QStringList{QStringLiteral("one"), QStringLiteral("?"),
                                     QStringLiteral("three")}));
        items.clear();
        ini.ReadList(QStringLiteral("N"), items, QStringLiteral("?"));
        QVERIFY(items.isEmpty());

        // A duplicate key survives the deletion of the first one and is rewritten in place,
        // as writing the keys one by one would do.
        ini.WriteList(QStringLiteral("D"),
                      {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        ini.UpdateFile();
        // The order follows from the steps: the first lines for 1, 2 and 3 go, which leaves
        // Count=3 and 2=dup. Then 1=x is appended, 2=y replaces the remaining line where it
        // stands, and 3=z is appended.
        QCOMPARE(readBytes(path()), crlf("[L]\nCount=3\n1=one\n3=three\n\n[N]\n1=x\n\n"
                                         "[D]\nCount=3\n2=y\n1=x\n3=z\n\n"));
    }

    // The count rule for damaged counts: a missing count is an empty list; a count that is
    // negative, does not read, or lies beyond the highest numbered key present reads up to
    // that key (gaps below it read as the default). Appending an item then writes exactly
    // the items read plus the new one.
    void damagedCounts_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QByteArray>("afterAppend");
        const auto row = [](const char* name, const char* section, QStringList items,
                            const char* after) {
            // The conversions are needed because a bare const char* would enter the row as a
            // QString, and fetching it as QByteArray would then fail on the type.
            QTest::newRow(name) << QByteArray(section) << items << QByteArray(after);
        };
        row("sound", "Count=3\n1=a\n2=b\n3=c", {"a", "b", "c"}, "Count=4\n1=a\n2=b\n3=c\n4=new");
        // The count can be read and lies below the highest key, so it is taken at its word and 2=b
        // is not an item. Appending then gives two items: 1=a was removed and goes to the end,
        // while the line for 2 is reused in place, hence 2=new before 1=a.
        row("below the keys", "Count=1\n1=a\n2=b", {"a"}, "Count=2\n2=new\n1=a");
        row("zero", "Count=0\n1=a", {}, "Count=1\n1=new");
        // The count is a valid int but lies beyond the highest key, which is 2, so two items are
        // read and no gap is filled up to the count. The next row does not fit an int and ends the
        // same way.
        row("largest int", "Count=2147483647\n1=a\n2=b", {"a", "b"}, "Count=3\n1=a\n2=b\n3=new");
        row("beyond 32 bits", "Count=2147483648\n1=a\n2=b", {"a", "b"}, "Count=3\n1=a\n2=b\n3=new");
        row("negative", "Count=-5\n1=a\n2=b", {"a", "b"}, "Count=3\n1=a\n2=b\n3=new");
        // Key 3 is the highest, so three places are read and the gap at 2 becomes "?". Writing
        // back stores that "?" as a real item, since the list no longer knows it was a gap.
        row("word", "Count=many\n1=a\n3=c", {"a", "?", "c"}, "Count=4\n1=a\n2=?\n3=c\n4=new");
        row("gap below the count", "Count=5\n1=a\n3=c", {"a", "?", "c"},
            "Count=4\n1=a\n2=?\n3=c\n4=new");
        // Without a count the old keys are no items at all. The new item takes over the line of
        // key 1, 2=b stays as a foreign line, and Count is appended at the end.
        row("missing", "1=a\n2=b", {}, "1=new\n2=b\nCount=1");
        row("no keys", "Count=9", {}, "Count=1\n1=new");
    }
    void damagedCounts() {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, items);
        QFETCH(QByteArray, afterAppend);
        // The second section is there to show that reading and rewriting the list does not reach
        // beyond its own section.
        writeBytes(path(), crlf("[L]\n" + section + "\n\n[Other]\nk=v\n\n"));
        TBigIniFile ini(path());
        QStringList read;
        ini.ReadList(QStringLiteral("L"), read, QStringLiteral("?"));
        QCOMPARE(read, items);
        read << QStringLiteral("new");
        ini.WriteList(QStringLiteral("L"), read);
        ini.UpdateFile();
        QCOMPARE(readBytes(path()), crlf("[L]\n" + afterAppend + "\n\n[Other]\nk=v\n\n"));
    }

    void damagedMultiLineCounts_data() {
        // The multi-line form differs from the numbered list: the keys are made from a name, as in
        // NoteCount and NoteLine0, and the lines are numbered from 0.
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("sound") << QByteArray("NoteCount=2\nNoteLine0=a\nNoteLine1=b")
                               << QStringList{"a", "b"};
        QTest::newRow("huge") << QByteArray("NoteCount=2000000000\nNoteLine0=a\nNoteLine1=b")
                              << QStringList{"a", "b"};
        // The highest line key is 2, so three lines are read, and the missing NoteLine1 comes back
        // as an empty line.
        QTest::newRow("negative") << QByteArray("NoteCount=-1\nNoteLine0=a\nNoteLine2=c")
                                  << QStringList{"a", "", "c"};
        QTest::newRow("unreadable") << QByteArray("NoteCount=x\nNoteLine0=a") << QStringList{"a"};
        QTest::newRow("missing") << QByteArray("NoteLine0=a") << QStringList{};
        QTest::newRow("zero") << QByteArray("NoteCount=0\nNoteLine0=a") << QStringList{};
    }
    void damagedMultiLineCounts() {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, lines);
        writeBytes(path(), crlf("[N]\n" + section + "\n\n"));
        TBigIniFile ini(path());
        // Unlike ReadList, ReadMultiLine replaces the content of the list. The entry "stale" has
        // to be gone even in the rows where no line is read.
        QStringList read{QStringLiteral("stale")};
        ReadMultiLine(&ini, QStringLiteral("N"), QStringLiteral("Note"), &read);
        QCOMPARE(read, lines);
        // The raw view the searches use reads the same lines.
        QStringList raw;
        // The values are views of bytes and not copies, so each is turned into a string before
        // anything changes the instance.
        for (const QByteArrayView value :
             ini.MultiLineValues(QStringLiteral("N"), QStringLiteral("Note")))
            raw << QString::fromUtf8(value);
        QCOMPARE(raw, lines);
    }

    // A key numbered absurdly high must not make a reader fill billions of gaps.
    void keysNumberedFarAway() {
        writeBytes(path(), crlf("[L]\nCount=2000000000\n1=a\n2000000000=z\n\n"));
        TBigIniFile ini(path());
        QStringList items;
        ini.ReadList(QStringLiteral("L"), items, QString());
        // The length depends on MaxGap and not on the count or on the key 2000000000. Filling
        // every number in between would take two billion entries.
        QCOMPARE(items.size(), 3 + TBigIniFile::MaxGap);
        QCOMPARE(items.first(), QStringLiteral("a"));
    }

    // Entries that are not valid UTF-8 are written back byte for byte, wherever the list
    // moves them, and still name their section.
    void invalidUtf8Entries() {
        const QByteArray id = "{BAD\xff\xfeID}";
        writeBytes(path(), "[Content]\r\nCount=2\r\n1=" + id + "\r\n2={GOOD}\r\n\r\n[" + id +
                               "]\r\nTitle=kept\r\n\r\n");
        TBigIniFile ini(path());
        QStringList content;
        ini.ReadList(QStringLiteral("Content"), content, QString());
        QCOMPARE(content.size(), 2);
        QCOMPARE(ini.ReadString(content[0], QStringLiteral("Title"), {}), QStringLiteral("kept"));
        ini.WriteList(QStringLiteral("Content"), content); // unchanged: no change
        QVERIFY(!ini.Modified());
        ini.WriteList(QStringLiteral("Content"), {content[1], content[0]});
        ini.UpdateFile();
        QCOMPARE(readBytes(path()), "[Content]\r\nCount=2\r\n1={GOOD}\r\n2=" + id + "\r\n\r\n[" +
                                        id + "]\r\nTitle=kept\r\n\r\n");
        // A plain key written with the text it reads as keeps its bytes too.
        ini.WriteString(QStringLiteral("Content"), QStringLiteral("2"), content[0]);
        QVERIFY(!ini.Modified());
        // A list written from its bytes is stored byte for byte; a line break is refused.
        std::vector<QByteArrayView> bytes = ini.ReadListBytes(QStringLiteral("Content"));
        std::reverse(bytes.begin(), bytes.end());
        std::vector<QByteArray> kept;
        for (const QByteArrayView item : bytes)
            kept.push_back(item.toByteArray()); // the views end with the next change
        ini.WriteListBytes(QStringLiteral("Content"), {kept.begin(), kept.end()});
        ini.UpdateFile();
        QCOMPARE(readBytes(path()), "[Content]\r\nCount=2\r\n1=" + id + "\r\n2={GOOD}\r\n\r\n[" +
                                        id + "]\r\nTitle=kept\r\n\r\n");
        QVERIFY_THROWS_EXCEPTION(ELineBreakError,
                                 ini.WriteListBytes(QStringLiteral("Content"), {"a\nb"}));
        // Also in a long list, wherever it stands; the list is left as it was.
        for (const size_t at : {size_t(0), size_t(25000), size_t(49999)}) {
            std::vector<QByteArrayView> many(50000, QByteArrayView("{ID}"));
            many[at] = QByteArrayView("{I\rD}");
            QVERIFY_THROWS_EXCEPTION(ELineBreakError,
                                     ini.WriteListBytes(QStringLiteral("Content"), many));
            QCOMPARE(ini.ReadInteger(QStringLiteral("Content"), QStringLiteral("Count"), -1), 2);
        }
    }

    // A byte-order mark at the start of a text is part of it on every read, and the file is
    // written back as it was read.
    void byteOrderMarksKept() {
        const QByteArray bom = "\xEF\xBB\xBF";
        // The mark is placed where a decoder might swallow it: at the start of a line, a value, a
        // section name, a multi-line text and a list item. The item begins with two marks, so
        // losing just one of them is noticed as well.
        const QByteArray bytes = "[S]\r\n" + bom + "[Bom]\r\nk=" + bom + "v\r\n[" + bom +
                                 "T]\r\na=1\r\nNoteCount=1\r\nNoteLine0=" + bom +
                                 "line\r\n[L]\r\nCount=1\r\n1=" + bom + bom + "i\r\n";
        writeBytes(path(), bytes);
        TBigIniFile ini(path());
        const QChar mark(0xFEFF);
        QStringList lines;
        ini.ReadSectionValues(QStringLiteral("S"), lines);
        QCOMPARE(lines,
                 (QStringList{mark + QStringLiteral("[Bom]"), QStringLiteral("k=") + mark + 'v'}));
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), {}),
                 mark + QStringLiteral("v"));
        QStringList sections;
        ini.ReadSections(sections);
        QCOMPARE(sections, (QStringList{QStringLiteral("S"), mark + QStringLiteral("T"),
                                        QStringLiteral("L")}));
        QCOMPARE(ini.ReadString(sections[1], QStringLiteral("a"), {}), QStringLiteral("1"));
        QStringList keys;
        ini.ReadSection(QStringLiteral("S"), keys);
        // The first line has no equals sign and so gives an empty name; it is a line of the
        // section and not a header, because the mark stands before the bracket.
        QCOMPARE(keys, (QStringList{QString(), QStringLiteral("k")}));
        QStringList items;
        ini.ReadList(QStringLiteral("L"), items, {});
        QCOMPARE(items, QStringList{QString(2, mark) + QStringLiteral("i")});
        QStringList body;
        ReadMultiLine(&ini, sections[1], QStringLiteral("Note"), &body);
        QCOMPARE(body, QStringList{mark + QStringLiteral("line")});
        QStringList all;
        ini.ReadAllLines(all);
        // The second entry is the line after "[S]". Using value() gives an empty string if the
        // list is too short, so the test fails on the comparison and not on an index out of range.
        QCOMPARE(all.value(1), mark + QStringLiteral("[Bom]"));
        QVERIFY(all.contains(QStringLiteral("[") + mark + QStringLiteral("T]")));
        // Written back with the texts it read: nothing changes.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), mark + QStringLiteral("v"));
        QVERIFY(!ini.Modified());
        ini.WriteList(QStringLiteral("L"), items);
        QVERIFY(!ini.Modified());
        ini.WriteString(QStringLiteral("S"), QStringLiteral("new"), mark + QStringLiteral("n"));
        ini.UpdateFile();
        // Looks for the two lines and not for the whole file, because this save brings the
        // document into its normal form with an empty line after each section.
        QVERIFY(readBytes(path()).contains("k=" + bom + "v\r\nnew=" + bom + "n\r\n"));
    }

    // Only regular files load; a FIFO is refused at once instead of blocking forever.
    void nonRegularFilesRefused() {
        const QString fifo = path(QStringLiteral("pipe.Jotwell"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        try {
            // Opening a FIFO for reading waits until something opens it for writing, and nothing
            // here does. A regression would therefore show as a test that hangs, not as a wrong
            // message.
            TBigIniFile ini(fifo);
            QFAIL("a FIFO must not load");
        } catch (const EInOutError& e) {
            QCOMPARE(e.Message(), QStringLiteral("\u201C%1\u201D is not a regular file").arg(fifo));
        }
        QFile::remove(fifo);
    }

    void multiLine() {
        TBigIniFile ini(path());
        const QString s = QStringLiteral("{ID}");
        const QString n = QStringLiteral("Note");
        // Holds an empty line and a line with an equals sign, the two that could be lost or cut if
        // the value were not taken as everything after the first equals sign.
        const QStringList three{QStringLiteral("one"), QString(), QStringLiteral("three=3")};
        WriteMultiLine(&ini, s, n, &three);
        QStringList read{QStringLiteral("cleared first")};
        ReadMultiLine(&ini, s, n, &read);
        QCOMPARE(read, three);

        // A shorter text keeps the stale line keys; reading follows the count.
        const QStringList one{QStringLiteral("only")};
        WriteMultiLine(&ini, s, n, &one);
        ini.UpdateFile();
        QCOMPARE(readBytes(path()), crlf("[{ID}]\nNoteCount=1\nNoteLine0=only\nNoteLine1=\n"
                                         "NoteLine2=three=3\n\n"));
        ReadMultiLine(&ini, s, n, &read);
        QCOMPARE(read, one);

        const QStringList none;
        WriteMultiLine(&ini, s, QStringLiteral("Empty"), &none);
        // An empty text is stored as a count of 0 and not by leaving the keys out. Both forms read
        // as an empty list, as the two reads below show.
        QCOMPARE(ini.ReadString(s, QStringLiteral("EmptyCount"), {}), QStringLiteral("0"));
        read = QStringList{QStringLiteral("x")};
        ReadMultiLine(&ini, s, QStringLiteral("Empty"), &read);
        QVERIFY(read.isEmpty());
        read = QStringList{QStringLiteral("x")};
        ReadMultiLine(&ini, s, QStringLiteral("Missing"), &read);
        QVERIFY(read.isEmpty());

        // Missing file object, names or list: nothing happens at all.
        read = QStringList{QStringLiteral("untouched")};
        ReadMultiLine(nullptr, s, n, &read);
        ReadMultiLine(&ini, QString(), n, &read);
        ReadMultiLine(&ini, s, QString(), &read);
        QCOMPARE(read, QStringList{QStringLiteral("untouched")});
        ReadMultiLine(&ini, s, n, nullptr);
        // Saves what the earlier calls changed, so that the flag is clear and the check after the
        // next two calls can show that they did nothing.
        ini.UpdateFile();
        WriteMultiLine(&ini, s, QString(), &three);
        WriteMultiLine(&ini, s, n, nullptr);
        QVERIFY(!ini.Modified());
    }

    void lineBreaksRefused_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("LF in value") << "S"
                                     << "k"
                                     << "two\nlines";
        QTest::newRow("CR in value") << "S"
                                     << "k"
                                     << "two\rlines";
        // Written as it stands, this key would put "[Evil]" on a line of its own, and the next
        // load would take that for a section header.
        QTest::newRow("LF in key") << "S"
                                   << "k\n[Evil]"
                                   << "v";
        QTest::newRow("CR LF in section") << "S\r\n[X]"
                                          << "k"
                                          << "v";
    }
    void lineBreaksRefused() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        TBigIniFile ini(path());
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("old"));
        ini.UpdateFile();
        QVERIFY_THROWS_EXCEPTION(ELineBreakError, ini.WriteString(section, key, value));
        // WriteList takes no key, so value and key are joined into one item, which brings the line
        // break in whichever of the two holds it. The item before it is valid: if the items were
        // checked one at a time while writing, that first one would already be stored.
        QVERIFY_THROWS_EXCEPTION(ELineBreakError,
                                 ini.WriteList(section, {QStringLiteral("a"), value + key}));
        const QStringList body{QStringLiteral("fine"), value + key};
        QVERIFY_THROWS_EXCEPTION(ELineBreakError, WriteMultiLine(&ini, section, key, &body));
        // Covers all three refused calls: the text has to be checked before anything is changed,
        // so neither a new section nor a partly written list may remain.
        QVERIFY(!ini.Modified());
        QCOMPARE(sections(ini), QStringList{QStringLiteral("S")});
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), {}),
                 QStringLiteral("old"));
    }

    void missingAndUnreadableFiles() {
        TBigIniFile missing(path(QStringLiteral("new.Jotwell")));
        // A file that does not exist is an empty document and no error, and loading it does not
        // create it either. A path that exists but cannot be read as a file, like the folder
        // below, throws.
        QVERIFY(sections(missing).isEmpty());
        QVERIFY(!QFile::exists(path(QStringLiteral("new.Jotwell"))));

        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY_THROWS_EXCEPTION(EInOutError, TBigIniFile(path(QStringLiteral("folder"))));
        // Removed here because cleanup deletes files and leaves folders alone.
        QDir(m_dir.path()).rmdir(QStringLiteral("folder"));
    }

    void newFilePermissionsAndKeptPermissions() {
        {
            TBigIniFile ini(path());
            ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
            ini.UpdateFile();
        }
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &st), 0);
        // The mask 07777 removes the file type from the mode and keeps the permission bits. A new
        // file is readable and writable by its owner alone.
        QCOMPARE(st.st_mode & 07777, mode_t(0600));

        QCOMPARE(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
        {
            // The second instance makes no call to UpdateFile; the end of its scope has to save
            // the change. The mode set by chmod must survive, although the content is replaced
            // through a new file that is renamed into place.
            TBigIniFile ini(path());
            ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("w"));
        } // the destructor writes pending changes
        QCOMPARE(readBytes(path()), QByteArray("[S]\r\nk=w\r\n\r\n"));
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
    }

    void symlinkStaysALink() {
        const QString real = path(QStringLiteral("real.Jotwell"));
        const QString link = path(QStringLiteral("link.Jotwell"));
        writeBytes(real, "[S]\r\nk=1\r\n\r\n");
        QVERIFY(QFile::link(real, link));
        TBigIniFile ini(link);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2"));
        ini.UpdateFile();
        // A rename onto the link's own path would replace the link with a regular file and leave
        // the target with its old content. Checking both the link and the target covers the two
        // halves of that.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(real), QByteArray("[S]\r\nk=2\r\n\r\n"));

        // A link that names itself: refused on reading and on writing; it stays a link.
        const QString loop = path(QStringLiteral("loop.Jotwell"));
        QVERIFY(QFile::link(loop, loop));
        // The braces are needed: as a statement, TBigIniFile(loop) would declare a new variable
        // named loop and not build an instance from the path.
        QVERIFY_THROWS_EXCEPTION(EInOutError, TBigIniFile{loop});
        QFile::remove(loop);
        TBigIniFile later(loop); // no file yet: empty
        // The link appears after the instance was loaded, so the refusal comes from the save
        // itself and not from the load tested above.
        QVERIFY(QFile::link(loop, loop));
        later.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY_THROWS_EXCEPTION(EInOutError, later.UpdateFile());
        QVERIFY(QFileInfo(loop).isSymLink());
        // The failed save leaves its change pending in the instance, whose destructor writes
        // pending changes. The link has to be gone before that happens at the end of the scope.
        QFile::remove(loop);
    }

    void failedOpenKeepsEverything() {
        const QString inMissingFolder = path(QStringLiteral("no/such/folder/doc.Jotwell"));
        // The constructor accepts a path whose folder is missing and treats the document as empty;
        // the error comes when something is to be written.
        TBigIniFile ini(inMissingFolder);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        try {
            ini.UpdateFile();
            QFAIL("saving into a missing folder must fail");
        } catch (const EInOutError& e) {
            QVERIFY2(e.Message().contains(inMissingFolder), qPrintable(e.Message()));
        }
        // After a failed save the flag must stay set. Were it cleared, the next UpdateFile would
        // see nothing to write and the change would be lost without a message.
        QVERIFY(ini.Modified());
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), {}), QStringLiteral("v"));
        // Creates the folder so that the same instance can try again. It stays until the temporary
        // folder is deleted, so no other test may count on this path being missing.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("no/such/folder")));
        ini.UpdateFile(); // the next try writes what was kept
        QCOMPARE(readBytes(inMissingFolder), QByteArray("[S]\r\nk=v\r\n\r\n"));
    }

    // A disk that fills up in the middle of a save: the old file stays whole, no temporary
    // file is left behind, and the changes stay in memory for the next try.
    void failedWriteKeepsOldFile() {
        QByteArray original = "[Keep]\r\n";
        for (int i = 0; i < 100; ++i)
            original += "line" + QByteArray::number(i) + "=some text\r\n";
        original += "\r\n";
        writeBytes(path(), original);
        TBigIniFile ini(path());
        // At 200000 characters the value is far above the limit of 65536 bytes set below, while
        // the original file is much smaller than that. The save therefore starts normally and
        // breaks off on the way.
        const QString big(200000, QLatin1Char('x'));
        ini.WriteString(QStringLiteral("Keep"), QStringLiteral("big"), big);

        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Going over the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored the write fails with EFBIG, which the engine can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Lowers the soft limit and keeps the hard one, since a process without privileges could
        // not raise the hard limit again afterwards.
        small.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool threw = false;
        QString message;
        try {
            ini.UpdateFile();
        } catch (const EInOutError& e) {
            threw = true;
            message = e.Message();
        }
        // Restored before the first check, because a failing QVERIFY leaves the function at once.
        // The limit would otherwise hold for the rest of the test program, including its own
        // output files.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(threw);
        // The file's name and the system's own reason, not "Unknown error".
        QVERIFY2(message.contains(path()), qPrintable(message));
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(message));
        QCOMPARE(readBytes(path()), original);
        // Lists hidden files too, so a temporary file whose name begins with a dot would be found.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("doc.Jotwell")});
        QVERIFY(ini.Modified());
        QCOMPARE(ini.ReadString(QStringLiteral("Keep"), QStringLiteral("big"), {}), big);
        ini.UpdateFile();
        // A second instance reads the file from disk, which shows that the retry stored the large
        // value and the old lines, and not merely that the first instance still has them in
        // memory.
        TBigIniFile again(path());
        QCOMPARE(again.ReadString(QStringLiteral("Keep"), QStringLiteral("big"), {}), big);
        QCOMPARE(again.ReadString(QStringLiteral("Keep"), QStringLiteral("line99"), {}),
                 QStringLiteral("some text"));
    }

    // A save killed between naming the new content and the rename leaves "NAME.jwNNN"
    // behind; the next load or save removes it when its writer is gone, and keeps the one
    // of a writer that is still running.
    void leftoversOfKilledSavesGo() {
        writeBytes(path(), "[S]\r\nk=v\r\n\r\n");
        const pid_t gone = ::fork();
        // Uses _exit so that the child does not run the exit handlers or write out buffered test
        // output that it inherited from the parent.
        if (gone == 0)
            ::_exit(0);
        ::waitpid(gone, nullptr, 0);
        // The number in the name is the process id times 1000 plus a small rest: a child with id
        // 4321 gives .jw4321003.
        const QString dead = path() + QStringLiteral(".jw%1").arg(quint64(gone) * 1000 + 3);
        // Process 1 runs as long as the system does, so its file, with the suffix .jw1000, stands
        // for a save that is still under way and has to be left alone.
        const QString alive = path() + QStringLiteral(".jw%1").arg(quint64(1) * 1000); // init
        writeBytes(dead, "[S]\r\nk=half");
        writeBytes(alive, "[S]\r\nk=other");
        TBigIniFile ini(path());
        QVERIFY(!QFile::exists(dead));
        QVERIFY(QFile::exists(alive));
        QFile::remove(alive);
    }

    void setFileNameWritesTheOldFile() {
        const QString second = path(QStringLiteral("second.Jotwell"));
        writeBytes(second, "[Other]\r\nx=1\r\n");
        TBigIniFile ini(path());
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        // Changing the name is a full switch: pending changes go to the old file first, then the
        // sections in memory are replaced by those of the new file. In the other order they would
        // be lost or end up in the wrong document.
        ini.SetFileName(second);
        QVERIFY(!ini.Modified());
        QCOMPARE(readBytes(path()), QByteArray("[S]\r\nk=v\r\n\r\n"));
        QCOMPARE(sections(ini), QStringList{QStringLiteral("Other")});
    }

    void loadFromFileAppends() {
        const QString second = path(QStringLiteral("second.Jotwell"));
        writeBytes(path(), "[A]\r\nx=1\r\n[B]\r\ny=1\r\n");
        writeBytes(second, "[b]\r\ny=2\r\n[C]\r\nz=3\r\n");
        TBigIniFile ini(path());
        // Adds to what is loaded, by the rule for repeated sections in one file: "[b]" is already
        // there as "[B]", so it is dropped with its lines and y stays 1, while "[C]" is new and
        // goes to the end.
        ini.LoadFromFile(second);
        QCOMPARE(sections(ini),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("y"), {}), QStringLiteral("1"));
        QCOMPARE(ini.ReadString(QStringLiteral("C"), QStringLiteral("z"), {}), QStringLiteral("3"));
    }

    // Many rewrites leave dead bytes behind; the engine sheds them after a save and every
    // line stays what it was.
    void storageCompaction() {
        writeBytes(path(), "[Loaded]\r\nkeep=from the file\r\n\r\n");
        TBigIniFile ini(path());
        for (int round = 0; round < 3; ++round) {
            // Each round writes 600 values of 4000 characters over one another, about 2.4 million
            // bytes of which only the last 4000 are still in use. The letter changes with each
            // step, so no write is skipped as unchanged.
            for (int i = 0; i < 600; ++i)
                ini.WriteString(QStringLiteral("Churn"), QStringLiteral("v"),
                                QString(4000, QChar(u'a' + (i % 26))));
            ini.UpdateFile();
        }
        QCOMPARE(ini.ReadString(QStringLiteral("Loaded"), QStringLiteral("keep"), {}),
                 QStringLiteral("from the file"));
        // The last step is 599, and 599 % 26 is 1, so the surviving value consists of the letter
        // b.
        QCOMPARE(ini.ReadString(QStringLiteral("Churn"), QStringLiteral("v"), {}),
                 QString(4000, QChar(u'a' + (599 % 26))));
        // Adds a line to the section that came from the file once the rounds are over, which shows
        // that it can still be extended and that its older line is written next to the new one.
        ini.WriteString(QStringLiteral("Loaded"), QStringLiteral("more"), QStringLiteral("1"));
        ini.UpdateFile();
        const QByteArray expected =
            "[Loaded]\r\nkeep=from the file\r\nmore=1\r\n\r\n[Churn]\r\nv=" +
            QByteArray(4000, char('a' + (599 % 26))) + "\r\n\r\n";
        QCOMPARE(readBytes(path()), expected);
    }

    void memoryOnlyInstance() {
        TBigIniFile ini(QString{});
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY(ini.Modified());
        ini.UpdateFile();
        // Without a file name there is nothing to write to, yet UpdateFile still clears the flag,
        // so callers can treat such an instance like any other.
        QVERIFY(!ini.Modified());
        QCOMPARE(ini.BufferSize(), 524287);
    }
};

// Supplies a main function with a QCoreApplication, so the tests run without a display. The
// include after it brings in the meta-object code, which is needed there because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestBigIni)
#include "tst_bigini.moc"
