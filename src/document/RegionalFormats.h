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

// A stored date text and time text (the two keys of one stamp) read as one moment, in local
// time. The current locale's patterns come first; texts they do not read are accepted only
// where they read as exactly one moment in the patterns of every locale Qt knows, each
// locale's date pattern taken with its own time pattern: a machine writes both with one
// locale, and the pair tells more than either text ("03/04/2027" is two dates, but with
// "9:05:07 PM" only one). An empty time text reads as midnight. Invalid when the texts read
// as no moment or as more than one: such a stamp is never guessed.
QDateTime StampTextsToMoment(const QString& date, const QString& time);

// The stamp that reads the same everywhere: ISO 8601 in local time with its UTC offset,
// whole seconds ("2027-01-04T09:00:00+01:00"). Empty for an invalid moment.
QString MomentToIsoText(const QDateTime& moment);
// The moment an ISO 8601 date and time names, in local time; invalid when the text is none.
QDateTime IsoTextToMoment(const QString& text);

// The date, a blank and the time, as status lines and notices show a moment.
QString MomentText(const QDateTime& moment);
// The same for now (CurrentDateTime).
QString NowText();

// "Note - ", the date, a blank and the time; the time is left out at exactly midnight.
QString NoteTitlePreset(const QDateTime& moment);

// The clock, read through one function so that tests can set it.
QDateTime CurrentDateTime();
void SetClockForTesting(QDateTime (*clock)());
