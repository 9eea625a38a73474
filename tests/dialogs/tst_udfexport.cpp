// The update-definition export through the viewer's command and its dialogs: opening from the
// document's settings and the selection, OK and Cancel, the export and import, the add
// dialog and the list's commands, and the file fields.

#include "dialogs/uDLFAddToUDF.h"
#include "dialogs/uDLGUDFExport.h"
#include "dialogs/uWarning.h"
#include "document/RegionalFormats.h"
#include "platform/DesktopOpen.h"
#include "platform/FileDialogs.h"
#include "platform/FileNameEdit.h"
#include "support/AskAnswers.h"
#include "support/ModalDriver.h"
#include "support/OutsideAnswers.h"
#include "support/ViewerSession.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The macro has to expand to a string literal, which the compiler joins to the text after it. The
// closing slash lets file names be appended directly.
const QString Data = QStringLiteral(JOTWELL_TEST_DATA "/udf/");
const QString PeFixture = QStringLiteral(JOTWELL_TEST_DATA "/pe/version-1.2.3.4.exe");

// The time the dialogs see. It is a variable because the clock hook is a plain function that
// cannot capture, and importRestoresHeader() moves it forward for a moment.
QDateTime g_now(QDate(2026, 12, 15), QTime(21, 5, 7));
QDateTime fixedClock() {
    return g_now;
}

// The three notes {F}, {G} and {H}, with export settings appended.
QByteArray document(const QByteArray& settings = QByteArray()) {
    // The settings land after the fixture's last line, so they must begin with their own section
    // header and use CR LF.
    return ReadBytes(Data + QStringLiteral("release.Jotwell")) + settings;
}

// Reads column 0 only. A note without a caption gives an empty string, as {H} does.
QStringList captions(QTableWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts << list->item(row, 0)->text();
    return texts;
}

// Select without clearing adds up, so {0, 2} leaves row 1 out. The Rows flag extends each index to
// its whole row, which selectedRows() requires before it reports one.
void selectRows(QTableWidget* list, const QList<int>& rows) {
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Queues an answer that stores the warning's text and closes it. The text is written only when the
// warning appears, so the pointer must not be null and must stay valid until then.
void answerWarning(ModalDriver& driver, QString* text) {
    driver.Answer("TfrmDLGWarning", QString(), [text](QWidget* w) {
        *text = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
        w->close();
    });
}

// The answer runs after this function has returned, so it keeps its own copy of the caption. The
// text pointer may be null when the message does not matter.
void answerMessageBox(ModalDriver& driver, const QString& button, QString* text = nullptr) {
    driver.Answer("QMessageBox", QString(), [button, text](QWidget* w) {
        if (text)
            *text = static_cast<QMessageBox*>(w)->text();
        ModalDriver::ClickButton(w, button);
    });
}

} // namespace

class TestUDFExport : public QObject {
    Q_OBJECT

private:
    TViewerSession m_session;
    // Stands in for file dialogs and for opening links: Answer is the path a file dialog returns,
    // Requests records what was asked for, and Opened records the addresses.
    TOutsideAnswers m_outside;
    TfrmViewer* viewer() const { return m_session.Viewer(); }

