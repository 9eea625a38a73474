// Flattening HTML: the three passes, the readable form's line ends of block elements and
// decoded character references, the cases the format leaves open, and large input.

#include "document/HtmlText.h"

#include <QTest>

class TestHtmlText : public QObject {
    Q_OBJECT

private slots:
    // Each page flattened both ways: as the clip does by default (tags gone, nothing else
    // touched) and as readable text (block elements end a line, references decoded).
    void cases_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readable");
        QTest::newRow("plain text") << "no tags\r\n  at all  "
                                    << "no tags\r\n  at all  "
                                    << "no tags\r\n  at all  ";
        QTest::newRow("bold word") << "a <b>word</b> here"
                                   << "a word here"
                                   << "a word here";
        QTest::newRow("stray > before a tag") << "1 > 0 <i>x</i>"
                                              << "1 > 0 x"
                                              << "1 > 0 x";
        QTest::newRow("style, lower case") << "a<style type=x>p { color: red }</style>b"
                                           << "ab"
                                           << "ab";
        QTest::newRow("script") << "a<SCRIPT>if (a < b) x();</ScRiPt>b"
                                << "ab"
                                << "ab";
        QTest::newRow("longer tag name") << "a<stylesheet>x</style>b"
                                         << "ab"
                                         << "ab";
        QTest::newRow("references") << "&lt;tag&gt; &amp; &#60;"
                                    << "&lt;tag&gt; &amp; &#60;"
                                    << "<tag> & <";
        QTest::newRow("a reference for <") << "<p>1 &lt; 2</p>"
                                           << "1 &lt; 2"
                                           << "1 < 2\n";
        QTest::newRow("paragraphs") << "<p>one</p><p>two</p>"
                                    << "onetwo"
                                    << "one\ntwo\n";
        QTest::newRow("list items, upper case") << "<UL><LI>First item</LI><li>Second item</ul>"
                                                << "First itemSecond item"
                                                << "First item\nSecond item\n";
        QTest::newRow("headings, rows, breaks")
            << "<h1 id=t>Title</h1>text<br/>more<table><tr><td>a<td>b</tr><tr><td>c</table>"
            << "Titletextmoreabc"
            << "Title\ntext\nmore\nab\nc\n";
        QTest::newRow("inline tags join") << "a<span>b</span><b>c</b><pre-x>d<hr>e"
                                          << "abcde"
                                          << "abcd\ne";
        QTest::newRow("blanks stay") << "<div>  a  </div>\n\n<br>b"
                                     << "  a  \n\nb"
                                     << "  a  \n\n\nb";
        QTest::newRow("< without >") << "a <b>c</b> d < e f"
                                     << "a c d < e f"
                                     << "a c d < e f";
        QTest::newRow("unclosed style") << "keep<style>gone forever"
                                        << "keep"
                                        << "keep";
        QTest::newRow("unclosed script") << "keep<script>gone <b>too</b>"
                                         << "keep"
                                         << "keep";
        QTest::newRow("joined by a removal") << "a<sty<style>x</style>le>hidden</style>b"
                                             << "ab"
                                             << "ab";
        QTest::newRow("script inside a style") << "<style><script></style>x</script>y"
                                               << "xy"
                                               << "xy";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("only a tag") << "<html>"
                                    << ""
                                    << "";
        QTest::newRow("non-ASCII") << "<p>caf\u00e9 \u2603 &eacute;</p>"
                                   << "caf\u00e9 \u2603 &eacute;"
                                   << "caf\u00e9 \u2603 \u00e9\n";
    }
    void cases() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QString, readable);
        QCOMPARE(HTMLToText(html), text);
        QCOMPARE(HTMLToReadableText(html), readable);
    }

    void references_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("none") << "a & b; c"
                              << "a & b; c";
        QTest::newRow("named") << "&lt;tag&gt; &amp; &quot;x&quot; &apos;y&apos; caf&eacute;"
                               << "<tag> & \"x\" 'y' caf\u00e9";
        QTest::newRow("all of HTML 4") << "&nbsp;&copy;&euro;&hellip;&Omega;&thetasym;&diams;"
                                       << "\u00a0\u00a9\u20ac\u2026\u03a9\u03d1\u2666";
        // A numeric reference is decoded even without its ";": "&#233" followed by a blank gives
        // the letter and keeps the blank. The "x" and the hex digits may be in either case.
        QTest::newRow("decimal and hex") << "&#60;&#x3E;&#X263a;&#233 &#x1F600;"
                                         << "<>\u263a\u00e9 \U0001F600";
        // Zero, a lone surrogate, the number just past U+10FFFF and one too long for an integer
        // each give one U+FFFD.
        QTest::newRow("not a character") << "&#0;&#xD800;&#x110000;&#99999999999999999999;"
                                         << "\ufffd\ufffd\ufffd\ufffd";
        // Named references need both the ";" and the exact letter case; "&#;" and "&#x;" have no
        // digits to read.
        QTest::newRow("unknown or unended stay") << "&bogus; &amp &AMP; &#; &#x; &"
                                                 << "&bogus; &amp &AMP; &#; &#x; &";
        QTest::newRow("decoded once") << "&amp;lt;"
                                      << "&lt;";
    }
    void references() {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(DecodeCharacterReferences(text), decoded);
    }

    // Ten megabytes of tags, unclosed blocks and stray brackets: done in one pass each
    // (quadratic passes would not end within the test's time limit).
    void largeInput() {
        QString chunk =
            QStringLiteral("<p class=\"x\">word &amp; <b>bold</b></p>\r\n< > <style>s</style>");
        QString html;
        html.reserve(10 << 20);
        while (html.size() < (10 << 20))
            html += chunk;
        const QString text = HTMLToText(html);
        QCOMPARE(text.count(QStringLiteral("word &amp; bold")),
                 html.count(QStringLiteral("<p class")));
        QCOMPARE(HTMLToReadableText(html).count(QStringLiteral("word & bold\n")),
                 html.count(QStringLiteral("<p class")));
        QVERIFY(!text.contains(QLatin1Char('>')) || text.contains(QStringLiteral("< >")));

        QString opens(5 << 20, QLatin1Char('<')); // no ">" anywhere: all kept
        QCOMPARE(HTMLToText(opens).size(), opens.size());
        QString styles;
        for (int i = 0; i < 200000; ++i)
            styles += QStringLiteral("<style>");
        QCOMPARE(HTMLToText(QStringLiteral("x") + styles), QStringLiteral("x"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TestHtmlText)
#include "tst_htmltext.moc"
