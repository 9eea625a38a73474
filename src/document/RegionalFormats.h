#pragma once

// The one place that turns dates and times into the texts stored in documents and back.
// The patterns are the locale's short date and long time formats, with two changes so that
// every text written reads back to the same moment: a two-digit year becomes four digits
// ("M/d/yy" would read 26 back as 1926), and the time-zone part goes ("t" does not parse).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

QString RegionalShortDatePattern();
QString RegionalLongTimePattern();

QString DateToText(QDate date);
QString TimeToText(QTime time);
// An invalid QDate / QTime when the text does not parse.
QDate TextToDate(const QString& text);
QTime TextToTime(const QString& text);

// The date, a blank and the time, as status lines and notices show a moment.
QString MomentText(const QDateTime& moment);
// The same for now (CurrentDateTime).
QString NowText();

// "Note - ", the date, a blank and the time; the time is left out at exactly midnight.
QString NoteTitlePreset(const QDateTime& moment);

// The clock, read through one function so that tests can set it.
QDateTime CurrentDateTime();
void SetClockForTesting(QDateTime (*clock)());
