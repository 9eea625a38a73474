/*
 * Checks that dates and times turned into text by the regional patterns read back as the same
 * values, and that note titles are built from those texts. The patterns follow the default
 * QLocale, which is state shared by the whole process, so each test sets it before converting
 * anything. Fixed texts for a few locales pin the exact output, and the last test shows what
 * happens when writing and reading use different locales.
 */
#include "document/RegionalFormats.h"

#include <QLocale>
#include <QTest>

class TestRegional : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and data row, so a locale set by one does not leak into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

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
};

QTEST_GUILESS_MAIN(TestRegional)
#include "tst_regional.moc"
