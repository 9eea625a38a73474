// The open and save dialogs come up over the window that asked, with their whole frame on
// that window's screen, also where the screen is smaller than a file dialog as Qt makes it:
// the test runs on a small offscreen screen (tests/data/platform/small-screen.json).

#include "platform/FileDialogs.h"
#include "platform/FileNameEdit.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum class TAsker { Open, Save, FileField };

QRect usableArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        // What is tested needs a screen the dialog would not fit on.
        QFileDialog natural;
        natural.setOption(QFileDialog::DontUseNativeDialog);
        const QSize size = natural.sizeHint();
        QVERIFY2(size.width() > usableArea().width() || size.height() > usableArea().height(),
                 qPrintable(QStringLiteral("a file dialog of %1x%2 fits on %3: run with "
                                           "QT_QPA_PLATFORM=offscreen:configfile=small-screen.json")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(text(usableArea()))));
    }

    void wholeFrameOnTheScreen_data() {
        QTest::addColumn<int>("asker");
        QTest::addColumn<QString>("corner");
        const QList<QPair<QByteArray, TAsker>> askers = {
            {"open", TAsker::Open}, {"save", TAsker::Save}, {"file field", TAsker::FileField}};
        for (const auto& [name, asker] : askers)
            for (const char* corner : {"bottom right", "top left", "hidden"})
                QTest::newRow(name + ", owner " + corner)
                    << int(asker) << QString::fromLatin1(corner);
    }
    // The owner at a corner of the screen (or never shown, as the main form): the dialog is
    // made small enough and moved in, and stays over the owner as far as the screen lets it.
    void wholeFrameOnTheScreen() {
        QFETCH(int, asker);
        QFETCH(QString, corner);
        const QRect area = usableArea();
        QWidget owner;
        auto* layout = new QVBoxLayout(&owner);
        auto* field = new TFileNameEdit(&owner);
        field->DialogTitle = QStringLiteral("Select Associated File");
        field->Filter = QStringLiteral("Any File (*)");
        layout->addWidget(field);
        const QSize ownerSize(220, 120);
        if (corner == QLatin1String("bottom right"))
            owner.setGeometry(QRect(
                area.bottomRight() - QPoint(ownerSize.width(), ownerSize.height()), ownerSize));
        else
            owner.setGeometry(QRect(area.topLeft() + QPoint(20, 30), ownerSize));
        if (corner == QLatin1String("hidden"))
            owner.setAttribute(Qt::WA_DontShowOnScreen);
        owner.show();
        if (corner != QLatin1String("hidden"))
            QVERIFY(QTest::qWaitForWindowExposed(&owner));

        ModalDriver driver;
        QRect frame;
        QRect inside;
        QString title;
        driver.Answer("QFileDialog", QString(), [&](QWidget* dialog) {
            frame = dialog->frameGeometry();
            inside = dialog->geometry();
            title = dialog->windowTitle();
            static_cast<QDialog*>(dialog)->reject();
        });
        QString chosen = QStringLiteral("<none>");
        switch (TAsker(asker)) {
        case TAsker::Open:
            chosen = AskOpenFileName(&owner, QStringLiteral("Load existing file..."),
                                     QStringLiteral("Text Files (*.txt)"));
            break;
        case TAsker::Save:
            chosen = AskSaveFileName(&owner, QStringLiteral("Save note as..."),
                                     QStringLiteral("Text Files (*.txt)"), QStringLiteral("txt"));
            break;
        case TAsker::FileField:
            field->BrowseButton->click();
            chosen = field->FileName();
            break;
        }
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(chosen.isEmpty());
        QCOMPARE(title, TAsker(asker) == TAsker::Open   ? QStringLiteral("Load existing file...")
                        : TAsker(asker) == TAsker::Save ? QStringLiteral("Save note as...")
                                                        : QStringLiteral("Select Associated File"));
        QVERIFY2(area.contains(frame),
                 qPrintable(QStringLiteral("frame %1 on %2").arg(text(frame), text(area))));
        // Over its owner: where the screen leaves room, their middles meet.
        if (corner != QLatin1String("hidden")) {
            const QPoint owned = owner.geometry().center();
            QVERIFY2(inside.left() <= owned.x() && owned.x() <= inside.right() &&
                         inside.top() <= owned.y() && owned.y() <= inside.bottom(),
                     qPrintable(QStringLiteral("dialog %1, owner %2")
                                    .arg(text(inside), text(owner.geometry()))));
        }
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
