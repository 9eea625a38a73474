// Flattening a clipped web page: HTMLToText on a page of MIB MiB (default 10) of typical
// markup (paragraphs, links, a style and a script block every few kilobytes), against the
// floor of one scan that drops every tag (what the last of its three passes does alone).
//   bench_clip [MIB]
// It ends with a "ratio flatten X" line: the time over the floor. Then a whole clip of a
// page of short lines of the same size, as AutoClip takes it into the editor: the page's
// bytes to the body's lines ("clip lines", with its peak memory over the page's size: "ratio
// clip memory"), then the editor's preset, show and read-back.

#include "BenchSupport.h"

#include "document/HtmlText.h"
#include "editing/WebClip.h"
#include "editing/uDLGEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QTemporaryDir home;
    UseScratchSession(home);
    QApplication app(argc, argv);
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

    // A page of short lines, the hard case for anything that keeps a line by itself.
    QByteArray shortLines;
    shortLines.reserve(mib << 20);
    for (int i = 0; shortLines.size() < (mib << 20); ++i)
        shortLines += "<p>line " + QByteArray::number(i % 1000) + "</p>\n";
    page.clear();
    page.squeeze();
    text.clear();
    text.squeeze();
    copy.clear();
    copy.squeeze();
    ResetPeakResident();
    const long before = ResidentBytes();
    QElapsedTimer clock;
    clock.start();
    const QStringList lines = ClipLines(shortLines, "text/html");
    const double clip = double(clock.nsecsElapsed()) / 1e6;
    const long clipPeak = PeakResidentSinceReset() - before;
    clock.restart();
    {
        TfrmDLGEditor editor;
        editor.PresetBody(lines);
        editor.show();
        QCoreApplication::processEvents();
        const QStringList back = editor.BodyLines();
        if (back.size() != lines.size())
            std::printf("the editor gave back %lld lines of %lld\n", qint64(back.size()),
                        qint64(lines.size()));
    }
    const double fill = double(clock.nsecsElapsed()) / 1e6;
    const long peak = PeakResidentSinceReset() - before;
    std::printf("short lines: %lld bytes -> %lld lines\n", qint64(shortLines.size()),
                qint64(lines.size()));
    PrintFigure("clip lines", clip);
    PrintFigure("editor preset, show, read", fill);
    std::printf("peak memory above the start: clip %.1f MiB, with the editor %.1f MiB\n",
                double(clipPeak) / (1 << 20), double(peak) / (1 << 20));
    PrintRatio("clip memory", double(clipPeak) / double(shortLines.size()));
    return 0;
}
