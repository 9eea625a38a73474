#include "document/NoteRows.h"
#include "document/Search.h"

#include <QTemporaryFile>
#include <QTest>

namespace {

// Five notes: tags, subjects, bodies, keywords and variables for the cases below.
const QByteArray Document =
    "[Content]\r\nCount=5\r\n1={1}\r\n2={2}\r\n3={3}\r\n4={4}\r\n5={5}\r\n\r\n"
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
    "[{5}]\r\nTitle=zeta\r\nMetaCount=1\r\nVarName0=Size\r\nVarContents0=small red\r\n\r\n";

} // namespace

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void searches_data() {
        QTest::addColumn<QString>("search"); // field, meta, keyword, title
        QTest::addColumn<int>("type");       // field type or meta mode
        QTest::addColumn<bool>("option");    // field: case-sensitive; keyword: ignore case
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QList<int>>("rows");
        const auto row = [](const char* name, const char* search, int type, bool option,
                            const char* variable, const QString& term, QList<int> rows) {
            QTest::newRow(name) << QString::fromLatin1(search) << type << option
                                << QString::fromUtf8(variable) << term << rows;
        };
        row("tags ignoring case", "field", fsTags, false, "", "work", {0, 1});
        row("tags with case", "field", fsTags, true, "", "work", {1});
        row("title and subject joined by a blank", "field", fsTitleSubject, true, "", "a b", {0});
        row("title only", "field", fsTitle, false, "", "a b", {3});
        row("category", "field", fsCategory, true, "", "home", {3});
        row("category and sub-category", "field", fsCategorySubCategory, false, "", "HOME GARDEN",
            {0});
        row("body within a line", "field", fsNoteContents, true, "", "cdef", {2});
        row("body not across lines", "field", fsNoteContents, true, "", "cd", {2});
        row("body across lines only with CR LF", "field", fsNoteContents, true, "", "abc\r\nde",
            {0});
        row("blanks are part of the term", "field", fsTitle, false, "", " a", {});
        row("only a to z are raised", "field", fsTitle, false, "", "STRASSE", {});
        row("é is not raised", "field", fsTitle, false, "", QStringLiteral("\u00C9T"), {});
        row("unknown type searches titles", "field", 42, false, "", "zeta", {4});
        row("empty field term", "field", fsTitle, false, "", "", {});
        row("meta: any variable", "meta", msAnyVariable, false, "", "red", {0, 1, 2, 4});
        row("meta: any variable, case counts", "meta", msAnyVariable, false, "", "Red", {});
        row("meta: the named variable, case counts", "meta", msSuppliedVariable, false, "Colour",
            "red", {0});
        row("meta: the last named variable decides", "meta", msSuppliedVariable, false, "Colour",
            "blue", {2});
        row("meta: empty term", "meta", msAnyVariable, false, "", "", {});
        row("keyword by substring", "keyword", 0, false, "", "art", {0});
        row("keyword ignoring case", "keyword", 0, true, "", "art", {0, 1});
        row("empty keyword", "keyword", 0, true, "", "", {});
        row("title search ignores case", "title", 0, false, "", "A", {0, 1, 3, 4});
    }
    void searches() {
        QFETCH(QString, search);
        QFETCH(int, type);
        QFETCH(bool, option);
        QFETCH(QString, variable);
        QFETCH(QString, term);
        QFETCH(QList<int>, rows);
        TBigIniFile doc(QString{});
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(Document);
        file.flush();
        doc.LoadFromFile(file.fileName());
        const std::vector<TNoteRow> notes = ReadNoteRows(doc);
        QCOMPARE(notes.size(), size_t(5));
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
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
