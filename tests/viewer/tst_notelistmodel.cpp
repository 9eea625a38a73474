// The note list's model keeps Qt's model contract through everything the viewer does to it:
// loading, sorting, moving, adding, deleting, reading the document again.

#include "dialogs/ModalResults.h"
#include "editing/uDLGEditor.h"
#include "support/AskAnswers.h"
#include "support/ModalDriver.h"
#include "support/ViewerSession.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

QByteArray documentOf(int n) {
    QByteArray bytes = "[Options]\r\nDoBackup=0\r\nDoNotifier=0\r\n\r\n[Content]\r\nCount=" +
                       QByteArray::number(n) + "\r\n";
    for (int i = 0; i < n; ++i)
        bytes += QByteArray::number(i + 1) + "={N" + QByteArray::number(i) + "}\r\n";
    bytes += "\r\n";
    for (int i = 0; i < n; ++i)
        bytes += "[{N" + QByteArray::number(i) + "}]\r\nTitle=note " +
                 QByteArray::number((i * 7) % n) + "\r\nTags=T" + QByteArray::number(i % 3) +
                 "\r\n\r\n";
    return bytes;
}

} // namespace

class TestNoteListModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    void keepsTheModelContract() {
        TViewerSession session;
        session.Begin(QStringLiteral("d.Jotwell"));
        session.Start(documentOf(12));
        TfrmViewer* viewer = session.Viewer();
        // Fatal: any breach of the contract ends the test where it happens.
        QAbstractItemModelTester tester(viewer->Notes,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        viewer->LoadDocument();
        QCOMPARE(viewer->Notes->rowCount(), 12);
        viewer->SortByColumn(0);
        viewer->SortByColumn(0); // and back the other way
        viewer->SelectRows({3, 4});
        viewer->actNoteMoveUp->trigger();
        viewer->SaveDocument();

        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->txtTitle->setText(QStringLiteral("added"));
            editor->memNote->setPlainText(QStringLiteral("body"));
            QTRY_VERIFY(editor->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
            ModalDriver::ClickButton(editor, QStringLiteral("OK"));
        });
        AnswerAsk(driver, mrYes); // the delete's "Are you sure?"
        driver.Forbid();
        session.Main->actNoteAddExecute();
        QTRY_COMPARE(viewer->Notes->rowCount(), 13);
        viewer->SelectRows({0, 5, 12});
        viewer->actNoteDeleteExecute();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(viewer->Notes->rowCount(), 10);

        WriteBytes(session.Doc, documentOf(5)); // another program's version
        QTRY_COMPARE(viewer->Notes->rowCount(), 5);
        viewer->ReloadDocument();
        QCOMPARE(viewer->Notes->rowCount(), 5);
    }
};

QTEST_MAIN(TestNoteListModel)
#include "tst_notelistmodel.moc"
