#include "document/RegionalFormats.h"

#include <QLocale>
#include <QTest>

#include <ctime>

namespace {

// The local time zone, as a POSIX rule (no zone files needed).
void setZone(const char* rule) {
    qputenv("TZ", rule);
    tzset();
}

} // namespace

class TestRegional : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setZone("CET-1CEST,M3.5.0,M10.5.0/3"); }
    void cleanup() {
        QLocale::setDefault(QLocale::c());
        setZone("CET-1CEST,M3.5.0,M10.5.0/3");
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("locale");
        for (const char* name : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void roundTrip() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        // With two-digit years 1926 and 2026 would give the same text, and the dates below could
        // not come back.
        QVERIFY2(RegionalShortDatePattern().contains(QLatin1String("yyyy")),
                 qPrintable(RegionalShortDatePattern()));
        // In a Qt time pattern "t" stands for the time zone, which must not end up in the text.
        QVERIFY2(!RegionalLongTimePattern().contains(QLatin1Char('t')),
                 qPrintable(RegionalLongTimePattern()));
        for (const QDate date :
             {QDate(2026, 3, 5), QDate(1999, 12, 31), QDate(2031, 1, 1), QDate(1926, 7, 14)}) {
            const QString text = DateToText(date);
            QCOMPARE(TextToDate(text), date);
        }
        for (const QTime time : {QTime(21, 5, 7), QTime(0, 0, 0), QTime(12, 0, 0), QTime(9, 59, 59),
                                 QTime(23, 59, 59)}) {
            const QString text = TimeToText(time);
            QCOMPARE(TextToTime(text), time);
        }
        const QDateTime moment(QDate(2026, 12, 15), QTime(21, 5, 7));
        const QString title = NoteTitlePreset(moment);
        QCOMPARE(title, QStringLiteral("Note - ") + DateToText(moment.date()) + QLatin1Char(' ') +
                            TimeToText(moment.time()));
    }

    void texts() {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QCOMPARE(DateToText(QDate(2026, 3, 5)), QStringLiteral("3/5/2026"));
        QCOMPARE(TimeToText(QTime(21, 5, 7)), QStringLiteral("9:05:07 PM"));
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QCOMPARE(DateToText(QDate(2026, 3, 5)), QStringLiteral("05.03.2026"));
        QCOMPARE(TimeToText(QTime(0, 0, 0)), QStringLiteral("00:00:00"));
        QCOMPARE(TextToDate(QStringLiteral("5.3.26")), QDate()); // two-digit years are refused
        QCOMPARE(TextToDate(QStringLiteral("not a date")), QDate());
        // Hour 25 is out of range and gives a null time, not one wrapped to 01:00.
        QCOMPARE(TextToTime(QStringLiteral("25:00:00")), QTime());
    }

    void titlePresetLeavesOutMidnight() {
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        // A time of exactly 00:00:00 is taken as no time given; one second later it is written
        // out.
        QCOMPARE(NoteTitlePreset(QDateTime(QDate(2026, 1, 2), QTime(0, 0))),
                 QStringLiteral("Note - 02/01/2026"));
        QCOMPARE(NoteTitlePreset(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 1))),
                 QStringLiteral("Note - 02/01/2026 00:00:01"));
    }

    // A document written with day-month dates and read with month-day patterns misreads
    // or rejects them: the texts carry no format of their own.
    void otherRegionMisreads() {
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        const QString written = DateToText(QDate(2026, 3, 25));
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // Written as 25/03/2026; read month first, 25 is no month, so the result is a null date.
        QCOMPARE(TextToDate(written), QDate());
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        const QString ambiguous = DateToText(QDate(2026, 3, 5));
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // 05/03/2026 is valid either way, so 5 March silently comes back as 3 May.
        QCOMPARE(TextToDate(ambiguous), QDate(2026, 5, 3));
    }

    // A stamp's two texts, read where the current locale may not be the writer's: the
    // current locale first, else only a pair that every known locale reads as one moment.
    void stampTexts_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDateTime>("moment"); // invalid: not read

        const QDateTime none;
        QTest::newRow("the current locale first")
            << "en_GB"
            << "03/04/2027"
            << "10:00:00" << QDateTime(QDate(2027, 4, 3), QTime(10, 0));
        QTest::newRow("day or month elsewhere: not guessed") << "ja_JP"
                                                             << "03/04/2027"
                                                             << "10:00:00" << none;
        QTest::newRow("day or month under C: not guessed") << "C"
                                                           << "03/04/2027"
                                                           << "10:00:00" << none;
        QTest::newRow("the current locale reads the date only") << "en_US"
                                                                << "03/04/2027"
                                                                << "10:00:00" << none;
        QTest::newRow("the time's pattern tells the date's")
            << "ja_JP"
            << "03/04/2027"
            << "21.05.07" << QDateTime(QDate(2027, 4, 3), QTime(21, 5, 7));
        QTest::newRow("a day past twelve reads one way")
            << "ja_JP"
            << "25/03/2027"
            << "21:05:07" << QDateTime(QDate(2027, 3, 25), QTime(21, 5, 7));
        QTest::newRow("de_DE under C") << "C"
                                       << "03.01.2027"
                                       << "10:00:00" << QDateTime(QDate(2027, 1, 3), QTime(10, 0));
        QTest::newRow("ja_JP under en_US")
            << "en_US"
            << "2027/01/04"
            << "9時00分00秒" << QDateTime(QDate(2027, 1, 4), QTime(9, 0));
        QTest::newRow("en_US under de_DE, a day past twelve")
            << "de_DE"
            << "3/25/2027"
            << "9:05:07 PM" << QDateTime(QDate(2027, 3, 25), QTime(21, 5, 7));
        QTest::newRow("en_US under de_DE, day or month: not guessed") << "de_DE"
                                                                      << "3/5/2027"
                                                                      << "9:05:07 PM" << none;
        QTest::newRow("no time: the date alone at midnight")
            << "ja_JP"
            << "25/03/2027"
            << "" << QDateTime(QDate(2027, 3, 25), QTime(0, 0));
        QTest::newRow("no date") << "ja_JP"
                                 << ""
                                 << "10:00:00" << none;
        QTest::newRow("a damaged time") << "de_DE"
                                        << "03.01.2027"
                                        << "99:99" << none;
        QTest::newRow("no stamp at all") << "fr_FR"
                                         << "31/31/31"
                                         << "noon" << none;
    }
    void stampTexts() {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QDateTime, moment);
        QLocale::setDefault(QLocale(locale));
        const QDateTime read = StampTextsToMoment(date, time);
        QCOMPARE(read.isValid(), moment.isValid());
        if (moment.isValid())
            QCOMPARE(read, moment);
        // Asked again (the answer is kept), the same.
        QCOMPARE(StampTextsToMoment(date, time), read);
    }

    // Whatever the locale, the ISO text names the moment with its offset from UTC.
    void isoTexts_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QString>("text");
        QTest::newRow("winter in Paris")
            << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << QDateTime(QDate(2027, 1, 4), QTime(9, 0))
            << "2027-01-04T09:00:00+01:00";
        QTest::newRow("summer in Paris")
            << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3")
            << QDateTime(QDate(2027, 7, 4), QTime(23, 59, 59)) << "2027-07-04T23:59:59+02:00";
        QTest::newRow("Tokyo") << QByteArray("JST-9") << QDateTime(QDate(2027, 1, 4), QTime(9, 0))
                               << "2027-01-04T09:00:00+09:00";
        QTest::newRow("New York") << QByteArray("EST5EDT,M3.2.0,M11.1.0")
                                  << QDateTime(QDate(2027, 1, 4), QTime(9, 0))
                                  << "2027-01-04T09:00:00-05:00";
        QTest::newRow("UTC: an offset, not Z")
            << QByteArray("UTC0") << QDateTime(QDate(2027, 1, 4), QTime(9, 0))
            << "2027-01-04T09:00:00+00:00";
        QTest::newRow("half hours")
            << QByteArray("IST-5:30") << QDateTime(QDate(2027, 1, 4), QTime(9, 0))
            << "2027-01-04T09:00:00+05:30";
    }
    void isoTexts() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, local);
        QFETCH(QString, text);
        setZone(zone.constData());
        const QDateTime moment(local.date(), local.time()); // local time in this zone
        for (const char* name : {"C", "ja_JP", "ar_EG"}) {
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
            QCOMPARE(MomentToIsoText(moment), text);
            QCOMPARE(MomentToIsoText(moment.addMSecs(999)), text); // whole seconds
        }
        const QDateTime read = IsoTextToMoment(text);
        QCOMPARE(read, moment);
        QCOMPARE(read.timeSpec(), Qt::LocalTime);
        // Read in another zone: the same moment, the other zone's wall clock.
        const QDateTime utc = moment.toUTC();
        setZone("JST-9");
        QCOMPARE(IsoTextToMoment(text).toUTC(), utc);
        QCOMPARE(IsoTextToMoment(text).timeSpec(), Qt::LocalTime);
    }

    void isoTextsThatNameNoMoment() {
        QCOMPARE(MomentToIsoText(QDateTime()), QString());
        for (const char* text : {"", "junk", "2027-13-04T09:00:00+01:00", "04.01.2027 09:00"})
            QVERIFY2(!IsoTextToMoment(QString::fromLatin1(text)).isValid(), text);
        QCOMPARE(IsoTextToMoment(QStringLiteral(" 2027-01-04T08:00:00Z ")),
                 QDateTime(QDate(2027, 1, 4), QTime(8, 0), Qt::UTC));
    }
};

QTEST_GUILESS_MAIN(TestRegional)
#include "tst_regional.moc"
