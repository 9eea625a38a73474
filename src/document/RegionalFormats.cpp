/*
 * Turns dates and times into text and back by taking the locale's own patterns and adjusting them
 * first. Formatting and parsing fetch the same adjusted pattern, so a text reads back only while
 * the locale stays the same. The pattern is built again from QLocale() at each call, so a new
 * default locale takes effect at once.
 */
#include "document/RegionalFormats.h"

#include <QLocale>

namespace {

// Rewrites the unquoted letters of a date/time pattern; quoted literals stay as they are.
template <typename F> QString rewritePattern(const QString& pattern, F&& rewriteRun) {
    QString out;
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
            // A quote without a partner makes the rest of the pattern literal. A doubled quote
            // inside a literal is copied as the end of one literal and the start of the next,
            // which leaves the pattern unchanged.
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(pattern).sliced(i, stop - i);
            i = stop;
            continue;
        }
        // A run of one letter is handed over whole because its length carries meaning: "M/d/yy"
        // ends with the call ('y', 2), which the date pattern turns into "yyyy".
        qsizetype j = i;
        while (j < n && pattern[j] == c)
            ++j;
        out += rewriteRun(c, j - i);
        i = j;
    }
    return out;
}

QDateTime (*g_clock)() = nullptr;

} // namespace

QString RegionalShortDatePattern() {
    return rewritePattern(QLocale().dateFormat(QLocale::ShortFormat), [](QChar c, qsizetype n) {
        if (c == QLatin1Char('y') && n < 4)
            return QStringLiteral("yyyy");
        return QString(n, c);
    });
}

QString RegionalLongTimePattern() {
    const QString pattern =
        rewritePattern(QLocale().timeFormat(QLocale::LongFormat), [](QChar c, qsizetype n) {
            return c == QLatin1Char('t') ? QString() : QString(n, c);
        });
    // Dropping the "t" of "h:mm:ss AP t" leaves a blank at the end, which goes here.
    return pattern.simplified();
}

QString DateToText(QDate date) {
    return QLocale().toString(date, RegionalShortDatePattern());
}

QString TimeToText(QTime time) {
    return QLocale().toString(time, RegionalLongTimePattern());
}

QDate TextToDate(const QString& text) {
    return QLocale().toDate(text.trimmed(), RegionalShortDatePattern());
}

QTime TextToTime(const QString& text) {
    return QLocale().toTime(text.trimmed(), RegionalLongTimePattern());
}

QString NoteTitlePreset(const QDateTime& moment) {
    QString title = QStringLiteral("Note - ") + DateToText(moment.date());
    if (moment.time() != QTime(0, 0))
        title += QLatin1Char(' ') + TimeToText(moment.time());
    return title;
}

QDateTime CurrentDateTime() {
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

// Passing nullptr brings the system clock back.
void SetClockForTesting(QDateTime (*clock)()) {
    g_clock = clock;
}

QString MomentText(const QDateTime& moment) {
    return DateToText(moment.date()) + QLatin1Char(' ') + TimeToText(moment.time());
}

QString NowText() {
    return MomentText(CurrentDateTime());
}
