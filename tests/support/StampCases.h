#pragma once

// The cases of a note created under fr_FR and read under another region's formats, shared by
// the tests of the stored record and of the editor: each reader, with and without the ISO
// keys, for a date that reads as day or month and one that reads only one way.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTest>

inline void AddCrossRegionStampRows() {
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<bool>("iso");
    QTest::addColumn<bool>("readable");                            // without the ISO key
    const QDateTime ambiguous(QDate(2027, 3, 5), QTime(21, 5, 7)); // 05/03/2027
    const QDateTime clear(QDate(2027, 3, 25), QTime(9, 0, 0));     // 25/03/2027
    for (const char* reader : {"ja_JP", "de_DE", "en_US"})
        for (const bool iso : {true, false}) {
            const QByteArray tag = QByteArray(reader) + (iso ? ", ISO" : ", regional only");
            QTest::newRow(tag + ", day or month")
                << QString::fromLatin1(reader) << ambiguous << iso << false;
            QTest::newRow(tag + ", a day past twelve")
                << QString::fromLatin1(reader) << clear << iso << true;
        }
}
