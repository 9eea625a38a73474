#include "document/NoteRows.h"
#include "document/Search.h"

#include "document/NoteRecord.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Five notes: tags, subjects, bodies, keywords and variables for the cases below.
const QByteArray Document =
    "[Content]\r\nCount=8\r\n1={1}\r\n2={2}\r\n3={3}\r\n4={4}\r\n5={5}\r\n6={6}\r\n7={7}\r\n"
    "8={8}\r\n\r\n"
    "[{1}]\r\nTitle=a\r\nSubject=b and more\r\nCategory=Home\r\nSubCategory=Garden\r\n"
    "Tags=Work\r\nNoteCount=2\r\nNoteLine0=abc\r\nNoteLine1=def\r\nKeywords=party,fun\r\n"
    "MetaCount=2\r\nVarName0=Colour\r\nVarContents0=red\r\nVarName1=Size\r\nVarContents1="
    "big\r\n\r\n"
    "[{2}]\r\nTitle=Straße\r\nSubject=x\r\nTags=homework\r\nKeywords=ART\r\n"
    "MetaCount=1\r\nVarName0=colour\r\nVarContents0=red\r\n\r\n"
    "[{3}]\r\nTitle=\xc3\xa9t\xc3\xa9\r\nTags=play\r\nNoteCount=1\r\nNoteLine0=x cdef\r\n"
    "MetaCount=2\r\nVarName0=Colour\r\nVarContents0=red\r\nVarName1=Colour\r\nVarContents1="
    "blue\r\n\r\n"
    "[{4}]\r\nTitle=A B\r\nCategory=home\r\n\r\n"
    "[{5}]\r\nTitle=zeta\r\nMetaCount=1\r\nVarName0=Size\r\nVarContents0=small red\r\n\r\n"
    // Lines no reader sees: past the count, a second line of one name, no count at all.
    "[{6}]\r\nTitle=six\r\nNoteCount=1\r\nNoteLine0=x\r\nNoteLine1=hidden\r\n"
    "Keywords=k\r\nKeywords=secret\r\nMetaCount=0\r\nVarContents0=unseen\r\n\r\n"
    "[{7}]\r\nTitle=seven\r\nNoteLine0=orphan\r\nnoteline00=zero\r\n\r\n"
    // A count that does not read counts every line there is.
    "[{8}]\r\nTitle=eight\r\nNoteCount=many\r\nNoteLine0=x\r\nnoteLINE1=found\r\n"
    "MetaCount=-1\r\nVarContents3=seen\r\n\r\n";

} // namespace

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    // Rows are counted from 0 while the ids start at 1, so a result of 0 means note {1} and 7
    // means note {8}.
    void searches_data() {
        QTest::addColumn<QString>("search"); // field, meta, keyword, title
        QTest::addColumn<int>("type");       // field type or meta mode
        QTest::addColumn<bool>("option");    // field: case-sensitive; keyword: ignore case
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QList<int>>("rows");
        // One signature serves all four searches; type and option change their meaning with the
        // search, and the title search ignores both as well as the variable.
        const auto row = [](const char* name, const char* search, int type, bool option,
                            const char* variable, const QString& term, QList<int> rows) {
            QTest::newRow(name) << QString::fromLatin1(search) << type << option
                                << QString::fromUtf8(variable) << term << rows;
        };
        // Matches inside words: "Work" in the first note and "homework" in the second. With case,
        // as in the next row, only "homework" holds the term.
        row("tags ignoring case", "field", fsTags, false, "", "work", {0, 1});
        row("tags with case", "field", fsTags, true, "", "work", {1});
        // Title "a" and subject "b and more" are searched as "a b and more". The fourth note's
        // title "A B" fails because case counts here.
        row("title and subject joined by a blank", "field", fsTitleSubject, true, "", "a b", {0});
        row("title only", "field", fsTitle, false, "", "a b", {3});
        row("category", "field", fsCategory, true, "", "home", {3});
        row("category and sub-category", "field", fsCategorySubCategory, false, "", "HOME GARDEN",
            {0});
        // Only "x cdef" holds the term on one line. The first note has "abc" and "def", and
        // joining them without a break would wrongly add row 0 for "cd" in the next case.
        row("body within a line", "field", fsNoteContents, true, "", "cdef", {2});
        row("body not across lines", "field", fsNoteContents, true, "", "cd", {2});
        row("body across lines only with CR LF", "field", fsNoteContents, true, "", "abc\r\nde",
            {0});
        // No title has a blank before an "a"; trimming the term would turn this into a match for
        // several titles.
        row("blanks are part of the term", "field", fsTitle, false, "", " a", {});
        row("only a to z are raised", "field", fsTitle, false, "", "STRASSE", {});
        row("é is not raised", "field", fsTitle, false, "", QStringLiteral("\u00C9T"), {});
        // A field type outside the known ones falls back to the title instead of returning
        // nothing.
        row("unknown type searches titles", "field", 42, false, "", "zeta", {4});
        row("empty field term", "field", fsTitle, false, "", "", {});
        // The fifth note counts through "small red" although its variable is named Size.
        row("meta: any variable", "meta", msAnyVariable, false, "", "red", {0, 1, 2, 4});
        row("meta: any variable, case counts", "meta", msAnyVariable, false, "", "Red", {});
        // The second note's variable is named "colour", so it is out. The third has Colour twice,
        // red and then blue, and only the last value counts, which leaves row 0.
        row("meta: the named variable, case counts", "meta", msSuppliedVariable, false, "Colour",
            "red", {0});
        row("meta: the last named variable decides", "meta", msSuppliedVariable, false, "Colour",
            "blue", {2});
        row("meta: empty term", "meta", msAnyVariable, false, "", "", {});
        // "party" holds "art"; the second note's "ART" joins only when case is ignored.
        row("keyword by substring", "keyword", 0, false, "", "art", {0});
        row("keyword ignoring case", "keyword", 0, true, "", "art", {0, 1});
        row("empty keyword", "keyword", 0, true, "", "", {});
        row("title search ignores case", "title", 0, false, "", "A", {0, 1, 3, 4});
        // NoteCount=1 ends the body after NoteLine0, so "hidden" in NoteLine1 is not part of the
        // note.
        row("body: a line past the count", "field", fsNoteContents, true, "", "hidden", {});
        row("body: lines without a count", "field", fsNoteContents, true, "", "orphan", {});
        // NoteCount=many cannot be read as a number, so all body lines count, and the key
        // noteLINE1 is recognised whatever its capitals.
        row("body: a count that does not read", "field", fsNoteContents, false, "", "FOUND", {7});
        row("body: a name is not a value", "field", fsNoteContents, false, "", "NoteLine", {});
        // The line ends after "cdef"; a search over raw bytes must not run on past that end.
        row("body: a term longer than a line", "field", fsNoteContents, true, "", "cdefg", {});
        // Keywords appears twice in the sixth note, and the first line, "k", is the value.
        row("keyword: the first line of a name", "keyword", 0, true, "", "secret", {});
        row("meta: none past the count", "meta", msAnyVariable, false, "", "unseen", {});
        row("meta: a negative count counts every line", "meta", msAnyVariable, false, "", "seen",
            {7});
    }
    void searches() {
        QFETCH(QString, search);
        QFETCH(int, type);
        QFETCH(bool, option);
        QFETCH(QString, variable);
        QFETCH(QString, term);
        QFETCH(QList<int>, rows);
        // Starts without a file name and gets its content from LoadFromFile below.
        TBigIniFile doc(QString{});
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(Document);
        // The document opens the file by name, so the buffered bytes have to be on disk first.
        file.flush();
        doc.LoadFromFile(file.fileName());
        const std::vector<TNoteRow> notes = ReadNoteRows(doc);
        QCOMPARE(notes.size(), size_t(8));
        QList<int> found;
        if (search == QLatin1String("field"))
            found = FieldSearch(notes, doc, type, term, option);
        else if (search == QLatin1String("meta"))
            found = MetaSearch(notes, doc, term, type, variable);
        else if (search == QLatin1String("keyword"))
            found = KeywordSearch(notes, doc, term, option);
        else
            found = TitleSearch(notes, term);
        QCOMPARE(found, rows);
    }

    // The searches read the document's bytes; they must select what reading every note's
    // text one by one selects, on notes as loaded and on notes changed since, whatever
    // their bytes and counts.
    void bytesSelectAsTheTextDoes() {
        QRandomGenerator random(20261216);
        const QList<QByteArray> words = {
            "red",  "Red", "review", "REVIEW",  "a",   "\xc3\xa9t\xc3\xa9",
            "\xff", "x=y", "Line1",  "re view", "rev", "ÉTÉ"};
        const auto phrase = [&] {
            QByteArray text;
            for (int i = int(random.bounded(4)); i >= 0; --i)
                text += words[random.bounded(int(words.size()))] + ' ';
            return text.trimmed();
        };
        QByteArray bytes = "[Content]\r\nCount=60\r\n";
        for (int i = 1; i <= 60; ++i)
            bytes += QByteArray::number(i) + "={" + QByteArray::number(i % 50) + "}\r\n";
        bytes += "\r\n";
        for (int n = 0; n < 50; ++n) {
            bytes += "[{" + QByteArray::number(n) + "}]\r\nTitle=" + phrase() + "\r\n";
            const int lines = int(random.bounded(5));
            const QList<QByteArray> counts = {QByteArray::number(lines), "x", "-2", "1", ""};
            if (n % 7 != 0)
                bytes += "NoteCount=" + counts[random.bounded(int(counts.size()))] + "\r\n";
            for (int l = 0; l < lines; ++l)
                bytes += (random.bounded(5) == 0 ? "noteline" : "NoteLine") +
                         QByteArray::number(l) + "=" + phrase() + "\r\n";
            if (random.bounded(3) == 0)
                bytes += "NoteLine0=" + phrase() + "\r\n"; // a second line of one name
            bytes += "Keywords=" + phrase() + "\r\nKeywords=" + phrase() + "\r\n";
            bytes += "MetaCount=" + counts[random.bounded(int(counts.size()))] + "\r\n";
            for (int v = 0; v < 3; ++v)
                bytes += "VarName" + QByteArray::number(v) + "=" + (v == 1 ? "Colour" : "Size") +
                         "\r\nVarContents" + QByteArray::number(v) + "=" + phrase() + "\r\n";
            bytes += "\r\n";
        }
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(bytes);
        file.flush();
        TBigIniFile doc(file.fileName());
        // Rows read at the load, and kept while notes change: a section erased, and one erased
        // and written anew elsewhere, are told by name.
        const std::vector<TNoteRow> atLoad = ReadNoteRows(doc);
        doc.EraseSection(QStringLiteral("{12}"));
        doc.WriteString(QStringLiteral("{12}"), QStringLiteral("Keywords"), IniText(phrase()));
        // Changed since the load: their lines live apart from the loaded block.
        for (int n = 0; n < 50; n += 6) {
            const QString id = QStringLiteral("{%1}").arg(n);
            const QStringList body = {IniText(phrase()), IniText(phrase())};
            WriteMultiLine(&doc, id, QStringLiteral("Note"), &body);
            doc.WriteString(id, QStringLiteral("Keywords"), IniText(phrase()));
            doc.WriteString(id, QStringLiteral("VarContents1"), IniText(phrase()));
        }
        doc.EraseSection(QStringLiteral("{5}"));
        // A long list is searched in parts: the same rows again and again.
        std::vector<TNoteRow> many;
        for (int k = 0; k < 700; ++k)
            many.insert(many.end(), atLoad.begin(), atLoad.end());
        for (const std::vector<TNoteRow>& rows : {atLoad, ReadNoteRows(doc), many})
            checkSearches(rows, doc, words);
    }

