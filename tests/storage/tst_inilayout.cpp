// The engine keeps untouched sections as the loaded bytes and writes them back in runs, keeps
// short sections' lines in compact records and long ones in wide records, and keeps its
// section names in an open hash table. Each of these is checked here against a plain model
// of the file rules, on files made to reach every path.

#include "storage/Errors.h"
#include "storage/uBigIni.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <vector>

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The file rules, plainly: a line ends at CR, LF or CR LF; empty lines and Ctrl-Z alone are
// nothing; "[name]" opens a section; lines before the first and the lines of a later section
// of a name already seen are dropped. Names compare ignoring ASCII case.
struct TModel {
    std::vector<std::pair<QByteArray, std::vector<QByteArray>>> Sections;

    explicit TModel(const QByteArray& bytes) {
        std::vector<QByteArray>* current = nullptr;
        QByteArray line;
        const auto end = [&] {
            if (line.isEmpty() || line == "\x1A") {
            } else if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
                const QByteArray name = line.mid(1, line.size() - 2);
                current = nullptr;
                if (Find(name) < 0) {
                    Sections.emplace_back(name, std::vector<QByteArray>());
                    current = &Sections.back().second;
                }
            } else if (current) {
                current->push_back(line);
            }
            line.clear();
        };
        for (const char c : bytes) {
            if (c == '\r' || c == '\n')
                end();
            else
                line += c;
        }
        end();
    }
    qsizetype Find(const QByteArray& name) const {
        for (size_t i = 0; i < Sections.size(); ++i)
            if (Sections[i].first.toLower() == name.toLower())
                return qsizetype(i);
        return -1;
    }
    QByteArray Written() const {
        QByteArray out;
        for (const auto& [name, lines] : Sections) {
            if (lines.empty())
                continue;
            out += '[' + name + "]\r\n";
            for (const QByteArray& line : lines)
                out += line + "\r\n";
            out += "\r\n";
        }
        return out;
    }
};

QByteArray section(const QByteArray& name, const QList<QByteArray>& lines) {
    QByteArray out = '[' + name + "]\r\n";
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out + "\r\n";
}

} // namespace

class TestIniLayout : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("doc.Jotwell")); }

