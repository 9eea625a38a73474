/*
 * Opens the warning, the question and the text input through the functions the program calls, and
 * checks what each shows and what it returns for each way of closing it. These calls block until
 * the dialog is closed, so a test first hands a ModalDriver a function that acts on the dialog
 * from inside its loop, then makes the call, and last asks Finish() whether all went as planned.
 * The handlers copy what they see into local variables, which are compared once the dialog is
 * gone.
 */
#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uDLGInputTXT.h"
#include "dialogs/uWarning.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

// Each test keeps its state in local variables, so the tests do not depend on their order; only
// the application name is shared.
class TestMessageDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        QApplication::setApplicationName(QStringLiteral("Jotwell"));
    }

    void warningShowsTitleAndLines() {
        ModalDriver driver;
        QString caption, heading;
        int blocks = 0;
        // These start as false, so a handler that did not run cannot pass for a good result. The
        // comparisons are made after the call because a failing QCOMPARE only leaves the function
        // it stands in, which inside the handler would leave the dialog open.
        bool onTop = false, closeFocused = false, fixedHeight = false;
        driver.Answer("TfrmDLGWarning", QStringLiteral("frmDLGWarning"), [&](QWidget* w) {
            auto* form = static_cast<TfrmDLGWarning*>(w);
            caption = form->windowTitle();
            heading = form->stTitle->text();
            // Each line break starts a new text block, so the message of three lines below must
            // give 3. A result of 1 would mean that the breaks were lost.
            blocks = form->memMSG->document()->blockCount();
            onTop = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // Close has to hold the focus from the start, so that the keyboard alone can dismiss
            // the warning.
            closeFocused =
                form->focusWidget() == form->ButtonPanel1->button(QDialogButtonBox::Close);
            fixedHeight = form->height() == 170;
            ModalDriver::ClickButton(form, QStringLiteral("Close"));
        });
        ShowWarning(QStringLiteral("Jotwell"), QStringLiteral("First line!\nSecond line\nThird"));
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(caption, QStringLiteral("Jotwell"));
        QCOMPARE(heading, QStringLiteral("Jotwell"));
        QCOMPARE(blocks, 3);
        QVERIFY(onTop);
        QVERIFY(closeFocused);
        QVERIFY(fixedHeight);
    }

    void warningClosesOnPictureTitleAndEscape_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("picture") << 0;
        QTest::newRow("title") << 1;
        QTest::newRow("escape") << 2;
        QTest::newRow("close box") << 3;
    }
    void warningClosesOnPictureTitleAndEscape() {
        QFETCH(int, way);
        ModalDriver driver;
        // The expected heading is empty, so the variable starts with another text; otherwise a
        // handler that did not run would look like success.
        QString heading = QStringLiteral("unset");
        driver.Answer("TfrmDLGWarning", QString(), [&](QWidget* w) {
            auto* form = static_cast<TfrmDLGWarning*>(w);
            heading = form->stTitle->text();
            if (way == 0)
                QTest::mouseClick(form->imgWarning, Qt::LeftButton);
            else if (way == 1)
                QTest::mouseClick(form->stTitle, Qt::LeftButton);
            else if (way == 2)
                QTest::keyClick(form, Qt::Key_Escape);
            else
                ModalDriver::CloseBox(form);
        });
        // The call returning at all is the real test here, since it does so only when the chosen
        // way has closed the dialog.
        ShowWarning(QString(), QStringLiteral("message"));
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(heading, QString()); // an empty title leaves the heading empty
    }

    // The bring-to-front timer fires once, about a second after the dialog was made.
    void warningTimerFiresOnce() {
        TfrmDLGWarning form;
        // The dialog is not shown yet, so the timer must have been started while it was being
        // made.
        QVERIFY(form.tmrBringToFront->isActive());
        QCOMPARE(form.tmrBringToFront->interval(), 1000);
        form.show();
        // A timer that repeats would stay active, so seeing it inactive shows that it fired once
        // and stopped. The limit is three times the interval, to leave room on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!form.tmrBringToFront->isActive(), 3000);
        // This one is not shown at all, and its timer has to run out all the same. Unlike the
        // warning, the question must not stay on top of other windows, even after its timer has
        // fired.
        TfrmAsk ask;
        QVERIFY(ask.tmrBringtoFront->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!ask.tmrBringtoFront->isActive(), 3000);
        QVERIFY(!ask.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void askYesNo_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("expected");
        QTest::newRow("Enter is Yes") << 0 << mrYes;
        // Escape and the close box give different results, No and Cancel, so a caller can tell a
        // refusal from a dialog that was merely closed.
        QTest::newRow("Escape is No") << 1 << mrNo;
        QTest::newRow("close box is Cancel") << 2 << mrCancel;
        QTest::newRow("Yes button") << 3 << mrYes;
        QTest::newRow("No button") << 4 << mrNo;
    }
    void askYesNo() {
        QFETCH(int, way);
        QFETCH(int, expected);
        ModalDriver driver;
        QString question;
        QSize size;
        driver.Answer("TfrmAsk", QStringLiteral("frmAsk"), [&](QWidget* w) {
            auto* form = static_cast<TfrmAsk*>(w);
            question = form->Memo1->toPlainText();
            size = form->size();
            switch (way) {
            case 0:
                // The key goes to whatever has the focus and not to a chosen button, so this also
                // checks that Enter reaches Yes from the starting position.
                QTest::keyClick(form->focusWidget(), Qt::Key_Return);
                break;
            case 1:
                QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
                break;
            case 2:
                ModalDriver::CloseBox(form);
                break;
            case 3:
                ModalDriver::Click(form, "BitBtn1");
                break;
            default:
                ModalDriver::Click(form, "BitBtn2");
                break;
            }
        });
        // The argument is evaluated first, so the dialog opens, is answered by the handler and
        // closes inside this line before the result is compared.
        QCOMPARE(AskYesNo(QStringLiteral("Delete it?")), expected);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(question, QStringLiteral("Delete it?"));
        QCOMPARE(size, QSize(457, 122));
    }

    void inputText_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("way"); // 0 OK button, 1 Enter, 2 Cancel, 3 Escape, 4 close box
        QTest::addColumn<QString>("expectedCaption");
        QTest::addColumn<QString>("expectedLabel");
        QTest::addColumn<QString>("expected");
        // The label is the prompt with one blank before it and two after: "Enter Tag" becomes "
        // Enter Tag  ". The typed text, by contrast, must come back with its blanks untouched.
        QTest::newRow("OK keeps blanks") << "Rename"
                                         << "Enter Tag"
                                         << "  two words  " << 0 << "Rename"
                                         << " Enter Tag  "
                                         << "  two words  ";
        // An empty caption and an empty prompt are replaced by the built-in texts.
        QTest::newRow("Enter is OK") << ""
                                     << ""
                                     << "x" << 1 << "Jotwell"
                                     << " Enter Text:   "
                                     << "x";
        // This row and the next two expect an empty result: neither the typed text nor the default
        // may come back when the input is abandoned.
        QTest::newRow("Cancel") << "c"
                                << "p"
                                << "typed" << 2 << "c"
                                << " p  "
                                << "";
        QTest::newRow("Escape") << "c"
                                << "p"
                                << "typed" << 3 << "c"
                                << " p  "
                                << "";
        QTest::newRow("close box") << "c"
                                   << "p"
                                   << "typed" << 4 << "c"
                                   << " p  "
                                   << "";
    }
    void inputText() {
        QFETCH(QString, caption);
        QFETCH(QString, prompt);
        QFETCH(QString, typed);
        QFETCH(int, way);
        QFETCH(QString, expectedCaption);
        QFETCH(QString, expectedLabel);
        QFETCH(QString, expected);
        ModalDriver driver;
        QString seenCaption, seenLabel, seenDefault;
        bool editFocused = false;
        driver.Answer("TfrmDLGInput", QStringLiteral("frmDLGInput"), [&](QWidget* w) {
            auto* form = static_cast<TfrmDLGInput*>(w);
            seenCaption = form->windowTitle();
            seenLabel = form->StaticText1->text();
            // Read before the field is cleared, as this is the only moment when the default is
            // still in it.
            seenDefault = form->txtInput->text();
            editFocused = form->focusWidget() == form->txtInput;
            // Cleared first, so that the result holds just the typed text and not the default
            // joined to it.
            form->txtInput->clear();
            ModalDriver::Type(form, "txtInput", typed);
            switch (way) {
            case 0:
                ModalDriver::ClickButton(form, QStringLiteral("OK"));
                break;
            case 1:
                QTest::keyClick(form->txtInput, Qt::Key_Return);
                break;
            case 2:
                ModalDriver::ClickButton(form, QStringLiteral("Cancel"));
                break;
            case 3:
                QTest::keyClick(form->txtInput, Qt::Key_Escape);
                break;
            default:
                ModalDriver::CloseBox(form);
                break;
            }
        });
        // The default differs from each typed text, so a function that returned it unchanged would
        // be noticed.
        QCOMPARE(InputText(caption, prompt, QStringLiteral("default")), expected);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(seenCaption, expectedCaption);
        QCOMPARE(seenLabel, expectedLabel);
        QCOMPARE(seenDefault, QStringLiteral("default"));
        QVERIFY(editFocused);
    }

    // The helper itself: a dialog other than the expected one is a clear failure, and the
    // dialog that did come is closed so the test goes on.
    void driverReportsTheWrongDialog() {
        ModalDriver driver;
        // The expected dialog never comes, and the handler is empty, so it could not close
        // anything. That the call below returns shows that the driver itself closed the warning.
        driver.Answer(
            "TfrmAsk", QStringLiteral("frmAsk"), [](QWidget*) {}, 300);
        ShowWarning(QStringLiteral("Jotwell"), QStringLiteral("unexpected"));
        // Here the failure is the wanted result. The message has to name both the class and the
        // object name of the dialog that came, so that a failing test can be understood from its
        // output.
        QVERIFY(!driver.Finish());
        QVERIFY2(driver.Failure().contains(QLatin1String("TfrmDLGWarning \"frmDLGWarning\"")),
                 qPrintable(driver.Failure()));
    }
};

QTEST_MAIN(TestMessageDialogs)
#include "tst_messagedialogs.moc"
