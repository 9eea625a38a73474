#include "platform/ScreenPlace.h"
#include "platform/WindowPlacement.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        KeepWindowsOnScreen(*qApp);
        KeepModalDialogsInFront(*qApp);
    }

    // A dialog without a place of its own opens centred over the window it belongs to, not
    // in the corner where it was made; one that was given a place keeps it.
    void dialogsOpenOverTheirWindow() {
        QWidget owner;
        owner.setGeometry(300, 200, 600, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QDialog dialog(&owner);
        dialog.resize(200, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2((dialog.geometry().center() - owner.geometry().center()).manhattanLength() < 60,
                 qPrintable(QStringLiteral("%1,%2").arg(dialog.x()).arg(dialog.y())));
        QDialog placed(&owner);
        placed.setGeometry(40, 50, 200, 100);
        placed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&placed));
        QCOMPARE(placed.geometry().topLeft(), QPoint(40, 50));
    }

    // A dialog whose owner never shows (the hidden main window) opens over the window the
    // user works in, not in the corner where its owner sits.
    void dialogsOfTheHiddenOwner() {
        QWidget hidden;
        hidden.setAttribute(Qt::WA_DontShowOnScreen);
        hidden.show();
        QWidget working;
        working.setGeometry(500, 300, 400, 300);
        working.show();
        working.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&working));
        QDialog dialog(&hidden);
        dialog.resize(200, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2((dialog.geometry().center() - working.geometry().center()).manhattanLength() < 60,
                 qPrintable(QStringLiteral("%1,%2").arg(dialog.x()).arg(dialog.y())));
    }

    // A modal dialog comes above the program's windows that stay on top; with none of
    // those it is an ordinary window.
    void modalDialogsAboveWindowsOnTop() {
        QDialog plain;
        plain.setWindowModality(Qt::ApplicationModal);
        plain.show();
        QVERIFY(!StaysOnTop(&plain));
        plain.hide();
        QWidget form;
        form.resize(100, 100);
        SetStaysOnTop(&form, true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QDialog modeless;
        modeless.show();
        QVERIFY(!StaysOnTop(&modeless));
        QDialog question;
        question.setWindowModality(Qt::ApplicationModal);
        question.show();
        QVERIFY(StaysOnTop(&question));
    }
    void centresRestoresAndFocuses() {
        QWidget other;
        other.resize(100, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* edit = new QLineEdit(&form);
        layout->addWidget(edit);
        edit->setFocus();
        form.resize(301, 151);
        form.move(5, 7);
        form.showMinimized();
        ForceFormToFront(&form);

        QVERIFY(!form.isMinimized());
        QTRY_VERIFY(form.isActiveWindow());
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QSize outer = form.frameGeometry().size();
        QCOMPARE(form.frameGeometry().topLeft(), QPoint((screen.width() - outer.width()) / 2,
                                                        (screen.height() - outer.height()) / 2));
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