private:
    // Recomputes each result the slow way, one ReadString or ReadMultiLine per note, and compares
    // the row lists including their order.
    void checkSearches(const std::vector<TNoteRow>& rows, TBigIniFile& doc,
                       const QList<QByteArray>& words) {
        // Titles are compared with what the rows hold, not with the document, where an erased note
        // has no title any more.
        QHash<QString, QString> captionOf;
        for (const TNoteRow& row : rows)
            captionOf.insert(row.Cell(cellId), row.Caption());

        const auto textHolds = [](QString text, QString term, bool ignoreCase) {
            return ignoreCase ? UpperAscii(text).contains(UpperAscii(term)) : text.contains(term);
        };
        // Runs a condition on the id of every row and returns the indexes that pass, in row order,
        // which is the form the searches return.
        const auto expected = [&](auto&& holds) {
            QList<int> selected;
            for (size_t i = 0; i < rows.size(); ++i)
                if (holds(rows[i].Cell(cellId)))
                    selected << int(i);
            return selected;
        };
        const QStringList prefixes{QStringLiteral("VarName"), QStringLiteral("VarContents")};
        for (const QByteArray& word : words) {
            const QString term = IniText(word);
            for (const bool ignoreCase : {false, true}) {
                const QByteArray name = word + (ignoreCase ? " (case ignored)" : "");
                // The flag of FieldSearch means case-sensitive and that of KeywordSearch means
                // ignore case, hence the negation here and not below.
                QCOMPARE(FieldSearch(rows, doc, fsNoteContents, term, !ignoreCase),
                         expected([&](const QString& id) {
                             QStringList lines;
                             ReadMultiLine(&doc, id, QStringLiteral("Note"), &lines);
                             return std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
                                 return textHolds(l, term, ignoreCase);
                             });
                         }));
                QCOMPARE(KeywordSearch(rows, doc, term, ignoreCase),
                         expected([&](const QString& id) {
                             return textHolds(doc.ReadString(id, QStringLiteral("Keywords"), {}),
                                              term, ignoreCase);
                         }));
                // The title is searched in the rows, as they were read.
                QCOMPARE(FieldSearch(rows, doc, fsTitle, term, !ignoreCase),
                         expected([&](const QString& id) {
                             return textHolds(captionOf.value(id), term, ignoreCase);
                         }));
                Q_UNUSED(name);
            }
            const auto variables = [&](const QString& id, const QString& only) {
                bool hit = false;
                const qint64 count = doc.ItemCount(id, QStringLiteral("MetaCount"), prefixes, 0);
                for (qint64 j = 0; j < count; ++j) {
                    const QString index = QString::number(j);
                    // The name has to match exactly, capitals included.
                    if (!only.isEmpty() &&
                        doc.ReadString(id, QStringLiteral("VarName") + index, {}) != only)
                        continue;
                    const bool holds = doc.ReadString(id, QStringLiteral("VarContents") + index, {})
                                           .contains(term);
                    // Without a name one hit is enough. With a name each later match overwrites
                    // the result: Colour=red followed by Colour=blue ends as false for "red".
                    hit = only.isEmpty() ? hit || holds : holds;
                }
                return hit;
            };
            QCOMPARE(MetaSearch(rows, doc, term, msAnyVariable, QString()),
                     expected([&](const QString& id) { return variables(id, QString()); }));
            QCOMPARE(MetaSearch(rows, doc, term, msSuppliedVariable, QStringLiteral("Colour")),
                     expected([&](const QString& id) {
                         return variables(id, QStringLiteral("Colour"));
                     }));
        }
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
