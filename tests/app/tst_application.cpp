// The application object is the last net: whatever an event handler throws is reported in
// the standard error box, and the program goes on.

#include "app/JotwellApplication.h"
#include "storage/Errors.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QMessageBox>
#include <QTest>

#include <stdexcept>

namespace {

// An object whose next event throws what it is told to.
class TThrower : public QObject {
public:
    std::function<void()> Throw;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User && Throw)
            Throw();
        return QObject::event(e);
    }
};

} // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    void escapingExceptionsAreReported_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the program's own") << 0 << QStringLiteral("Cannot save \"x\": disk full");
        QTest::newRow("a standard one") << 1 << QStringLiteral("bad thing");
        QTest::newRow("anything else") << 2 << QStringLiteral("An unknown error occurred.");
    }
    void escapingExceptionsAreReported() {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        TThrower thrower;
        thrower.Throw = [kind] {
            if (kind == 0)
                throw EInOutError(QStringLiteral("Cannot save \"x\": disk full"));
            if (kind == 1)
                throw std::runtime_error("bad thing");
            throw 42;
        };
        ModalDriver driver;
        QString text;
        driver.Answer("QMessageBox", QStringLiteral("ErrorMessage"), [&text](QWidget* w) {
            text = static_cast<QMessageBox*>(w)->text();
            ModalDriver::ClickButton(w, QStringLiteral("OK"));
        });
        QEvent event(QEvent::User);
        QVERIFY(!QCoreApplication::sendEvent(&thrower, &event));
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(text, shown);
        // It goes on: the next event is handled as usual.
        thrower.Throw = nullptr;
        QEvent again(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &again);
    }
};

int main(int argc, char** argv) {
    JotwellApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
