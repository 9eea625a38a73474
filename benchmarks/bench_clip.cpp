// Flattening a clipped web page: HTMLToText on a page of MIB MiB (default 10) of typical
// markup (paragraphs, links, a style and a script block every few kilobytes), against the
// floor of one scan that drops every tag (what the last of its three passes does alone).
//   bench_clip [MIB]
// It ends with a "ratio flatten X" line: the time over the floor.

#include "BenchSupport.h"

#include "document/HtmlText.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qsizetype mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10;
    const QString chunk =
        QStringLiteral("<div class=\"post\"><p>Some <b>bold</b> words, a <a "
                       "href=\"https://example.org/x?a=1&amp;b=2\">"
                       "link</a> &amp; more text.</p>\r\n<style>.post { margin: 0 }</style>"
                       "<script>if (a < b && c > d) { go(); }</script><br/>\r\n</div>\r\n");
    QString page;
    page.reserve(mib << 20);
    while (page.size() < (mib << 20))
        page += chunk;
    QString text;
    const double flatten = BestOf(3, [&] { text = HTMLToText(page); });
    // The floor: one scan for every bracket, and one copy of the text between them.
    QString copy;
    const double floor = BestOf(3, [&] {
        copy.clear();
        copy.reserve(page.size());
        for (qsizetype i = 0; i < page.size();) {
            const qsizetype open = page.indexOf(QLatin1Char('<'), i);
            const qsizetype close = open < 0 ? -1 : page.indexOf(QLatin1Char('>'), open);
            if (close < 0) {
                copy.append(QStringView(page).sliced(i));
                break;
            }
            copy.append(QStringView(page).sliced(i, open - i));
            i = close + 1;
        }
    });
    std::printf("page: %lld characters -> %lld characters of text\n", qint64(page.size()),
                qint64(text.size()));
    PrintFigure("one tag-dropping scan (floor)", floor);
    PrintFigure("HTMLToText", flatten);
    PrintRatio("flatten", flatten / floor);
    return 0;
}