    // Runs act on the export dialog opened by the viewer's command, then presses button.
    bool withDialog(const std::function<void(TfrmDLGExportUDF*)>& act, const QString& button) {
        // The trigger blocks until act has run and the button is pressed, so act may capture the
        // caller's locals by reference. A failed check inside act leaves only act: the button is
        // still pressed, and Qt Test still records the failure.
        ModalDriver driver;
        driver.Answer("TfrmDLGExportUDF", QStringLiteral("frmDLGExportUDF"), [&](QWidget* w) {
            act(static_cast<TfrmDLGExportUDF*>(w));
            ModalDriver::ClickButton(w, button);
        });
        viewer()->actFileExportToUDF->trigger();
        const bool ok = driver.Finish();
        // The driver is local, so its reason is printed here; the caller's QVERIFY sees only
        // false.
        if (!ok)
            qWarning("%s", qPrintable(driver.Failure()));
        return ok;
    }

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        // The expected time stamps are month first with a 12-hour clock, so both the clock and the
        // locale are fixed before any dialog is made.
        SetClockForTesting(&fixedClock);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        m_outside.Install();
    }
    void cleanupTestCase() { TOutsideAnswers::Remove(); }
    // Clearing the records per test lets Opened be compared as a whole and keeps Requests.last()
    // from returning an earlier test's request.
    void init() {
        m_session.Begin(QStringLiteral("release.Jotwell"));
        m_outside.Clear();
    }
    void cleanup() { m_session.End(); }

    void emptyListWarns() {
        // A document without notes leaves nothing to list, so the command must stop at the
        // warning. No answer for the export dialog is queued.
        m_session.Start("[Content]\r\nCount=0\r\n");
        ModalDriver driver;
        QString warning;
        answerWarning(driver, &warning);
        driver.Forbid();
        viewer()->actFileExportToUDF->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(warning, QStringLiteral("Nothing to add to UDF export list!"));
    }

    // The fields from the document (the version from the executable, not the stored one),
    // the header with its tabs replaced and written back at once, the stored list without a
    // note that is gone, then the selected notes not yet in it, whatever their ids' case.
    // Cancel keeps the rest of the stored settings.
    void openingAndCancel() {
        // {h} matches note {H} and keeps its stored spelling, {Z} has no note and is dropped, and
        // {F} stays. Of the selected {F} and {G}, only {G} is new and goes to the end, which gives
        // {h}, {F}, {G}.
        m_session.Start(document(
            "[UDF]\r\nUDFFilename=/srv/out.corvaneUDF\r\nEXEFilename=" + PeFixture.toUtf8() +
            "\r\nDownloadURL=https://example.org/d\r\nVersion=9.9.9.9\r\n\r\n"
            "[UDF_Header]\r\nCount=2\r\n1=a\tb\r\n2=c\r\n\r\n"
            "[UDF_Contents]\r\nCount=3\r\n1={h}\r\n2={Z}\r\n3={F}\r\n"));
        viewer()->SelectRows({0, 1}); // {F}, {G}
        QVERIFY(withDialog(
            [&](TfrmDLGExportUDF* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("UDF Export"));
                QCOMPARE(d->feUDFFilename->FileName(), QStringLiteral("/srv/out.corvaneUDF"));
                QCOMPARE(d->feEXEFilename->FileName(), PeFixture);
                QCOMPARE(d->txtVersion->text(), QStringLiteral("1.2.3.4"));
                QCOMPARE(d->txtDownloadURL->text(), QStringLiteral("https://example.org/d"));
                // InfoURL is missing from the stored settings, so the field shows its default
                // address.
                QCOMPARE(d->txtInfoURL->text(), QStringLiteral("http://www.corvane.example"));
                QCOMPARE(d->txtTimeStamp->text(), QStringLiteral("12/15/2026 9:05:07 PM"));
                QVERIFY(!d->txtTimeStamp->isEnabled());
                // A tab becomes four spaces.
                QCOMPARE(d->memHeader->toPlainText(), QStringLiteral("a    b\nc"));
                QCOMPARE(d->ExportIds(), (QStringList{"{h}", "{F}", "{G}"}));
                QCOMPARE(captions(d->lvUDF), (QStringList{"", "Fix", "\u00dcberblick"}));
                QVERIFY(d->lvUDF->isColumnHidden(1));
                // Read while the dialog is still open, which shows that the header is written on
                // opening and does not wait for OK.
                QVERIFY(
                    ReadBytes(m_session.Doc).contains("[UDF_Header]\r\nCount=2\r\n1=a    b\r\n"));
                d->txtInfoURL->setText(QStringLiteral("https://changed"));
            },
            QStringLiteral("Cancel")));
        const QByteArray bytes = ReadBytes(m_session.Doc);
        QVERIFY(bytes.contains("1=a    b\r\n"));
        // {Z} is still stored: dropping it from the displayed list does not touch the document
        // unless OK is pressed.
        QVERIFY(bytes.contains("[UDF_Contents]\r\nCount=3\r\n1={h}\r\n2={Z}\r\n3={F}\r\n"));
        QVERIFY(!bytes.contains("https://changed"));
        QVERIFY(bytes.contains("Version=9.9.9.9"));
    }

    // OK stores every field and the list in its order; reopening shows that list without
    // the notes deleted since.
    void okStoresAndReopens() {
        m_session.Start(document());
        viewer()->SelectRows({0, 1, 2});
        QVERIFY(withDialog(
            [&](TfrmDLGExportUDF* d) {
                QCOMPARE(d->txtVersion->text(), QStringLiteral("1.0.0.0")); // no executable
                d->feUDFFilename->SetFileName(QStringLiteral("/srv/app.corvaneUDF"));
                d->txtInfoURL->setText(QStringLiteral("https://example.org/info"));
                // Stored as Count=1, so the closing line break does not count as a second, empty
                // line. The tab becomes four spaces here too.
                d->memHeader->setPlainText(QStringLiteral("Head\tline\n"));
                // The selection filled the list as {F}, {G}, {H}, so row 2 is {H} and moving it up
                // puts it before {G}.
                selectRows(d->lvUDF, {2});
                d->btnMoveUpClick(); // {F} {H} {G}
                QCOMPARE(d->ExportIds(), (QStringList{"{F}", "{H}", "{G}"}));
            },
            QStringLiteral("OK")));
        const QByteArray bytes = ReadBytes(m_session.Doc);
        // EXEFilename is stored although it is empty, and the untouched DownloadURL is stored with
        // its default.
        QVERIFY(bytes.contains("[UDF]\r\nUDFFilename=/srv/app.corvaneUDF\r\nEXEFilename=\r\n"
                               "DownloadURL=http://www.corvane.example\r\n"
                               "InfoURL=https://example.org/info\r\nVersion=1.0.0.0\r\n"));
        QVERIFY(bytes.contains("[UDF_Header]\r\nCount=1\r\n1=Head    line\r\n"));
        QVERIFY(bytes.contains("[UDF_Contents]\r\nCount=3\r\n1={F}\r\n2={H}\r\n3={G}\r\n"));

        {
            // The block ends this driver before withDialog() creates its own.
            ModalDriver driver;
            AnswerAsk(driver, mrYes);
            viewer()->SelectRows(viewer()->RowsOfIds({QStringLiteral("{H}")}));
            viewer()->actNoteDelete->trigger();
            QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        }
        // Selected notes would be added to the list, so with none selected the dialog shows just
        // the stored ids, less the deleted {H}.
        viewer()->SelectRows({});
        QVERIFY(withDialog(
            [&](TfrmDLGExportUDF* d) {
                QCOMPARE(d->ExportIds(), (QStringList{"{F}", "{G}"}));
                QCOMPARE(d->feUDFFilename->FileName(), QStringLiteral("/srv/app.corvaneUDF"));
                QCOMPARE(d->memHeader->toPlainText(), QStringLiteral("Head    line"));
            },
            QStringLiteral("OK")));
        // The stored list shrinks from three ids to two only through this second OK.
        QVERIFY(
            ReadBytes(m_session.Doc).contains("[UDF_Contents]\r\nCount=2\r\n1={F}\r\n2={G}\r\n"));
    }

    // The file of the dialog's fields and list, byte for byte; the overwrite question (only
    // No keeps the file); the folder offered afterwards; the settings are not stored.
    void exportWritesFile() {
        m_session.Start(document());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.corvaneUDF"));
        // Makes the target exist, so the overwrite question is asked, and gives the content that
        // No must leave in place.
        WriteBytes(target, "old");
        viewer()->SelectRows({0, 1, 2});
        QVERIFY(withDialog(
            [&](TfrmDLGExportUDF* d) {
                // A second driver, inside the answer of the one in withDialog(), for dialogs the
                // export dialog opens itself. It is used again after each Finish().
                ModalDriver driver;
                QString text;
                answerWarning(driver, &text);
                // The document has no [UDF] section, so the file name is still empty here.
                d->btnExportToUDFClick();
                QVERIFY(driver.Finish());
                QCOMPARE(text, QStringLiteral("Cannot export to empty UDF Filename"));

                // The document itself is refused, before any question.
                const QByteArray doc = ReadBytes(m_session.Doc);
                d->feUDFFilename->SetFileName(m_session.Doc);
                answerMessageBox(driver, QStringLiteral("OK"), &text);
                d->btnExportToUDFClick();
                QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
                QVERIFY2(text.contains(QStringLiteral("that is the document itself")),
                         qPrintable(text));
                QCOMPARE(ReadBytes(m_session.Doc), doc);

                d->feUDFFilename->SetFileName(target);
                d->feEXEFilename->SetFileName(QStringLiteral("/opt/app/app.exe"));
                d->txtVersion->setText(QStringLiteral("1.2.3.4"));
                d->txtDownloadURL->setText(QStringLiteral("https://example.org/app.zip"));
                d->txtInfoURL->setText(QStringLiteral("https://example.org/app"));
                d->memHeader->setPlainText(QStringLiteral("Release 2\nChanges:"));
                // The document check has passed for this target, so the overwrite question is what
                // comes next.
                AnswerAsk(driver, mrNo, &text);
                d->btnExportToUDFClick();
                QVERIFY(driver.Finish());
                QCOMPARE(text, QStringLiteral(
                                   "This will overwrite the existing file [out.corvaneUDF] is it "
                                   "okay to continue?"));
                QCOMPARE(ReadBytes(target), QByteArray("old"));

                AnswerAsk(driver, mrCancel); // closed without an answer: goes on
                // Answers the folder question, which follows the writing. It therefore leaves its
                // own text in the variable, and Yes opens the folder.
                AnswerAsk(driver, mrYes, &text);
                d->btnExportToUDFClick();
                QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
                QCOMPARE(text, QStringLiteral("Open Containing Directory for Export"));
                QCOMPARE(ReadBytes(target),
                         ReadBytes(Data + QStringLiteral("two-line-header.corvaneUDF")));
                // The expected address ends in a slash, because QUrl treats a path with and
                // without one as different.
                QCOMPARE(m_outside.Opened,
                         QList<QUrl>{QUrl::fromLocalFile(dir.path() + QLatin1Char('/'))});
            },
            QStringLiteral("Cancel")));
        // The export took its values from the fields alone; with Cancel, none of them reach the
        // document.
        QVERIFY(!ReadBytes(m_session.Doc).contains("[UDF]"));
    }

    // Import fills the fields and the header from a file; the list stays; No changes nothing.
    void importRestoresHeader() {
        m_session.Start(document());
        // Puts {G} alone in the list, which the last check expects to survive the import.
        viewer()->SelectRows({1});
        QVERIFY(withDialog(
            [&](TfrmDLGExportUDF* d) {
                m_outside.Answer = Data + QStringLiteral("two-line-header.corvaneUDF");
                ModalDriver driver;
                QString question;
                AnswerAsk(driver, mrNo, &question);
                d->btnImportClick();
                QVERIFY(driver.Finish());
                QCOMPARE(question,
                         QStringLiteral(
                             "This will overwrite existing properties, is it okay to continue?"));
                QVERIFY(d->feUDFFilename->FileName().isEmpty());
                // A request is recorded although the answer was No, so the file is chosen before
                // the question is asked.
                QCOMPARE(m_outside.Requests.last().Filter,
                         QStringLiteral("Corvane UDF File (*.corvaneUDF)"));
                QVERIFY(!m_outside.Requests.last().Save);

                // Moves the clock from 9:05:07 to 9:06:07, so the later check can tell a stamp
                // renewed by the import from the one set when the dialog opened.
                g_now = g_now.addSecs(60);
                AnswerAsk(driver, mrYes);
                d->btnImportClick();
                QVERIFY(driver.Finish());
                // g_now is shared by the whole run, and other tests expect 9:05:07.
                g_now = g_now.addSecs(-60);
                // The export target becomes the file just imported.
                QCOMPARE(d->feUDFFilename->FileName(), m_outside.Answer);
                QCOMPARE(d->feEXEFilename->FileName(), QStringLiteral("/opt/app/app.exe"));
                QCOMPARE(d->txtVersion->text(), QStringLiteral("1.2.3.4"));
                QCOMPARE(d->txtDownloadURL->text(), QStringLiteral("https://example.org/app.zip"));
                QCOMPARE(d->txtInfoURL->text(), QStringLiteral("https://example.org/app"));
                QCOMPARE(d->txtTimeStamp->text(), QStringLiteral("12/15/2026 9:06:07 PM"));
                QCOMPARE(d->memHeader->toPlainText(), QStringLiteral("Release 2\nChanges:"));
                QCOMPARE(d->ExportIds(), QStringList{"{G}"});
            },
            QStringLiteral("Cancel")));
    }

    // The add dialog lists the document's notes unticked; Cancel adds nothing; a ticked note
    // already in the list, under an id in other letter case, is not added again.
    void addNotes() {
        // Nothing is selected in the viewer, so the list starts with the stored {f} alone, in its
        // stored spelling.
        m_session.Start(document("[UDF_Contents]\r\nCount=1\r\n1={f}\r\n"));
        QVERIFY(withDialog(
            [&](TfrmDLGExportUDF* d) {
                QCOMPARE(d->ExportIds(), QStringList{"{f}"});
                ModalDriver driver;
                driver.Answer("TfrmDLGAddToUDF", QString(), [](QWidget* w) {
                    auto* picker = static_cast<TfrmDLGAddToUDF*>(w);
                    QCOMPARE(picker->windowTitle(), QStringLiteral("Add Entries to UDF Export"));
                    QCOMPARE(captions(picker->lvUDF), (QStringList{"Fix", "\u00dcberblick", ""}));
                    // Ticks every note before Cancel, so an unchanged list shows that the ticks
                    // are ignored and not that there were none.
                    for (int row = 0; row < 3; ++row) {
                        QCOMPARE(picker->lvUDF->item(row, 0)->checkState(), Qt::Unchecked);
                        picker->lvUDF->item(row, 0)->setCheckState(Qt::Checked);
                    }
                    ModalDriver::ClickButton(w, QStringLiteral("Cancel"));
                });
                d->btnAddClick();
                QVERIFY(driver.Finish());
                QCOMPARE(d->ExportIds(), QStringList{"{f}"});

                driver.Answer("TfrmDLGAddToUDF", QString(), [](QWidget* w) {
                    auto* picker = static_cast<TfrmDLGAddToUDF*>(w);
                    // Space ticks every selected row.
                    picker->lvUDF->setFocus();
                    // Space goes to the current cell, so one is needed. It is set before
                    // selectRows() because setCurrentCell() changes the selection, while clearing
                    // the selection keeps the current cell.
                    picker->lvUDF->setCurrentCell(0, 0);
                    selectRows(picker->lvUDF, {0, 2});
                    QTest::keyClick(picker->lvUDF, Qt::Key_Space);
                    QCOMPARE(picker->lvUDF->item(1, 0)->checkState(), Qt::Unchecked);
                    ModalDriver::ClickButton(w, QStringLiteral("OK"));
                });
                d->btnAddClick();
                QVERIFY(driver.Finish());
                // {F} was ticked too, but it matches {f} without regard to case, so only {H} is
                // added, at the end.
                QCOMPARE(d->ExportIds(), (QStringList{"{f}", "{H}"}));
            },
            QStringLiteral("Cancel")));
    }

    // Delete and clear ask with the number of rows (No keeps them); move up and down stop at
    // the ends; a header click sorts; the notes' blocks go to the clipboard with CR LF.
    void listCommands() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("release.Jotwell"));
        // A real document is needed because copying the entries takes the notes' text from it.
        WriteBytes(path, document());
        TBigIniFile doc(path);
        TfrmDLGExportUDF d(nullptr, doc, QIcon());
        d.AddExportRow(QStringLiteral("Fix"), QStringLiteral("{F}"));
        d.AddExportRow(QStringLiteral("\u00dcberblick"), QStringLiteral("{G}"));
        d.AddExportRow(QString(), QStringLiteral("{H}"));
        ModalDriver driver;
        QString question;

        // Two rows of three, so the number in the question must come from the selection; the clear
        // question counts the whole list instead.
        selectRows(d.lvUDF, {0, 2});
        AnswerAsk(driver, mrNo, &question);
        d.btnDeleteClick();
        QVERIFY(driver.Finish());
        QCOMPARE(question, QStringLiteral("Delete [2] entries?"));
        QCOMPARE(d.lvUDF->rowCount(), 3);
        AnswerAsk(driver, mrNo, &question);
        d.btnClearNotesClick();
        QVERIFY(driver.Finish());
        QCOMPARE(question, QStringLiteral("Okay to remove [3] Notes?"));
        QCOMPARE(d.lvUDF->rowCount(), 3);

        // {F} starts first, so moving up changes nothing. Two moves down give {G}, {F}, {H} and
        // then {G}, {H}, {F}, and the third stops at the end. This works only because the
        // selection travels with the row.
        selectRows(d.lvUDF, {0});
        d.btnMoveUpClick(); // already first
        d.btnMoveDownClick();
        d.btnMoveDownClick();
        d.btnMoveDownClick(); // already last
        QCOMPARE(d.ExportIds(), (QStringList{"{G}", "{H}", "{F}"}));
        QCOMPARE(d.lvUDF->selectionModel()->selectedRows().size(), 1);

        // Emits the header's signal directly, since the dialog is not shown. The first click sorts
        // upwards with the empty caption first, the second downwards.
        d.lvUDF->horizontalHeader()->sectionClicked(0);
        QCOMPARE(captions(d.lvUDF), (QStringList{"", "Fix", "\u00dcberblick"}));
        d.lvUDF->horizontalHeader()->sectionClicked(0);
        QCOMPARE(captions(d.lvUDF), (QStringList{"\u00dcberblick", "Fix", ""}));

        QString shown;
        answerMessageBox(driver, QStringLiteral("OK"), &shown);
        d.btnCopyEntriesClick();
        QVERIFY(driver.Finish());
        QCOMPARE(shown, QStringLiteral("Contents Copied to Clipboard!"));
        // The blocks follow the list's present order, {G}, {F}, {H}. The nine letters of the first
        // caption get ten equals signs, which matches its length in UTF-8 bytes. {H} has neither
        // caption nor text and still adds four line breaks.
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral(
                     "\u00dcberblick\r\n==========\r\n\r\nfirst\t\r\n\tinner  \r\nlast\r\n\r\n"
                     "Fix\r\n===\r\n\r\nline one\r\nline two\r\n\r\n"
                     "\r\n\r\n\r\n\r\n"));

        // After the downward sort these rows are {G} and {H}. Both must go, although removing row
        // 0 first would shift the other to row 1.
        selectRows(d.lvUDF, {0, 2});
        AnswerAsk(driver, mrYes);
        d.btnDeleteClick();
        QVERIFY(driver.Finish());
        QCOMPARE(d.ExportIds(), QStringList{"{F}"});
        AnswerAsk(driver, mrCancel); // closed without an answer: goes on
        d.btnClearNotesClick();
        QVERIFY(driver.Finish());
        QCOMPARE(d.lvUDF->rowCount(), 0);
    }

    // Enter on the questions that delete entries is Yes, as on every question, and No when
    // the user ticked "Questions that delete or overwrite default to No" (the viewer hands
    // the dialog that choice).
    void listQuestionsTakeEnter_data() {
        QTest::addColumn<bool>("cautious");
        QTest::addColumn<bool>("clear"); // else delete the first and the last row
        QTest::newRow("delete") << false << false;
        QTest::newRow("delete, cautious") << true << false;
        QTest::newRow("clear") << false << true;
        QTest::newRow("clear, cautious") << true << true;
    }
    void listQuestionsTakeEnter() {
        QFETCH(bool, cautious);
        QFETCH(bool, clear);
        m_session.Start(document("[UDF_Contents]\r\nCount=3\r\n1={F}\r\n2={G}\r\n3={H}\r\n"));
        rOptions options = m_session.Main->ApplicationOptions();
        options.Conveniences.CautiousQuestions = cautious;
        m_session.Main->SetApplicationOptions(options);
        QVERIFY(withDialog(
            [&](TfrmDLGExportUDF* d) {
                QCOMPARE(d->DestroyDefault, cautious ? TAskDefault::No : TAskDefault::Yes);
                ModalDriver driver;
                AnswerAsk(driver, AskEnter);
                driver.Forbid();
                if (clear) {
                    d->btnClearNotesClick();
                } else {
                    selectRows(d->lvUDF, {0, 2});
                    d->btnDeleteClick();
                }
                QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
                QCOMPARE(d->lvUDF->rowCount(), cautious ? 3 : clear ? 0 : 1);
            },
            QStringLiteral("Cancel")));
    }

    // The file fields: the executable picked with the browse button gives its version, a
    // file that is not there clears the field; the target is asked for with a save dialog
    // that confirms a new file and refuses a missing folder; the address buttons and the
    // time stamp.
    void fileFields() {
        QTemporaryDir dir;
        // No such file exists in the new folder, so the dialog starts without stored settings.
        TBigIniFile doc(dir.filePath(QStringLiteral("d.Jotwell")));
        TfrmDLGExportUDF d(nullptr, doc, QIcon());
        // Has to be set before the click, because the browse button gets its path from here
        // instead of from a real dialog.
        m_outside.Answer = PeFixture;
        d.feEXEFilename->BrowseButton->click();
        QCOMPARE(m_outside.Requests.last().Title, QStringLiteral("Browse for EXE File"));
        QVERIFY(!m_outside.Requests.last().Save);
        QCOMPARE(d.feEXEFilename->FileName(), PeFixture);
        QCOMPARE(d.txtVersion->text(), QStringLiteral("1.2.3.4"));
        m_outside.Answer = dir.filePath(QStringLiteral("gone.exe"));
        d.feEXEFilename->BrowseButton->click();
        QVERIFY(d.feEXEFilename->FileName().isEmpty());
        // The same version as with no executable at all, so clearing the field also resets what
        // the earlier file gave.
        QCOMPARE(d.txtVersion->text(), QStringLiteral("1.0.0.0"));
        d.feEXEFilename->SetFileName(QCoreApplication::applicationFilePath());
        d.btnGetVersionInfoClick();
        QCOMPARE(d.txtVersion->text(), QStringLiteral("0.0.0.0")); // a Linux program

        ModalDriver driver;
        QString text;
        m_outside.Answer = dir.filePath(QStringLiteral("new.corvaneUDF"));
        answerMessageBox(driver, QStringLiteral("No"), &text);
        d.feUDFFilename->BrowseButton->click();
        QVERIFY(driver.Finish());
        QCOMPARE(text,
                 QStringLiteral("new.corvaneUDF\nThis file does not exist.\nCreate the file?"));
        QVERIFY(d.feUDFFilename->FileName().isEmpty());
        // Refers to an element of Requests, so it must not be used after the next browse click,
        // which adds to that list and may move its elements.
        const FileDialogRequest& r = m_outside.Requests.last();
        QCOMPARE(r.Title, QStringLiteral("Browse For Corvane UDF Filename"));
        QVERIFY(r.Save);
        QCOMPARE(r.DefaultSuffix, QStringLiteral("corvaneUDF"));
        QCOMPARE(r.Filter, QStringLiteral("Corvane UDF Files (*.corvaneUDF)"));
        QVERIFY(!r.ConfirmOverwrite); // the export asks itself
        answerMessageBox(driver, QStringLiteral("Yes"));
        d.feUDFFilename->BrowseButton->click();
        QVERIFY(driver.Finish());
        QCOMPARE(d.feUDFFilename->FileName(), m_outside.Answer);
        // The folder does not exist, so the choice is refused with a message and the field keeps
        // the name accepted before.
        m_outside.Answer = dir.filePath(QStringLiteral("missing/x.corvaneUDF"));
        answerMessageBox(driver, QStringLiteral("OK"));
        d.feUDFFilename->BrowseButton->click();
        QVERIFY(driver.Finish());
        QCOMPARE(d.feUDFFilename->FileName(), dir.filePath(QStringLiteral("new.corvaneUDF")));

        d.txtDownloadURL->setText(QStringLiteral("https://example.org/d"));
        d.txtInfoURL->setText(QStringLiteral("https://example.org/i"));
        d.btnDownloadURLTest->click();
        d.btnDownloadURLTest1->click();
        // Compares the whole record: the two buttons opened their own fields' addresses in click
        // order, and no earlier step opened anything.
        QCOMPARE(m_outside.Opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/d")),
                                                QUrl(QStringLiteral("https://example.org/i"))}));
        // Despite its name, this button fills in the time stamp.
        d.btnDownloadURLTest2->click();
        QCOMPARE(d.txtTimeStamp->text(), QStringLiteral("12/15/2026 9:05:07 PM"));
    }
};

// The widgets and the clipboard need the QApplication created here.
QTEST_MAIN(TestUDFExport)
#include "tst_udfexport.moc"
