/*
 * Checks the conversions between stored colour texts, TColor values and QColor, and the choice of
 * a text colour that can be read on a given background. The first two tests run once per row of
 * their _data slot, which Qt Test pairs with them by name. The last one hands in its own palette,
 * so its results do not depend on the desktop's theme.
 */
#include "platform/ColorConvert.h"

#include <QGuiApplication>
#include <QTest>

class TestColorConvert : public QObject {
    Q_OBJECT

private slots:
    void plainColours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("red") << "clRed" << QColor(255, 0, 0);
        QTest::newRow("navy") << "clNavy" << QColor(0, 0, 128);
        QTest::newRow("sky blue") << "clSkyBlue" << QColor(0xA6, 0xCA, 0xF0);
        // The text holds blue, green, red from left to right: in $00336699 the lowest byte 0x99 is
        // red, 0x66 green and 0x33 blue.
        QTest::newRow("bgr order") << "$00336699" << QColor(0x99, 0x66, 0x33);
        QTest::newRow("background") << "$00464646" << QColor(0x46, 0x46, 0x46);
    }
    void plainColours() {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const TColor stored = StringToColor(text);
        QCOMPARE(ToQColor(stored), expected);
        // The way back must give the very same text, so a new row needs the spelling ColorToString
        // chooses, a name where it uses one.
        QCOMPARE(ColorToString(FromQColor(expected)), text);
    }

    // Text in its own colour where it reads; the same (or a near) colour as its background
    // gives way to black or white, whichever stands out.
    void readableText_data() {
        QTest::addColumn<QColor>("fore");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("black on white")
            << QColor(Qt::black) << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("navy on yellow")
            << QColor(0, 0, 128) << QColor(Qt::yellow) << QColor(0, 0, 128);
        QTest::newRow("white on white")
            << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("yellow on yellow")
            << QColor(Qt::yellow) << QColor(255, 255, 0) << QColor(Qt::black);
        QTest::newRow("navy on navy")
            << QColor(0, 0, 128) << QColor(0, 0, 128) << QColor(Qt::white);
        // The two differ by 10 in each channel, so a plain test for equality would let this
        // unreadable pair through.
        QTest::newRow("near black") << QColor(10, 10, 10) << QColor(Qt::black) << QColor(Qt::white);
    }
    void readableText() {
        QFETCH(QColor, fore);
        QFETCH(QColor, back);
        QFETCH(QColor, shown);
        QCOMPARE(ReadableOn(fore, back), shown);
    }

    // Nine different channel values make a mixed-up role or channel show in the comparison.
    void systemColoursFollowThePalette() {
        QPalette palette;
        palette.setColor(QPalette::Base, QColor(1, 2, 3));
        palette.setColor(QPalette::Highlight, QColor(4, 5, 6));
        palette.setColor(QPalette::ButtonText, QColor(7, 8, 9));
        QCOMPARE(ToQColor(StringToColor(QStringLiteral("clWindow")), palette), QColor(1, 2, 3));
        QCOMPARE(ToQColor(StringToColor(QStringLiteral("clHighlight")), palette), QColor(4, 5, 6));
        QCOMPARE(ToQColor(StringToColor(QStringLiteral("clBtnText")), palette), QColor(7, 8, 9));
        QCOMPARE(ToQColor(StringToColor(QStringLiteral("clNone")), palette).alpha(), 0);
    }
};

QTEST_MAIN(TestColorConvert)
#include "tst_colorconvert.moc"
