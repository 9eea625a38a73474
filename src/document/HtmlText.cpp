#include "document/HtmlText.h"

#include <algorithm>
#include <iterator>

namespace {

char16_t upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// Whether text ends with word (word in capitals; ASCII letters of text compared raised).
bool endsWith(const QString& text, QStringView word) {
    if (text.size() < word.size())
        return false;
    const char16_t* tail =
        reinterpret_cast<const char16_t*>(text.constData()) + text.size() - word.size();
    for (qsizetype i = 0; i < word.size(); ++i)
        if (upper(tail[i]) != word[i].unicode())
            return false;
    return true;
}

// Removes every block from open to close. The text kept so far never holds open, so a
// block is found the moment its opening is complete, also across text a removal joined.
QString removeBlocks(const QString& text, QStringView open, QStringView close) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        out.append(text[i++]);
        if (upper(text[i - 1].unicode()) != open.back() || !endsWith(out, open))
            continue;
        out.chop(open.size());
        const qsizetype end = text.indexOf(close, i, Qt::CaseInsensitive);
        if (end < 0)
            break; // an unclosed block takes the rest of the text with it
        i = end + close.size();
    }
    return out;
}

// Whether the tag text[open] == '<' ... text[close] == '>' opens or closes an element
// that starts a block of its own on a page.
bool isBlockTag(const QString& text, qsizetype open, qsizetype close) {
    static constexpr QStringView Blocks[] = {
        u"ADDRESS", u"ARTICLE", u"ASIDE",    u"BLOCKQUOTE", u"BR",     u"DD",     u"DIV",
        u"DL",      u"DT",      u"FIELDSET", u"FIGCAPTION", u"FIGURE", u"FOOTER", u"FORM",
        u"H1",      u"H2",      u"H3",       u"H4",         u"H5",     u"H6",     u"HEADER",
        u"HR",      u"LI",      u"MAIN",     u"NAV",        u"OL",     u"P",      u"PRE",
        u"SECTION", u"TABLE",   u"TR",       u"UL"};
    qsizetype start = open + 1;
    if (start < close && text[start] == QLatin1Char('/'))
        ++start;
    qsizetype end = start;
    char16_t name[12] = {};
    while (end < close && end - start < 11) {
        const char16_t c = upper(text[end].unicode());
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            break;
        name[end - start] = c;
        ++end;
    }
    // The name ends at the tag's end, a blank or a slash: <pre-x> is not <pre>.
    if (end == start || (end < close && !QStringView(u" \t\r\n\f/").contains(text[end])))
        return false;
    const QStringView tag(name, end - start);
    // Blocks is in order: a few comparisons for each tag of a large page.
    return std::binary_search(std::begin(Blocks), std::end(Blocks), tag,
                              [](QStringView a, QStringView b) { return a < b; });
}

QString removeTags(const QString& text, bool blockLines) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), i);
        if (open < 0) {
            out.append(QStringView(text).sliced(i));
            break;
        }
        const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0) { // a "<" that no ">" follows keeps the rest
            out.append(QStringView(text).sliced(i));
            break;
        }
        out.append(QStringView(text).sliced(i, open - i));
        if (blockLines && !out.isEmpty() && !out.endsWith(QLatin1Char('\n')) &&
            isBlockTag(text, open, close))
            out.append(QLatin1Char('\n'));
        i = close + 1;
    }
    return out;
}

// Each pass's input goes as soon as its output is there: no more than two copies live.
QString flatten(const QString& html, bool blockLines) {
    QString text = removeBlocks(html, u"<STYLE", u"</STYLE>");
    text = removeBlocks(text, u"<SCRIPT", u"</SCRIPT>");
    return removeTags(text, blockLines);
}

} // namespace

QString HTMLToText(const QString& html) {
    return flatten(html, false);
}

QString HTMLToReadableText(const QString& html) {
    return DecodeCharacterReferences(flatten(html, true));
}
