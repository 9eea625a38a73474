#include "document/RegionalFormats.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QSet>

#include <optional>
#include <utility>
#include <vector>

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

QString shortDatePatternOf(const QLocale& locale) {
    return rewritePattern(locale.dateFormat(QLocale::ShortFormat), [](QChar c, qsizetype n) {
        if (c == QLatin1Char('y') && n < 4)
            return QStringLiteral("yyyy");
        return QString(n, c);
    });
}

QString longTimePatternOf(const QLocale& locale) {
    const QString pattern =
        rewritePattern(locale.timeFormat(QLocale::LongFormat), [](QChar c, qsizetype n) {
            return c == QLatin1Char('t') ? QString() : QString(n, c);
        });
    return pattern.simplified();
}

// A pattern with a locale whose words and digits it reads.
struct TStampPattern {
    QLocale Locale;
    QString Pattern;
};

// The stamp patterns of every locale Qt knows, each distinct pattern once with the words it
// reads (a pattern with month names or AM/PM reads other texts in other languages), and
// which date pattern each locale writes with which time pattern.
struct TKnownPatterns {
    std::vector<TStampPattern> Dates;
    std::vector<TStampPattern> Times;
    std::vector<std::pair<qsizetype, qsizetype>> Pairs;
};

QString wordsKey(const QLocale& locale, const QString& pattern, bool date) {
    QString key = pattern + QChar(0) + locale.zeroDigit();
    if (date && pattern.contains(QLatin1String("MMM")))
        for (int month = 1; month <= 12; ++month)
            key += QChar(0) + locale.monthName(month, QLocale::LongFormat) + QChar(0) +
                   locale.monthName(month, QLocale::ShortFormat);
    if (date && pattern.contains(QLatin1String("ddd")))
        for (int day = 1; day <= 7; ++day)
            key += QChar(0) + locale.dayName(day, QLocale::LongFormat) + QChar(0) +
                   locale.dayName(day, QLocale::ShortFormat);
    if (!date && pattern.contains(QLatin1Char('a'), Qt::CaseInsensitive))
        key += QChar(0) + locale.amText() + QChar(0) + locale.pmText();
    return key;
}

const TKnownPatterns& knownPatterns() {
    static const TKnownPatterns known = [] {
        TKnownPatterns k;
        QHash<QString, qsizetype> dates, times;
        QSet<std::pair<qsizetype, qsizetype>> pairs;
        const auto indexOf = [](QHash<QString, qsizetype>& seen, std::vector<TStampPattern>& list,
                                const QLocale& locale, const QString& pattern, bool date) {
            const QString key = wordsKey(locale, pattern, date);
            const auto found = seen.constFind(key);
            if (found != seen.constEnd())
                return *found;
            list.push_back({locale, pattern});
            return seen.insert(key, qsizetype(list.size()) - 1).value();
        };
        const QList<QLocale> locales = QLocale::matchingLocales(
            QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale& locale : locales) {
            const std::pair<qsizetype, qsizetype> pair{
                indexOf(dates, k.Dates, locale, shortDatePatternOf(locale), true),
                indexOf(times, k.Times, locale, longTimePatternOf(locale), false)};
            if (!pairs.contains(pair)) {
                pairs.insert(pair);
                k.Pairs.push_back(pair);
            }
        }
        return k;
    }();
    return known;
}

// The one moment the texts read as in the known locales' patterns; invalid for none or more.
QDateTime uniqueMoment(const QString& dateText, const QString& timeText) {
    const TKnownPatterns& known = knownPatterns();
    std::vector<QDate> dates;
    dates.reserve(known.Dates.size());
    for (const TStampPattern& p : known.Dates)
        dates.push_back(p.Locale.toDate(dateText, p.Pattern));
    std::vector<std::optional<QTime>> times(known.Times.size());
    QDateTime found;
    for (const auto& [d, t] : known.Pairs) {
        if (!dates[size_t(d)].isValid())
            continue;
        std::optional<QTime>& time = times[size_t(t)];
        if (!time) {
            const TStampPattern& p = known.Times[size_t(t)];
            time = timeText.isEmpty() ? QTime(0, 0) : p.Locale.toTime(timeText, p.Pattern);
        }
        if (!time->isValid())
            continue;
        const QDateTime moment(dates[size_t(d)], *time);
        if (!found.isValid())
            found = moment;
        else if (moment != found)
            return QDateTime();
    }
    return found;
}

} // namespace

QString RegionalShortDatePattern() {
    return shortDatePatternOf(QLocale());
}

QString RegionalLongTimePattern() {
    return longTimePatternOf(QLocale());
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

QDateTime StampTextsToMoment(const QString& dateText, const QString& timeText) {
    const QString date = dateText.trimmed();
    const QString time = timeText.trimmed();
    if (date.isEmpty())
        return QDateTime();
    const QDate day = TextToDate(date);
    const QTime clock = time.isEmpty() ? QTime(0, 0) : TextToTime(time);
    if (day.isValid() && clock.isValid())
        return QDateTime(day, clock);
    // Reading every locale's patterns takes a moment: a note read again (a note form's
    // refresh, the editor) is looked up. The answer does not depend on the current locale.
    static QMutex lock;
    static QHash<QString, QDateTime> read;
    const QString key = date + QChar(0) + time;
    {
        const QMutexLocker locker(&lock);
        const auto found = read.constFind(key);
        if (found != read.constEnd())
            return *found;
    }
    const QDateTime moment = uniqueMoment(date, time);
    const QMutexLocker locker(&lock);
    if (read.size() >= 4096)
        read.clear();
    read.insert(key, moment);
    return moment;
}

QString MomentToIsoText(const QDateTime& moment) {
    if (!moment.isValid())
        return QString();
    const QDateTime local = moment.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return local.date().toString(Qt::ISODate) + QLatin1Char('T') +
           local.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QDateTime IsoTextToMoment(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDateTime();
    const QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODate);
    return moment.isValid() ? moment.toLocalTime() : QDateTime();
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
