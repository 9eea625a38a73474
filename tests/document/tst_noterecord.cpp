#include "document/NoteRecord.h"
#include "document/NoteRows.h"
#include "document/RegionalFormats.h"
#include "support/StampCases.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <ctime>
#include <sys/resource.h>

namespace {

// The stored fixture holds its note under this id, so changing it here alone would make readBack
// look for a section that is not there.
const QString Id = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

// An unopened file gives a text of its own, so that it can be told from an empty one in a failure
// message.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The macro has to be a string literal, as it is joined to the "/" while compiling.
QString fixture(const char* name) {
    return QStringLiteral(JOTWELL_TEST_DATA "/") + QString::fromLatin1(name);
}

// These values are the ones in added_note.Jotwell, which is compared byte for byte, so a change
// here needs the same change there. The line "eggs = 12" has an "=" of its own, which must survive
// the key=value form.
NoteRecord shopping() {
    NoteRecord n;
    n.NoteId = Id;
    n.Title = QStringLiteral("Shopping");
    n.Note = {QStringLiteral("milk"), QStringLiteral("eggs = 12"), QStringLiteral("bread"),
              QStringLiteral("butter"), QStringLiteral("jam")};
    n.Subject = QStringLiteral("Home");
    n.Category = QStringLiteral("Errands");
    n.Tags = QStringLiteral("FOOD,WEEK");
    n.Fore = clWhite;
    n.Back = 0x464646;
    n.FontName = QStringLiteral("DejaVu Sans");
    n.URL = QStringLiteral("http://");
    n.AssociatedFile = QStringLiteral("/home/user/list.txt");
    n.Created = QDateTime(QDate(2026, 3, 5), QTime(21, 5, 7));
    n.Modified = QDateTime(QDate(2026, 3, 6), QTime(8, 0, 0));
    n.Remarks = QStringLiteral("r");
    n.Keywords = QStringLiteral("shop,food");
    n.Meta = {{QStringLiteral("Shop"), QStringLiteral("Corner")},
              {QStringLiteral("Budget"), QStringLiteral("20")}};
    return n;
}

QString key(TBigIniFile& doc, const char* name) {
    return doc.ReadString(Id, QString::fromLatin1(name), QStringLiteral("<missing>"));
}

} // namespace