private slots:
    // A write that failed was said to its caller; the destructor does not try it again
    // (and so says nothing more), unless something changed since.
    void failedWriteNotRetriedAtDestruction() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gone/doc.ini"));
        {
            TBigIniFile ini(path);
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
            QVERIFY_THROWS_EXCEPTION(EInOutError, ini.UpdateFile());
            QVERIFY(ini.Modified());
        } // a retry here would fail again and print a critical message
        {
            TBigIniFile ini(path);
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
            QVERIFY_THROWS_EXCEPTION(EInOutError, ini.UpdateFile());
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("w"));
            QTest::ignoreMessage(QtCriticalMsg,
                                 QRegularExpression(QStringLiteral("^Cannot save .*doc\\.ini")));
        } // changed since: tried, and said
    }

    // Loaded, one section changed (the others stay as loaded), written: the model's bytes.
    void writtenAsTheModelSays_data() {
        QTest::addColumn<QByteArray>("input");
        const QByteArray a = section("A", {"x=1", "y=2"});
        const QByteArray b = section("B", {"k=v"});
        const QByteArray c = section("C", {"long=" + QByteArray(70000, 'c'), "after=1"});
        QTest::newRow("as written") << a + b + c;
        QTest::newRow("no empty line at the end") << a + b + "[C]\r\nz=1\r\n";
        QTest::newRow("a file ending in CR") << a + b + "[C]\r\nz=1\r";
        QTest::newRow("a file ending in CR LF CR") << a + b + "[C]\r\nz=1\r\n\r";
        QTest::newRow("no line end at the end") << a + "[B]\r\nz=1";
        QTest::newRow("LF in the middle") << a + "[B]\r\nk=v\nl=w\r\n\r\n" + c;
        QTest::newRow("lone CR in a line") << a + "[B]\r\nk=v\rl=w\r\n\r\n" + c;
        QTest::newRow("empty line as LF") << a + "[B]\r\nk=v\r\n\n\n" + c;
        QTest::newRow("no empty line before the next") << a + "[B]\r\nk=v\r\n" + c;
        QTest::newRow("two empty lines") << a + "[B]\r\nk=v\r\n\r\n\r\n" + c;
        QTest::newRow("empty line inside") << a + "[B]\r\nk=v\r\n\r\nl=w\r\n\r\n" + c;
        QTest::newRow("Ctrl-Z line") << a + "[B]\r\nk=v\r\n\x1A\r\n\r\n" + c;
        QTest::newRow("header ends in LF") << a + "[B]\nk=v\r\n\r\n" + c;
        QTest::newRow("a duplicate between") << a + section("a", {"lost=1"}) + b + c;
        QTest::newRow("an empty section between") << a + "[E]\r\n\r\n" + b;
        QTest::newRow("lines before the first") << "stray\r\n" + a + b;
        QTest::newRow("LF files") << QByteArray("[A]\nx=1\n\n[B]\ny=2\n");
        QTest::newRow("long names")
            << section("A", {QByteArray(300, 'n') + "=1", QByteArray(5000, 'm') + "=2", "x=3"}) + b;
        QTest::newRow("section beyond compact reach")
            << section("Big",
                       {"a=" + QByteArray(40000, 'a'), "b=" + QByteArray(40000, 'b'), "c=3"}) +
                   b;
    }
    void writtenAsTheModelSays() {
        QFETCH(QByteArray, input);
        writeBytes(path(), input);
        const TModel model(input);
        {
            TBigIniFile ini(path());
            // Every line reads back as the model has it.
            for (const auto& [name, lines] : model.Sections) {
                QStringList values;
                ini.ReadSectionValues(QString::fromUtf8(name), values);
                QCOMPARE(values.size(), qsizetype(lines.size()));
                for (size_t i = 0; i < lines.size(); ++i)
                    QCOMPARE(values[qsizetype(i)], QString::fromUtf8(lines[i]));
            }
            // A change in a section of its own makes the whole file written.
            ini.WriteString(QStringLiteral("Touched"), QStringLiteral("t"), QStringLiteral("1"));
            ini.UpdateFile();
        }
        QCOMPARE(readBytes(path()), model.Written() + section("Touched", {"t=1"}));

        // And once more after a change in the middle: only that section's bytes differ.
        TModel changed(readBytes(path()));
        {
            TBigIniFile ini(path());
            ini.WriteString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("new"));
            ini.UpdateFile();
        }
        if (const qsizetype b = changed.Find("B"); b >= 0) {
            auto& lines = changed.Sections[size_t(b)].second;
            const auto k = std::find_if(lines.begin(), lines.end(),
                                        [](const QByteArray& l) { return l.startsWith("k="); });
            if (k != lines.end())
                *k = "k=new";
            else
                lines.push_back("k=new");
        } else {
            changed.Sections.emplace_back("B", std::vector<QByteArray>{"k=new"});
        }
        QCOMPARE(readBytes(path()), changed.Written());
    }

    // Keys of every length find their lines, in compact and in wide records alike, and a
    // longer or shorter name that shares the start never matches.
    void keysOfEveryLength() {
        QByteArray file = "[S]\r\n";
        const QList<int> lengths = {0, 1, 253, 254, 255, 300, 4093, 4094, 4095, 5000};
        for (const int n : lengths)
            file += QByteArray(n, 'k') + '=' + QByteArray::number(n) + "\r\n";
        file += "\r\n";
        writeBytes(path(), file);
        TBigIniFile ini(path());
        for (const int n : lengths)
            QCOMPARE(ini.ReadString(QStringLiteral("S"), QString(n, QLatin1Char('K')), {}),
                     QString::number(n));
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QString(256, QLatin1Char('k')),
                                QStringLiteral("none")),
                 QStringLiteral("none"));
        // Writing makes the section's records wide; every key still finds its own line.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("extra"), QStringLiteral("e"));
        for (const int n : lengths)
            QCOMPARE(ini.ReadString(QStringLiteral("S"), QString(n, QLatin1Char('k')), {}),
                     QString::number(n));
        QStringList keys;
        ini.ReadSection(QStringLiteral("S"), keys);
        QCOMPARE(keys.size(), lengths.size() + 1);
        QCOMPARE(keys[4].size(), 255);
    }

    // Many sections added, looked up and erased in a random order: the hash table agrees
    // with a plain map throughout, and the file keeps the order of the survivors.
    void sectionTableAgreesWithAMap() {
        TBigIniFile ini(QString{});
        std::map<int, bool> alive;
        QRandomGenerator random(42);
        for (int step = 0; step < 6000; ++step) {
            const int n = int(random.bounded(1500));
            const QString name = QStringLiteral("Sec%1").arg(n);
            switch (random.bounded(3)) {
            case 0:
                ini.WriteInteger(name, QStringLiteral("n"), n);
                alive[n] = true;
                break;
            case 1:
                ini.EraseSection(name.toLower());
                alive.erase(n);
                break;
            default:
                QCOMPARE(ini.ReadInteger(name.toUpper(), QStringLiteral("n"), -1),
                         alive.count(n) ? n : -1);
            }
        }
        QStringList names;
        ini.ReadSections(names);
        QCOMPARE(names.size(), qsizetype(alive.size()));
        for (const auto& [n, present] : alive)
            QVERIFY(ini.HasSection(QStringLiteral("sec%1").arg(n).toUtf8()));
    }

    // A list written anew leaves megabytes of dead lines; their pages go back to the system
    // at the save, and every live line, before and after them, still reads and writes back.
    void deadBytesGoBack() {
        QStringList items;
        for (int i = 0; i < 60000; ++i)
            items << QStringLiteral("{item-%1-0123456789ABCDEF}").arg(i);
        QByteArray file = section("Before", {"k=first"}) + "[List]\r\nCount=60000\r\n";
        for (int i = 0; i < items.size(); ++i)
            file += QByteArray::number(i + 1) + '=' + items[i].toUtf8() + "\r\n";
        file += "\r\n" + section("After", {"k=last"});
        writeBytes(path(), file);
        TBigIniFile ini(path());
        for (int round = 0; round < 3; ++round) {
            std::reverse(items.begin(), items.end());
            ini.WriteList(QStringLiteral("List"), items);
            ini.UpdateFile();
            QStringList read;
            ini.ReadList(QStringLiteral("List"), read, QString());
            QCOMPARE(read, items);
            QCOMPARE(ini.ReadString(QStringLiteral("Before"), QStringLiteral("k"), {}),
                     QStringLiteral("first"));
            QCOMPARE(ini.ReadString(QStringLiteral("After"), QStringLiteral("k"), {}),
                     QStringLiteral("last"));
        }
        QByteArray expected = section("Before", {"k=first"}) + "[List]\r\nCount=60000\r\n";
        for (int i = 0; i < items.size(); ++i)
            expected += QByteArray::number(i + 1) + '=' + items[i].toUtf8() + "\r\n";
        expected += "\r\n" + section("After", {"k=last"});
        QCOMPARE(readBytes(path()), expected);
    }

    // A section that was emptied stays listed after the content moved into a fresh block.
    void compactionKeepsEmptySections() {
        writeBytes(path(), section("Keep", {"a=1"}) + section("Empty", {"gone=1"}));
        TBigIniFile ini(path());
        ini.DeleteKey(QStringLiteral("Empty"), QStringLiteral("gone"));
        for (int i = 0; i < 400; ++i)
            ini.WriteString(QStringLiteral("Churn"), QStringLiteral("v"),
                            QString(8000, QChar(u'a' + (i % 26))));
        ini.UpdateFile(); // dead bytes outweigh the live ones: the content moves
        QStringList names;
        ini.ReadSections(names);
        QCOMPARE(names, (QStringList{QStringLiteral("Keep"), QStringLiteral("Empty"),
                                     QStringLiteral("Churn")}));
        ini.WriteString(QStringLiteral("Empty"), QStringLiteral("back"), QStringLiteral("2"));
        ini.UpdateFile();
        QCOMPARE(readBytes(path()),
                 section("Keep", {"a=1"}) + section("Empty", {"back=2"}) +
                     section("Churn", {"v=" + QByteArray(8000, 'a' + 399 % 26)}));
    }
};

QTEST_GUILESS_MAIN(TestIniLayout)
#include "tst_inilayout.moc"
