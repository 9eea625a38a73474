#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uDLGInputTXT.h"
#include "dialogs/uDLGTagEditor.h"
#include "dialogs/uDLGTagSelector.h"
#include "dialogs/uDLGTags.h"
#include "document/AppFolders.h"
#include "storage/uBigIni.h"
#include "support/AskAnswers.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// Takes the rows in display order and keeps blank ones as empty strings, so a comparison checks
// order and blanks as well as content.
QStringList entries(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Clears first, so exactly the given rows end up selected. Each row must exist, because item()
// returns null outside the list.
void select(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int row : rows)
        list->item(row)->setSelected(true);
}

// Reads through its own TBigIniFile rather than from a dialog's list, so a test sees what was
// stored and not what is merely displayed.
QStringList storedTags() {
    TBigIniFile settings(ConfigFileName());
    QStringList tags;
    settings.ReadList(QStringLiteral("Tags"), tags, QString());
    return tags;
}

// Call this before constructing the editor: masterTagEditorSorts() finds the list already loaded
// straight after construction, without exec().
void storeTags(const QStringList& tags) {
    TBigIniFile settings(ConfigFileName());
    settings.WriteList(QStringLiteral("Tags"), tags);
    settings.UpdateFile();
}

} // namespace

class TestTagDialogs : public QObject {
    Q_OBJECT

private:
    // Holds the settings file for the whole run, and is deleted with its contents when the test
    // object goes.
    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        // Has to come before AppDataDir() is used, so that the folder made here and the file
        // init() deletes lie under m_home and not in the user's own data folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
        QVERIFY(QDir().mkpath(AppDataDir()));
    }
    // The result is ignored because remove() simply returns false when there is no file, as before
    // the first test.
    void init() { QFile::remove(ConfigFileName()); }

    // Feeds commaTexts(), one run per row: the text passed in, the rows expected in the open
    // dialog, the way it is closed and the text expected back.
    void commaTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("way"); // 0 OK, 1 Cancel, 2 close box
        QTest::addColumn<QString>("expected");
        // The text splits into five pieces. The blank between the two commas gets a row, the one
        // after the last comma does not, and OK joins only the filled rows to "a,b,c".
        QTest::newRow("OK drops empty entries")
            << "a, b,,c," << QStringList{"a", "b", "", "c"} << 0 << "a,b,c";
        QTest::newRow("empty text") << "" << QStringList{} << 0 << "";
        QTest::newRow("Cancel keeps the text")
            << "a, b,,c," << QStringList{"a", "b", "", "c"} << 1 << "a, b,,c,";
        // The rows are shown trimmed as x and y, yet the blanks come back, so a dismissed dialog
        // returns the original text rather than one rebuilt from the list.
        QTest::newRow("close box keeps the text")
            << " x ,y" << QStringList{"x", "y"} << 2 << " x ,y";
        // The hex escape ends at the comma, so character 1 follows the A. It is not white space,
        // so QString::trimmed() alone would not remove it.
        QTest::newRow("control characters trimmed")
            << "\tA\x01,B" << QStringList{"A", "B"} << 0 << "A,B";
    }
    void commaTexts() {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(int, way);
        QFETCH(QString, expected);
        ModalDriver driver;
        QStringList seen;
        driver.Answer("TfrmDLGTags", QStringLiteral("frmDLGTags"), [&](QWidget* w) {
            auto* form = static_cast<TfrmDLGTags*>(w);
            seen = entries(form->lbTags);
            if (way == 0)
                ModalDriver::ClickButton(form, QStringLiteral("OK"));
            else if (way == 1)
                ModalDriver::ClickButton(form, QStringLiteral("Cancel"));
            else
                ModalDriver::CloseBox(form);
        });
        // The call blocks until the answer has closed the dialog. Only then is seen filled, which
        // is why it is compared last.
        QCOMPARE(EditTagList(text), expected);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(seen, shown);
    }

    // Enter adds and keeps the dialog open; a tag already there (in other capitals) stays in
    // the field; typed letters become capitals.
    void typingAndEnter() {
        ModalDriver driver;
        QStringList afterFirst;
        QString leftInField, emptyAfterAdd;
        // Both start as false, so the checks below fail if the answer never runs.
        bool openAfterEnter = false, openAfterEmptyEnter = false;
        driver.Answer("TfrmDLGTags", QString(), [&](QWidget* w) {
            auto* form = static_cast<TfrmDLGTags*>(w);
            ModalDriver::Type(form, "txtTag", QStringLiteral("work"));
            QTest::keyClick(form->txtTag, Qt::Key_Return);
            afterFirst = entries(form->lbTags);
            emptyAfterAdd = form->txtTag->text();
            openAfterEnter = form->isVisible();
            // The field is empty by now. This Enter must neither add a blank row nor close the
            // dialog.
            QTest::keyClick(form->txtTag, Qt::Key_Return);
            openAfterEmptyEnter = form->isVisible();
            ModalDriver::Type(form, "txtTag", QStringLiteral("home"));
            ModalDriver::Click(form, "btnAddTagsEdit");
            leftInField = form->txtTag->text();
            ModalDriver::ClickButton(form, QStringLiteral("OK"));
        });
        // Only typed tags become capitals: "home" from the argument keeps its case, and the typed
        // HOME is refused as its duplicate.
        QCOMPARE(EditTagList(QStringLiteral("home")), QStringLiteral("home,WORK"));
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(afterFirst, (QStringList{QStringLiteral("home"), QStringLiteral("WORK")}));
        QCOMPARE(emptyAfterAdd, QString());
        QVERIFY(openAfterEnter);
        QVERIFY(openAfterEmptyEnter);
        QCOMPARE(leftInField, QStringLiteral("HOME"));
    }

    // Edits B to "lower", then opens the edit box for A and closes it, which leaves A alone. Text
    // entered through the edit box keeps its case, unlike text typed into txtTag.
    void editAnEntry() {
        ModalDriver driver;
        driver.Answer("TfrmDLGTags", QString(), [&](QWidget* w) {
            auto* form = static_cast<TfrmDLGTags*>(w);
            select(form->lbTags, {1});
            ModalDriver::Click(form, "btnLoadTagList"); // answered below, then:
            select(form->lbTags, {0});
            ModalDriver::Click(form, "btnLoadTagList");
            ModalDriver::ClickButton(form, QStringLiteral("OK"));
        });
        // Runs while the answer above is still inside its first click on btnLoadTagList. Answers
        // for the same class are used in the order they were queued, so this one gets B and the
        // next gets A.
        driver.Answer("QInputDialog", QString(), [](QWidget* w) {
            auto* input = static_cast<QInputDialog*>(w);
            QCOMPARE(input->labelText(), QStringLiteral("Edit Tag:"));
            QCOMPARE(input->windowTitle(), QStringLiteral("Tag Editor"));
            QCOMPARE(input->textValue(), QStringLiteral("B"));
            input->setTextValue(QStringLiteral("lower"));
            input->accept();
        });
        driver.Answer("QInputDialog", QString(), [](QWidget* w) { w->close(); });
        QCOMPARE(EditTagList(QStringLiteral("A,B")), QStringLiteral("A,lower"));
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
    }

    // Only Yes deletes; closing the question counts as no.
    void deleteAsksFirst() {
        ModalDriver driver;
        QStringList afterNo, afterClose;
        driver.Answer("TfrmDLGTags", QString(), [&](QWidget* w) {
            auto* form = static_cast<TfrmDLGTags*>(w);
            // Selected once for all three clicks: the selection of A and C survives the two
            // refused deletions, so the last click removes them and leaves B,D.
            select(form->lbTags, {0, 2});
            ModalDriver::Click(form, "btnDelete");
            afterNo = entries(form->lbTags);
            ModalDriver::Click(form, "btnDelete");
            afterClose = entries(form->lbTags);
            ModalDriver::Click(form, "btnDelete");
            ModalDriver::ClickButton(form, QStringLiteral("OK"));
        });
        // The three questions are answered in turn with No, the close box and Yes.
        driver.Answer("TfrmAsk", QString(), [](QWidget* w) {
            QCOMPARE(static_cast<TfrmAsk*>(w)->Memo1->toPlainText(),
                     QStringLiteral("Are you sure?"));
            ModalDriver::Click(w, "BitBtn2");
        });
        driver.Answer("TfrmAsk", QString(), [](QWidget* w) { ModalDriver::CloseBox(w); });
        driver.Answer("TfrmAsk", QString(), [](QWidget* w) { ModalDriver::Click(w, "BitBtn1"); });
        QCOMPARE(EditTagList(QStringLiteral("A,B,C,D")), QStringLiteral("B,D"));
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        const QStringList all{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                              QStringLiteral("D")};
        QCOMPARE(afterNo, all);
        QCOMPARE(afterClose, all);
    }

    // The cloud offers the master tag list, sorted; checked tags not yet there are added.
    void selectFromCloud() {
        // Stored out of order and in mixed case. Sorting without regard to case gives alpha, MIKE,
        // ZULU, while a plain character sort would put alpha last.
        storeTags({QStringLiteral("ZULU"), QStringLiteral("alpha"), QStringLiteral("MIKE")});
        ModalDriver driver;
        QStringList offered;
        int checkedAtFirst = -1;
        driver.Answer("TfrmDLGTags", QString(), [&](QWidget* w) {
            // Returns only when the selector has been answered, so OK is pressed with the chosen
            // tags already added.
            ModalDriver::Click(w, "btnSelectFromCloud");
            ModalDriver::ClickButton(w, QStringLiteral("OK"));
        });
        driver.Answer("TfrmDLGTagSelector", QStringLiteral("frmDLGTagSelector"), [&](QWidget* w) {
            auto* selector = static_cast<TfrmDLGTagSelector*>(w);
            QCOMPARE(selector->windowTitle(), QStringLiteral("Jotwell Tag Selector"));
            offered = entries(selector->lbTags);
            checkedAtFirst = int(selector->CheckedTags().size());
            // Ticked from the bottom up, yet alpha is added before ZULU: the result follows the
            // list's order, not the order of ticking. MIKE matches "mike" without regard to case
            // and is skipped.
            selector->lbTags->item(2)->setCheckState(Qt::Checked); // ZULU
            selector->lbTags->item(1)->setCheckState(Qt::Checked); // MIKE, there already
            selector->lbTags->item(0)->setCheckState(Qt::Checked); // alpha
            ModalDriver::ClickButton(selector, QStringLiteral("OK"));
        });
        QCOMPARE(EditTagList(QStringLiteral("mike")), QStringLiteral("mike,alpha,ZULU"));
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(offered, (QStringList{QStringLiteral("alpha"), QStringLiteral("MIKE"),
                                       QStringLiteral("ZULU")}));
        QCOMPARE(checkedAtFirst, 0);
    }

    // The keyword editor is the same TfrmDLGTags with another caption and the cloud button both
    // hidden and disabled.
    void keywordEditor() {
        ModalDriver driver;
        QString caption;
        // Start as true, so the negated checks cannot pass unless the answer has run.
        bool cloudShown = true, cloudEnabled = true;
        driver.Answer("TfrmDLGTags", QString(), [&](QWidget* w) {
            auto* form = static_cast<TfrmDLGTags*>(w);
            caption = form->windowTitle();
            cloudShown = form->btnSelectFromCloud->isVisible();
            cloudEnabled = form->btnSelectFromCloud->isEnabled();
            ModalDriver::Type(form, "txtTag", QStringLiteral("linux"));
            // Key_Enter is the keypad key; typingAndEnter() covers Key_Return.
            QTest::keyClick(form->txtTag, Qt::Key_Enter);
            ModalDriver::ClickButton(form, QStringLiteral("OK"));
        });
        QCOMPARE(EditKeywordList(QStringLiteral("qt")), QStringLiteral("qt,LINUX"));
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(caption, QStringLiteral("Keywords Editor"));
        QVERIFY(!cloudShown);
        QVERIFY(!cloudEnabled);
    }

    // The master list editor: adds in capitals and sorts, edits keep lower case, deletes
    // unless the answer is No, and every close stores the list.
    void masterTagEditor() {
        storeTags({QStringLiteral("b"), QStringLiteral("A")});
        ModalDriver driver;
        QStringList loaded, afterAdd, afterDup, afterEdit, afterNo, afterClose;
        QString fieldAfterDup;
        driver.Answer("TfrmDLGTagEditor", QStringLiteral("frmDLGTagEditor"), [&](QWidget* w) {
            auto* form = static_cast<TfrmDLGTagEditor*>(w);
            loaded = entries(form->lbTags);
            ModalDriver::Type(form, "txtTags", QStringLiteral("c"));
            ModalDriver::Click(form, "btnAdd");
            afterAdd = entries(form->lbTags);
            // Matches A without regard to case, so nothing is added. Here the field is emptied,
            // whereas TfrmDLGTags leaves a duplicate in it.
            ModalDriver::Type(form, "txtTags", QStringLiteral("a"));
            QTest::keyClick(form->txtTags, Qt::Key_Return);
            afterDup = entries(form->lbTags);
            fieldAfterDup = form->txtTags->text();
            // Row 1 is "b" only because adding C sorted the list to A, b, C.
            select(form->lbTags, {1});
            ModalDriver::Click(form, "btnEdit");
            afterEdit = entries(form->lbTags);
            // A stays selected after the first question is answered No, so the second click asks
            // about it again. Closing that question deletes it, the opposite of TfrmDLGTags.
            select(form->lbTags, {0});
            ModalDriver::Click(form, "btnDelete");
            afterNo = entries(form->lbTags);
            ModalDriver::Click(form, "btnDelete");
            afterClose = entries(form->lbTags);
            ModalDriver::ClickButton(form, QStringLiteral("Cancel"));
        });
        driver.Answer("TfrmDLGInput", QString(), [](QWidget* w) {
            auto* input = static_cast<TfrmDLGInput*>(w);
            QCOMPARE(input->windowTitle(), QStringLiteral("Jotwell"));
            QCOMPARE(input->StaticText1->text(), QStringLiteral(" Edit Tag:   "));
            QCOMPARE(input->txtInput->text(), QStringLiteral("b"));
            // The box opens holding the old tag, which has to go before the new text is typed.
            input->txtInput->clear();
            ModalDriver::Type(input, "txtInput", QStringLiteral("aaa lower"));
            ModalDriver::ClickButton(input, QStringLiteral("OK"));
        });
        driver.Answer("TfrmAsk", QString(), [](QWidget* w) { ModalDriver::Click(w, "BitBtn2"); });
        driver.Answer("TfrmAsk", QString(), [](QWidget* w) { ModalDriver::CloseBox(w); });

        TfrmDLGTagEditor editor;
        QCOMPARE(editor.exec(), mrCancel);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(loaded, (QStringList{QStringLiteral("b"), QStringLiteral("A")}));
        QCOMPARE(afterAdd,
                 (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("C")}));
        QCOMPARE(afterDup, afterAdd);
        QCOMPARE(fieldAfterDup, QString());
        QCOMPARE(afterEdit, (QStringList{QStringLiteral("A"), QStringLiteral("aaa lower"),
                                         QStringLiteral("C")}));
        QCOMPARE(afterNo, afterEdit);
        QCOMPARE(afterClose, (QStringList{QStringLiteral("aaa lower"), QStringLiteral("C")}));
        QCOMPARE(storedTags(), afterClose); // Cancel stores too
    }

    // Enter on the delete question is Yes, as on every question, and No when the user ticked
    // "Questions that delete or overwrite default to No": the tag and keyword lists and the
    // master tag editor alike.
    void deleteQuestionTakesEnter_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("cautious");
        for (const char* dialog : {"tags", "keywords", "tag editor"}) {
            QTest::addRow("%s", dialog) << QString::fromLatin1(dialog) << false;
            QTest::addRow("%s, cautious", dialog) << QString::fromLatin1(dialog) << true;
        }
    }
    void deleteQuestionTakesEnter() {
        QFETCH(QString, dialog);
        QFETCH(bool, cautious);
        const TAskDefault enter = DestructiveDefault(cautious);
        const bool editor = dialog == QLatin1String("tag editor");
        ModalDriver driver;
        driver.Answer(editor ? "TfrmDLGTagEditor" : "TfrmDLGTags", QString(), [](QWidget* w) {
            select(ModalDriver::Find<QListWidget>(w, "lbTags"), {0});
            ModalDriver::Click(w, "btnDelete");
            ModalDriver::ClickButton(w, QStringLiteral("OK"));
        });
        AnswerAsk(driver, AskEnter);
        driver.Forbid();
        QStringList left;
        if (editor) {
            storeTags({QStringLiteral("A"), QStringLiteral("B")});
            TfrmDLGTagEditor form;
            form.DeleteDefault = enter;
            form.exec();
            left = storedTags();
        } else {
            left = (dialog == QLatin1String("tags") ? EditTagList(QStringLiteral("A,B"), enter)
                                                    : EditKeywordList(QStringLiteral("A,B"), enter))
                       .split(QLatin1Char(','));
        }
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(left, cautious ? (QStringList{"A", "B"}) : QStringList{"B"});
    }

    // Works on the dialog without exec(), so it is never closed and the new order is not stored.
    // The sort ignores case, since C would otherwise come first.
    void masterTagEditorSorts() {
        storeTags({QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a")});
        TfrmDLGTagEditor editor;
        QCOMPARE(entries(editor.lbTags),
                 (QStringList{QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a")}));
        QTest::mouseClick(editor.btnSort, Qt::LeftButton);
        QCOMPARE(entries(editor.lbTags),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C")}));
        QVERIFY(storedTags().first() == QStringLiteral("b")); // stored only on close
    }

    // No tags are stored beforehand, so the stored list must be exactly the one added here. Enter
    // adds it, and the close box alone causes the storing.
    void masterTagEditorCloseBoxStores() {
        ModalDriver driver;
        driver.Answer("TfrmDLGTagEditor", QString(), [](QWidget* w) {
            ModalDriver::Type(w, "txtTags", QStringLiteral("new"));
            QTest::keyClick(ModalDriver::Find(w, "txtTags"), Qt::Key_Enter);
            ModalDriver::CloseBox(w);
        });
        TfrmDLGTagEditor editor;
        editor.exec();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(storedTags(), QStringList{QStringLiteral("NEW")});
    }
};

// Supplies a main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTagDialogs)
#include "tst_tagdialogs.moc"
