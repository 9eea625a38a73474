#include "platform/WindowPlacement.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }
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