class TestNoteRecord : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // QFile::copy does not overwrite, so an earlier test's copy is removed first. The copy also
    // takes over the permissions of its source, which may be read-only, hence the owner's write
    // permission is set afterwards.
    QString copyOf(const char* name) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile::remove(path);
        QFile::copy(fixture(name), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

private slots:
    // The ISO stamps carry the offset of the zone they were written in: Paris, pinned.
    void initTestCase() {
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }
    void init() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void noteIds() {
        static const QRegularExpression form(
            QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
        QSet<QString> seen;
        for (int i = 0; i < 1000; ++i) {
            const QString id = NewNoteId();
            // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
            QCOMPARE(id.size(), 38);
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // The set drops duplicates, so a full 1000 means that no id came twice.
        QCOMPARE(seen.size(), 1000);
    }

    // Adding writes the keys in their fixed order, then appends to Content, then the meta
    // data; editing erases the section first, so a shorter body leaves no stale lines.
    void addThenEdit() {
        const QString path = copyOf("new_document.Jotwell");
        TBigIniFile doc(path);
        NoteRecord note = shopping();
        StoreNote(doc, note, TStoreMode::Add);
        // No UpdateFile is called here: StoreNote has saved the document itself, so nothing is
        // left to write.
        QVERIFY(!doc.Modified());
        QCOMPARE(readBytes(path), readBytes(fixture("added_note.Jotwell")));

        note.Title = QStringLiteral("Shopping list");
        // The body goes from five lines to two and the meta data from two variables to none, so
        // keys for both must vanish from the file.
        note.Note = note.Note.mid(0, 2);
        note.Meta.clear();
        StoreNote(doc, note, TStoreMode::Edit);
        QCOMPARE(readBytes(path), readBytes(fixture("edited_note.Jotwell")));
    }

    // A note added to a list as the program writes it is one more line; any other list is
    // written anew. Either way the file is what writing the whole list gives.
    void addToListsOfEveryLayout_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("oneMoreLine");
        // The new entry becomes "3=new" and the count goes up to 3, with no other line touched.
        QTest::newRow("as written") << QByteArray("Count=2\r\n1=a\r\n2=b\r\n") << true;
        QTest::newRow("empty") << QByteArray("Count=0\r\n") << true;
        // A foreign key does no harm before the count, but between the items, as two rows further
        // down, it forces the whole list to be written.
        QTest::newRow("other keys first") << QByteArray("X=1\r\nCount=1\r\n1=a\r\n") << true;
        QTest::newRow("no count") << QByteArray("1=a\r\n2=b\r\n") << false;
        QTest::newRow("a key among the items")
            << QByteArray("Count=2\r\n1=a\r\nX=1\r\n2=b\r\n") << false;
        QTest::newRow("a number twice") << QByteArray("Count=2\r\n2=z\r\n1=a\r\n2=b\r\n") << false;
        QTest::newRow("out of order") << QByteArray("Count=2\r\n2=b\r\n1=a\r\n") << false;
        QTest::newRow("count past the items") << QByteArray("Count=5\r\n1=a\r\n") << false;
        QTest::newRow("count short of the items")
            << QByteArray("Count=1\r\n1=a\r\n2=b\r\n") << false;
        // "01" has the value 1 but is not the key the program would write, so the list does not
        // count as being in its usual form.
        QTest::newRow("a leading zero") << QByteArray("Count=1\r\n01=a\r\n") << false;
    }
    void addToListsOfEveryLayout() {
        QFETCH(QByteArray, content);
        QFETCH(bool, oneMoreLine);
        // Another section follows the list, so the new line has to go into the middle of the file
        // and not at its end.
        const QByteArray bytes = "[Content]\r\n" + content + "\r\n[Options]\r\nA=1\r\n\r\n";
        const QString fast = m_dir.filePath(QStringLiteral("fast.Jotwell"));
        const QString whole = m_dir.filePath(QStringLiteral("whole.Jotwell"));
        for (const QString& path : {fast, whole}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        TBigIniFile appended(fast);
        // The return value tells whether the single line was added. When it is false the document
        // must be unchanged, so that the caller can write the whole list instead.
        QCOMPARE(appended.AppendToList(QStringLiteral("Content"), QStringLiteral("new")),
                 oneMoreLine);
        if (!oneMoreLine)
            QVERIFY(!appended.Modified());
        TBigIniFile rewritten(whole);
        QStringList items;
        rewritten.ReadList(QStringLiteral("Content"), items, QString());
        // The "<<" appends to the list and returns it, so WriteList already gets the new item as
        // the last one.
        rewritten.WriteList(QStringLiteral("Content"), items << QStringLiteral("new"));
        rewritten.UpdateFile();
        if (oneMoreLine) {
            appended.UpdateFile();
            QCOMPARE(readBytes(fast), readBytes(whole));
        }
    }

    // A save that fails leaves the file as it was (no note without its Content entry) and
    // keeps note and entry together in memory; the next save writes both.
    void failedSaveCommitsNothingAndKeepsTheNote() {
        const QString path = copyOf("new_document.Jotwell");
        const QByteArray before = readBytes(path);
        TBigIniFile doc(path);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the save can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Just the soft limit is lowered; the hard one stays, so the old value can be set again
        // without special rights. The room of 16 bytes beyond the old size is too little for the
        // added note.
        small.rlim_cur = rlim_t(before.size() + 16); // the disk fills in mid-save
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool threw = false;
        try {
            StoreNote(doc, shopping(), TStoreMode::Add);
        } catch (const EInOutError&) {
            threw = true;
        }
        // Limit and signal handler are put back before the first check, because a failing QVERIFY
        // returns at once and would leave later tests, and the test log, under the small limit.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(threw);
        QCOMPARE(readBytes(path), before);
        // The document still counts as changed, which the second save below relies on.
        QVERIFY(doc.Modified());
        QStringList content;
        doc.ReadList(QStringLiteral("Content"), content, QString());
        QCOMPARE(content, QStringList{Id});
        // The note is not stored a second time: a plain save must give the same file as an add
        // that worked at once, with one entry in the list.
        doc.UpdateFile();
        QCOMPARE(readBytes(path), readBytes(fixture("added_note.Jotwell")));
    }

    void readBack() {
        // Reads the fixture and not a file written by this test, so a fault shared by writer and
        // reader cannot hide itself.
        TBigIniFile doc(fixture("added_note.Jotwell"));
        const NoteRecord read = ReadNote(doc, Id, ViewerNoteDefaults());
        const NoteRecord stored = shopping();
        QCOMPARE(read.Title, stored.Title);
        QCOMPARE(read.Note, stored.Note);
        QCOMPARE(read.Subject, stored.Subject);
        QCOMPARE(read.Tags, stored.Tags);
        QCOMPARE(read.Fore, stored.Fore);
        QCOMPARE(read.Back, stored.Back);
        QCOMPARE(read.FontName, stored.FontName);
        QCOMPARE(read.AssociatedFile, stored.AssociatedFile);
        QCOMPARE(read.Created, stored.Created);
        QCOMPARE(read.Modified, stored.Modified);
        QCOMPARE(read.Keywords, stored.Keywords);
        QCOMPARE(read.Meta, stored.Meta);
    }

    // Each reader has its own defaults for missing keys; a colour or date that does not
    // read falls back the same way instead of failing.
    // A list long enough to be read in parts on several threads gives the rows one by one
    // reading gives, in list order: notes with every cell, with none, missing sections, a
    // note listed twice, and sections changed after the load (their lines no longer in place).
    void longListReadInParts() {
        const int count = 40000;
        QByteArray text = "[Content]\nCount=" + QByteArray::number(count) + "\n";
        // Entries 7, 1007, 2007 and so on name {N5} instead of their own number, so that one note
        // is listed 41 times, its own entry included.
        for (int i = 0; i < count; ++i)
            text += QByteArray::number(i + 1) + "={N" + QByteArray::number(i % 1000 == 7 ? 5 : i) +
                    "}\n";
        text += "\n";
        for (int i = 0; i < count; ++i) {
            // Leaves out the sections of notes 3, 100, 197 and so on, while the list still names
            // them.
            if (i % 97 == 3)
                continue; // listed, never written
            text +=
                "[{N" + QByteArray::number(i) + "}]\nTitle=Note " + QByteArray::number(i) + "\n";
            // Every third note gets all the cells, the others a title alone. The accented letter
            // is given as its two UTF-8 bytes.
            if (i % 3 == 0)
                text += "Subject=s" + QByteArray::number(i % 11) + "\nTags=a;b" +
                        QByteArray::number(i % 5) +
                        "\nFore=clRed\nFontName=Arial\n"
                        "Keywords=k\xc3\xa9y\nComment=c\nRemarks=r\nCategory=x\n"
                        "SubCategory=y\nBack=clBlue\n";
            text += "\n";
        }
        const QString path = m_dir.filePath(QStringLiteral("long.Jotwell"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        TBigIniFile doc(path);
        // Changes 80 notes after loading. The last, 39579, has no section in the file (39579 % 97
        // is 3), so for that one the write makes a new section.
        for (int i = 0; i < count; i += 501)
            doc.WriteString(QStringLiteral("{N%1}").arg(i), QStringLiteral("Title"),
                            QStringLiteral("changed %1").arg(i));
        const std::vector<TNoteRow> rows = ReadNoteRows(doc);
        QCOMPARE(rows.size(), size_t(count));
        // Row i has to belong to list entry i, so this repeats the rule used for building the
        // list, {N5} included.
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("{N%1}").arg(i % 1000 == 7 ? 5 : i);
            const TNoteRow one = ReadNoteRow(doc, id);
            const TNoteRow& row = rows[size_t(i)];
            QCOMPARE(row.CaptionBytes(), one.CaptionBytes());
            for (int c = 0; c < NoteCellCount; ++c)
                QCOMPARE(row.CellBytes(TNoteCell(c)), one.CellBytes(TNoteCell(c)));
        }
        // Fixed values besides the comparison, which would also pass if both readers were wrong in
        // the same way. Note 3 has no section and shows the defaults; 3003 is divisible by 3 and
        // has all cells.
        QCOMPARE(rows[501].Caption(), QStringLiteral("changed 501"));
        QCOMPARE(rows[3].Caption(), QString());
        QCOMPARE(rows[3].Cell(cellFore), QStringLiteral("clWhite"));
        QCOMPARE(rows[3003].Cell(cellKeywords), QStringLiteral("k\u00e9y"));
    }

    void readerDefaults() {
        TBigIniFile doc(QString{});
        const QString bare = QStringLiteral("{BARE}");
        const QString bad = QStringLiteral("{BAD}");
        doc.WriteString(bare, QStringLiteral("MetaCount"), QStringLiteral("3"));
        doc.WriteString(bare, QStringLiteral("VarContents1"), QStringLiteral("one"));
        // None of these can be read: no such colour name, a number with letters behind it, a 31st
        // month, a word for a time. "12abc" must not pass as 12.
        doc.WriteString(bad, QStringLiteral("Fore"), QStringLiteral("clMauve"));
        doc.WriteString(bad, QStringLiteral("Back"), QStringLiteral("12abc"));
        doc.WriteString(bad, QStringLiteral("CreatedDate"), QStringLiteral("31/31/31"));
        doc.WriteString(bad, QStringLiteral("CreatedTime"), QStringLiteral("noon"));
        // This number still fits an int, so it reads without error; what keeps the list short is
        // that no variables are present.
        doc.WriteString(bad, QStringLiteral("MetaCount"), QStringLiteral("2000000000"));
        // A fixed time, so that the title and the creation date made from it can be compared
        // exactly.
        const QDateTime now(QDate(2026, 12, 15), QTime(10, 11, 12));

        const NoteRecord viewer = ReadNote(doc, bare, ViewerNoteDefaults());
        QCOMPARE(viewer.Title, QString());
        QCOMPARE(viewer.Fore, clWhite);
        QCOMPARE(viewer.Back, clGray);
        QCOMPARE(viewer.FontName, QStringLiteral("Times New Roman"));
        QVERIFY(viewer.Note.isEmpty());
        // A count beyond the variables present reads up to the last one; gaps take defaults.
        QCOMPARE(viewer.Meta,
                 (QList<NoteMeta>{{QStringLiteral("Variable0"), QString()},
                                  {QStringLiteral("Variable1"), QStringLiteral("one")}}));

        const NoteRecord form = ReadNote(doc, bare, NoteFormNoteDefaults());
        QCOMPARE(form.Title, QStringLiteral("Untitled"));
        QCOMPARE(form.Fore, clBlack);
        QCOMPARE(form.Back, clWhite);

        const TNoteDefaults editing = EditorNoteDefaults(
            0x0000FF, 0x00FFFF, QStringLiteral("DejaVu Serif"), QStringLiteral("Doc subject"), now);
        const NoteRecord editor = ReadNote(doc, bare, editing);
        // The time in the title is written in the en_US form that init() sets.
        QCOMPARE(editor.Title, QStringLiteral("Note - 12/15/2026 10:11:12 AM"));
        QCOMPARE(editor.Subject, QStringLiteral("Doc subject"));
        QCOMPARE(editor.Fore, TColor(0x0000FF));
        QCOMPARE(editor.Back, TColor(0x00FFFF));
        QCOMPARE(editor.FontName, QStringLiteral("DejaVu Serif"));
        QCOMPARE(editor.URL, QStringLiteral("http://"));
        QCOMPARE(editor.Created, now);

        const NoteRecord damaged = ReadNote(doc, bad, editing);
        QCOMPARE(damaged.Fore, TColor(0x0000FF));
        QCOMPARE(damaged.Back, TColor(0x00FFFF));
        QCOMPARE(damaged.Created, now);
        QVERIFY(damaged.Meta.isEmpty()); // a count of 2000000000 and no variables
        // The same damaged section gives another colour here, since the fallback comes from the
        // defaults handed in.
        const NoteRecord damagedInForm = ReadNote(doc, bad, NoteFormNoteDefaults());
        QCOMPARE(damagedInForm.Fore, clBlack);
    }

    // A note written under fr_FR, read and stored again under another region's formats:
    // its creation stamp stays as stored, all three keys, whether or not this region can
    // read the regional texts. The reader's moment is the ISO key's, else the one moment
    // the texts name, else (ambiguous) the fallback.
    void stampsKeptAcrossRegions_data() { AddCrossRegionStampRows(); }
    void stampsKeptAcrossRegions() {
        QFETCH(QString, reader);
        QFETCH(QDateTime, created);
        QFETCH(bool, iso);
        QFETCH(bool, readable);
        const QString path = copyOf("new_document.Jotwell");
        TBigIniFile doc(path);
        QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
        NoteRecord note = shopping();
        note.Created = created;
        note.Modified = created.addDays(1);
        StoreNote(doc, note, TStoreMode::Add);
        if (!iso) { // as an older Jotwell wrote it
            doc.DeleteKey(Id, QStringLiteral("CreatedISO"));
            doc.DeleteKey(Id, QStringLiteral("ModifiedISO"));
            doc.UpdateFile();
        }
        const QStringList stored = {key(doc, "CreatedDate"),  key(doc, "CreatedTime"),
                                    key(doc, "CreatedISO"),   key(doc, "ModifiedDate"),
                                    key(doc, "ModifiedTime"), key(doc, "ModifiedISO")};
        QCOMPARE(stored[0], created.date().toString(QStringLiteral("dd/MM/yyyy")));

        QLocale::setDefault(QLocale(reader));
        const QDateTime now(QDate(2027, 6, 1), QTime(12, 0, 0));
        NoteRecord read = ReadNote(doc, Id, EditorNoteDefaults(0, 0, QString(), QString(), now));
        QCOMPARE(read.Created, iso || readable ? created : now);
        read.Title = QStringLiteral("Shopping, read elsewhere");
        StoreNote(doc, read, TStoreMode::Edit);
        QCOMPARE(key(doc, "Title"), read.Title);
        const QStringList after = {key(doc, "CreatedDate"),  key(doc, "CreatedTime"),
                                   key(doc, "CreatedISO"),   key(doc, "ModifiedDate"),
                                   key(doc, "ModifiedTime"), key(doc, "ModifiedISO")};
        QCOMPARE(after, stored);
    }

    // The ISO key is read before the regional texts; a stamp given a new moment is written
    // anew, all three keys in the current region's formats.
    void isoKeyFirstAndNewMomentsWrittenAnew() {
        TBigIniFile doc(QString{});
        doc.WriteString(Id, QStringLiteral("Title"), QStringLiteral("t"));
        doc.WriteString(Id, QStringLiteral("CreatedDate"), QStringLiteral("1/2/2020"));
        doc.WriteString(Id, QStringLiteral("CreatedTime"), QStringLiteral("1:00:00 AM"));
        doc.WriteString(Id, QStringLiteral("CreatedISO"),
                        QStringLiteral("2027-01-04T09:00:00+09:00"));
        NoteRecord note = ReadNote(doc, Id, ViewerNoteDefaults());
        QCOMPARE(note.Created, QDateTime(QDate(2027, 1, 4), QTime(0, 0), Qt::UTC));
        QCOMPARE(note.Created.timeSpec(), Qt::LocalTime);

        note.Created = QDateTime(QDate(2027, 2, 1), QTime(13, 14, 15));
        ApplyNote(doc, note, TStoreMode::Edit);
        QCOMPARE(key(doc, "CreatedDate"), QStringLiteral("2/1/2027"));
        QCOMPARE(key(doc, "CreatedTime"), QStringLiteral("1:14:15 PM"));
        QCOMPARE(key(doc, "CreatedISO"), QStringLiteral("2027-02-01T13:14:15+01:00"));
        // The modification stamp was missing: the reader's moment, written as new.
        QCOMPARE(key(doc, "ModifiedISO"), MomentToIsoText(note.Modified));
        QStringList keys;
        doc.ReadSection(Id, keys);
        QCOMPARE(keys.mid(keys.size() - 3),
                 (QStringList{"MetaCount", "CreatedISO", "ModifiedISO"}));
    }

    void upperAscii() {
        // Only a to z change. A full upper-casing would also turn "ß" into "SS" and make the text
        // longer.
        QCOMPARE(UpperAscii(QStringLiteral("work, straße é")), QStringLiteral("WORK, STRAßE é"));
    }
};

// A main without a GUI is enough here, so the tests run without a display.
QTEST_GUILESS_MAIN(TestNoteRecord)
#include "tst_noterecord.moc"
