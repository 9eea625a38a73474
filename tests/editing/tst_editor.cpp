#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uDLGTags.h"
#include "dialogs/uWarning.h"
#include "document/AppFolders.h"
#include "document/RegionalFormats.h"
#include "editing/NoteEditing.h"
#include "editing/uDLGEditor.h"
#include "editing/uDLGMeta.h"
#include "platform/ColorButton.h"
#include "platform/ColorConvert.h"
#include "platform/DesktopOpen.h"
#include "platform/FileDialogs.h"
#include "platform/FileNameEdit.h"
#include "shell/uMain.h"
#include "storage/Errors.h"
#include "storage/uHelpers.h"
#include "support/ModalDriver.h"
#include "support/StampCases.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <ctime>

namespace {

const QString StampedId = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000000F}");
const QStringList StampKeys = {"CreatedDate",  "CreatedTime",  "CreatedISO",
                               "ModifiedDate", "ModifiedTime", "ModifiedISO"};

QDateTime editClock() {
    return QDateTime(QDate(2027, 6, 1), QTime(12, 30, 45));
}

QStringList stampTexts(const QString& path) {
    TBigIniFile doc(path);
    QStringList texts;
    for (const QString& key : StampKeys)
        texts << doc.ReadString(StampedId, key, QStringLiteral("<missing>"));
    return texts;
}

// Returns the entries in list order with duplicates and empty ones kept, so a comparison also
// catches those.
QStringList comboItems(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Opens the settings file anew on each call, so it returns what has reached the disk and not what
// an editor still holds in memory.
QStringList storedCategories() {
    TBigIniFile settings(ConfigFileName());
    QStringList list;
    settings.ReadList(QStringLiteral("Categories"), list, QString());
    return list;
}

// Has to run before an editor is created for its boxes to show the list; UpdateFile is the step
// that brings the list to disk.
void storeCategories(const QStringList& list) {
    TBigIniFile settings(ConfigFileName());
    settings.WriteList(QStringLiteral("Categories"), list);
    settings.UpdateFile();
}

NoteRecord sampleNote() {
    NoteRecord n;
    n.Title = QStringLiteral("Groceries");
    n.Note = {QStringLiteral("a long first line that the editor would wrap on a narrow screen "
                             "because it goes on and on and on without stopping"),
              QString(), QStringLiteral("third")};
    n.Subject = QStringLiteral("Home");
    n.Category = QStringLiteral("Errands");
    n.SubCategory = QStringLiteral("Weekly");
    n.Tags = QStringLiteral("FOOD");
    n.Fore = TColor(0x80000008); // clWindowText: a system colour stays as it was
    n.Back = 0x00A0FFFF;
    n.FontName = QStringLiteral("Some Font");
    n.URL = QStringLiteral("http://");
    n.AssociatedFile = QStringLiteral("/tmp/list.txt");
    n.Created = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5));
    n.Modified = QDateTime(QDate(2026, 6, 7), QTime(8, 9, 10));
    n.Comment = QStringLiteral("c");
    n.Remarks = QStringLiteral("r");
    n.Keywords = QStringLiteral("k1,k2");
    // Deliberately not in sorted order: the editor lists variables by name, so they come back as
    // Alpha, beta.
    n.Meta = {{QStringLiteral("beta"), QStringLiteral("2")},
              {QStringLiteral("Alpha"), QStringLiteral("1")}};
    return n;
}

} // namespace

class TestEditor : public QObject {
    Q_OBJECT

private:
    // Holds the data folder used by all tests and is removed together with the test object.
    QTemporaryDir m_home;
    // Filled by the opener set in initTestCase, in the order links are opened. Tests that check
    // several steps clear it in between.
    QList<QUrl> m_opened;

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3"); // the ISO stamps' offset: Paris
        tzset();
        QVERIFY(QDir().mkpath(AppDataDir()));
        SetDesktopOpenerForTesting([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    void cleanup() {
        QLocale::setDefault(QLocale::c());
        SetClockForTesting(nullptr);
    }
    void init() {
        QFile::remove(ConfigFileName());
        m_opened.clear();
        SetFileDialogAnswerForTesting({});
    }

    // The categories go to the settings file as the editor closes; when that write fails,
    // OK and Cancel still close it, the failure is said once, and OK's note is returned.
    void closesWhenTheSettingsCannotBeWritten_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("OK") << int(mrOK);
        QTest::newRow("Cancel") << int(mrCancel);
    }
    void closesWhenTheSettingsCannotBeWritten() {
        QFETCH(int, button);
        QTemporaryDir dir;
        // In a folder that is not there: read as empty, never written.
        const QString settings = dir.filePath(QStringLiteral("gone/settings.ini"));
        TfrmDLGEditor editor(nullptr, settings);
        // The handlers are registered before exec(), which does not return until the editor has
        // closed.
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [button](QWidget* w) {
            auto* e = static_cast<TfrmDLGEditor*>(w);
            e->txtTitle->setText(QStringLiteral("kept"));
            e->memNote->setPlainText(QStringLiteral("body"));
            ModalDriver::ClickButton(e, button == mrOK ? QStringLiteral("OK")
                                                       : QStringLiteral("Cancel"));
        });
        int reports = 0;
        // Counts the message boxes and closes each one, since an open box would keep the editor
        // from finishing.
        driver.Answer("QMessageBox", QStringLiteral("ErrorMessage"), [&reports](QWidget* w) {
            ++reports;
            w->close();
        });
        driver.Forbid();
        const int result = editor.exec();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        // The failed write must not change the outcome: the result is still the button that was
        // pressed.
        QCOMPARE(result, button);
        QCOMPARE(reports, 1);
        QVERIFY(!editor.isVisible());
        // The fields stay readable after the dialog has closed, with Cancel as well as with OK.
        QCOMPARE(editor.ReadNote().Title, QStringLiteral("kept"));
    }

    // A note created under fr_FR and edited under another region: the editor shows its
    // creation stamp (the moment where the keys read as one, else the stored texts as they
    // stand, never today), OK keeps the stored keys, and the edit's own moment is written
    // anew as the modification.
    void editKeepsAnotherRegionsCreation_data() { AddCrossRegionStampRows(); }
    void editKeepsAnotherRegionsCreation() {
        QFETCH(QString, reader);
        QFETCH(QDateTime, created);
        QFETCH(bool, iso);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.Jotwell"));
        QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
        {
            TBigIniFile doc(path);
            NoteRecord note;
            note.NoteId = StampedId;
            note.Title = QStringLiteral("Dentist");
            note.Note = {QStringLiteral("Tuesday")};
            note.Created = created;
            note.Modified = created.addDays(1);
            StoreNote(doc, note, TStoreMode::Add);
            if (!iso) { // as an older Jotwell wrote it
                doc.DeleteKey(StampedId, QStringLiteral("CreatedISO"));
                doc.DeleteKey(StampedId, QStringLiteral("ModifiedISO"));
                doc.UpdateFile();
            }
        }
        const QStringList stored = stampTexts(path);

        QLocale::setDefault(QLocale(reader));
        SetClockForTesting(editClock);
        TfrmMain main;
        main.FormCreate({path});
        TfrmDLGEditor editor(nullptr, main.SettingsFile());
        FillEditorForEdit(editor, main, StampedId);
        const bool asMoment = iso || readable;
        QCOMPARE(editor.deCreated->isVisibleTo(editor.pgDateTime), asMoment);
        QCOMPARE(editor.teCreated->isVisibleTo(editor.pgDateTime), asMoment);
        QCOMPARE(editor.txtCreatedDate->isVisibleTo(editor.pgDateTime), !asMoment);
        QCOMPARE(editor.txtCreatedTime->isVisibleTo(editor.pgDateTime), !asMoment);
        if (asMoment) {
            QCOMPARE(editor.deCreated->date(), created.date());
            QCOMPARE(editor.teCreated->time(), created.time());
        } else {
            QCOMPARE(editor.txtCreatedDate->text(), stored[0]);
            QCOMPARE(editor.txtCreatedTime->text(), stored[1]);
            QVERIFY(editor.txtCreatedDate->isReadOnly());
        }
        QVERIFY(editor.deModified->isVisibleTo(editor.pgDateTime));
        QVERIFY(!editor.txtModifiedDate->isVisibleTo(editor.pgDateTime));
        QCOMPARE(editor.deModified->date(), editClock().date());
        QCOMPARE(editor.teModified->time(), editClock().time());

        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [](QWidget* w) {
            auto* e = static_cast<TfrmDLGEditor*>(w);
            e->txtTitle->setText(QStringLiteral("Dentist at nine"));
            QTRY_VERIFY(e->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
            ModalDriver::ClickButton(e, QStringLiteral("OK"));
        });
        QCOMPARE(editor.exec(), mrOK);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(StoreEditedNote(editor, main, StampedId).has_value());
        QCOMPARE(TBigIniFile(path).ReadString(StampedId, QStringLiteral("Title"), QString()),
                 QStringLiteral("Dentist at nine"));
        const QStringList after = stampTexts(path);
        QCOMPARE(after.mid(0, 3), stored.mid(0, 3));
        QCOMPARE(after.mid(3),
                 (QStringList{DateToText(editClock().date()), TimeToText(editClock().time()),
                              QStringLiteral("2027-06-01T12:30:45+02:00")}));
    }

    void pagesAndControls() {
        TfrmDLGEditor editor;
        QCOMPARE(editor.windowTitle(), QStringLiteral("Jotwell Note Editor"));
        QCOMPARE(editor.nbSelector->currentWidget(), editor.pgNote);
        // The order of the tree, which differs from that of the page stack: Options is last in the
        // tree but has stack index 3, and Dates/Times is fourth in the tree but has stack index 4.
        // Picking a page by the tree's row number would swap them.
        const QList<QPair<QString, QWidget*>> order = {
            {QStringLiteral("Note"), editor.pgNote},
            {QStringLiteral("Properties"), editor.pgProperties},
            {QStringLiteral("Style"), editor.pgStyle},
            {QStringLiteral("Dates/Times"), editor.pgDateTime},
            {QStringLiteral("Meta Data"), editor.pgMeta},
            {QStringLiteral("Options"), editor.Page4},
        };
        QCOMPARE(editor.tvSelector->topLevelItemCount(), 6);
        for (int i = 0; i < 6; ++i) {
            QTreeWidgetItem* node = editor.tvSelector->topLevelItem(i);
            QCOMPARE(node->text(0), order[i].first);
            editor.tvSelector->setCurrentItem(node);
            QCOMPARE(editor.nbSelector->currentWidget(), order[i].second);
        }
        QCOMPARE(editor.nbSelector->indexOf(editor.Page4), 3);
        QCOMPARE(editor.nbSelector->indexOf(editor.pgDateTime), 4);
        // Looks the controls up by object name, so renaming one in the editor breaks this list
        // even when the member keeps its name. The name is passed on as the failure message.
        for (const char* name :
             {"txtTitle",      "memNote",        "tbNote",          "txtRemarks",
              "txtTags",       "txtSubject",     "cboCategory",     "cboSubCategory",
              "txtURL",        "btnClipToNotes", "feFile",          "btnLaunchFileDir",
              "btnLaunchFile", "txtComment",     "txtKeywords",     "cbFore",
              "cbBack",        "cboFont",        "chkShowNoteForm", "deCreated",
              "teCreated",     "deModified",     "teModified",      "lvMeta",
              "ToolBar1",      "ButtonPanel1",   "tmrUpdate"})
            QVERIFY2(editor.findChild<QObject*>(QString::fromLatin1(name)), name);
        QCOMPARE(editor.txtTitle->toolTip(), QStringLiteral("Enter a Title (Required Field)"));
        QCOMPARE(editor.btnClipToNotes->toolTip(), QStringLiteral("Clip Page to Notes"));
        QCOMPARE(editor.chkShowNoteForm->text(), QStringLiteral("Show Note Form for this Note ? "));
        QVERIFY(editor.deCreated->isReadOnly());
        QCOMPARE(editor.lvMeta->headerItem()->text(0), QStringLiteral("Variable"));
        QCOMPARE(editor.lvMeta->columnWidth(1), 650);
    }

    void actions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("new") << "actNoteNew"
                             << "&New" << QKeySequence(QStringLiteral("Ctrl+N"));
        QTest::newRow("open") << "actNoteOpen"
                              << "&Open" << QKeySequence(QStringLiteral("Ctrl+O"));
        QTest::newRow("save as") << "actNoteSaveAs"
                                 << "Save &As..." << QKeySequence(QStringLiteral("F12"));
        QTest::newRow("cut") << "actEditCut"
                             << "Cu&t" << QKeySequence(QStringLiteral("Ctrl+X"));
        QTest::newRow("copy") << "actEditCopy"
                              << "&Copy" << QKeySequence(QStringLiteral("Ctrl+C"));
        QTest::newRow("paste") << "actEditPaste"
                               << "&Paste" << QKeySequence(QStringLiteral("Ctrl+V"));
        QTest::newRow("meta add") << "actMetaAdd"
                                  << "&Add" << QKeySequence(QStringLiteral("Ctrl+Shift+A"));
        QTest::newRow("meta edit") << "actMetaEdit"
                                   << "&Edit" << QKeySequence(QStringLiteral("Ctrl+E"));
        QTest::newRow("meta delete") << "actMetaDelete"
                                     << "&Delete" << QKeySequence(QStringLiteral("Ctrl+Del"));
    }
    // Finds each action by object name and checks caption and shortcut only; what the actions do
    // is covered by the tests further down.
    void actions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, key);
        TfrmDLGEditor editor;
        auto* action = editor.findChild<QAction*>(name);
        // A missing action ends the test here, before the pointer is used.
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), key);
    }

    void validation() {
        TfrmDLGEditor editor;
        editor.show();
        QPushButton* ok = editor.ButtonPanel1->button(QDialogButtonBox::Ok);
        QVERIFY(!ok->isEnabled());
        editor.txtTitle->setText(QStringLiteral("  \t "));
        editor.memNote->setPlainText(QStringLiteral(" \n\n \t\n"));
        // The check the timer runs, run now: a wait would assert nothing on a slow machine.
        editor.tmrUpdateTimer();
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(editor.txtTitle, QStringLiteral("x"));
        editor.tmrUpdateTimer();
        QVERIFY(!ok->isEnabled()); // the body is still blank
        QTest::keyClicks(editor.memNote, QStringLiteral("y"));
        editor.tmrUpdateTimer();
        QVERIFY(ok->isEnabled());
        editor.txtTitle->setText(QStringLiteral("\x01\x02"));
        editor.tmrUpdateTimer();
        QVERIFY(!ok->isEnabled());
        // And the timer runs it by itself.
        QTest::keyClicks(editor.txtTitle, QStringLiteral("z"));
        QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), 1000);
    }

    void categories() {
        storeCategories({QStringLiteral("b"), QString(), QStringLiteral("A"), QStringLiteral("a")});
        {
            TfrmDLGEditor editor;
            // The empty entry is left out and "a" is taken as a repeat of "A". The first spelling
            // and the stored order are kept.
            QCOMPARE(comboItems(editor.cboCategory),
                     (QStringList{QStringLiteral("b"), QStringLiteral("A")}));
            QCOMPARE(comboItems(editor.cboSubCategory), comboItems(editor.cboCategory));
            QCOMPARE(editor.cboCategory->currentText(), QString());
            // Closing is what writes the list back, even with Cancel and without exec(). The file
            // then holds the cleaned list in sorted order.
            editor.done(mrCancel);
        }
        QCOMPARE(storedCategories(), (QStringList{QStringLiteral("A"), QStringLiteral("b")}));

        // A word typed into either box is kept even when the note is cancelled; one the list
        // holds in other capitals is not added again.
        ModalDriver driver;
        // The boxes are typed into while the editor runs modally. "Zeta" is new, while "B" matches
        // the stored "b" and must leave it as it is.
        driver.Answer("TfrmDLGEditor", QStringLiteral("frmDLGEditor"), [](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->cboCategory->setFocus();
            QTest::keyClicks(editor->cboCategory, QStringLiteral("Zeta"));
            editor->cboSubCategory->setFocus();
            QTest::keyClicks(editor->cboSubCategory, QStringLiteral("B"));
            ModalDriver::ClickButton(editor, QStringLiteral("Cancel"));
        });
        // Created after the first editor has gone out of scope, so it starts from the sorted list
        // that one wrote.
        TfrmDLGEditor editor;
        QCOMPARE(editor.exec(), mrCancel);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(storedCategories(),
                 (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("Zeta")}));
    }

    // The caller's pattern: preset, show, OK, read back.
    void presetAndReadBack() {
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            // The preset title is selected so that typing replaces it instead of adding to it.
            editor->txtTitle->selectAll();
            QTest::keyClicks(editor->txtTitle, QStringLiteral("Groceries 2"));
            // OK follows the typing with a delay, so the click has to wait for it. A failed check
            // in a handler leaves only the handler, not the test.
            QTRY_VERIFY(editor->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
            ModalDriver::ClickButton(editor, QStringLiteral("OK"));
        });
        const NoteRecord in = sampleNote();
        TfrmDLGEditor editor;
        editor.PresetNote(in);
        // Lines wrapped for display must not become lines of the note; the comparison of Note
        // below would then find more than three.
        editor.memNote->setFixedWidth(200); // wraps the first line on screen
        QCOMPARE(editor.exec(), mrOK);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        const NoteRecord out = editor.ReadNote();
        QCOMPARE(out.Title, QStringLiteral("Groceries 2"));
        QCOMPARE(out.Note, in.Note);
        QCOMPARE(out.Subject, in.Subject);
        QCOMPARE(out.Category, in.Category);
        QCOMPARE(out.SubCategory, in.SubCategory);
        QCOMPARE(out.Tags, in.Tags);
        QCOMPARE(ColorToString(out.Fore), QStringLiteral("clWindowText"));
        QCOMPARE(ColorToString(out.Back), QStringLiteral("$00A0FFFF"));
        QCOMPARE(out.FontName, in.FontName); // a name not in the list is kept as typed
        QCOMPARE(out.URL, in.URL);
        QCOMPARE(out.AssociatedFile, in.AssociatedFile);
        // Date and time are shown in separate controls and have to be joined again without losing
        // the seconds.
        QCOMPARE(out.Created, in.Created);
        QCOMPARE(out.Modified, in.Modified);
        QCOMPARE(out.Comment, in.Comment);
        QCOMPARE(out.Remarks, in.Remarks);
        QCOMPARE(out.Keywords, in.Keywords);
        // Rows are listed sorted by variable name, and read back in list order.
        QCOMPARE(out.Meta, (QList<NoteMeta>{{QStringLiteral("Alpha"), QStringLiteral("1")},
                                            {QStringLiteral("beta"), QStringLiteral("2")}}));
    }

    // Values of any length come back whole: a one-line field shows the start of a long value
    // (read-only), the body keeps its lines exactly, a line separator (U+2028) included,
    // before the editor is shown, once shown, and after an edit.
    void longValuesAndExactBody() {
        NoteRecord in = sampleNote();
        in.URL = QStringLiteral("http://x.org/") + QString(100000, QLatin1Char('u'));
        in.Comment = QString(40000, QLatin1Char('c')); // beyond what a line edit holds
        in.Meta = {{QStringLiteral("big"), QString(50000, QLatin1Char('m'))}};
        // QPlainTextEdit::toPlainText() turns U+2028 into a line feed, so reading the body that
        // way would split the first line and give three lines instead of two.
        in.Note = {QStringLiteral("one\u2028still one"), QString(200000, QLatin1Char('b'))};
        TfrmDLGEditor editor;
        editor.PresetNote(in);
        QVERIFY(editor.txtURL->isReadOnly());
        // The field holds at most MaxShownChars characters of the value plus one more, so ReadNote
        // cannot take the value from the widget. Being read-only keeps the shown part from being
        // edited apart from the full value.
        QVERIFY(editor.txtURL->text().size() <= MaxShownChars + 1);
        QVERIFY(!editor.txtTitle->isReadOnly());
        // The editor has not been shown yet, so acceptance must not depend on a visible window.
        QVERIFY(editor.CanAccept());
        // Used before and after showing. A QCOMPARE that fails in here returns from the lambda
        // only; the test is marked as failed but goes on.
        const auto same = [&in](const NoteRecord& out) {
            QCOMPARE(out.URL, in.URL);
            QCOMPARE(out.Comment, in.Comment);
            QCOMPARE(out.Meta, in.Meta);
            QCOMPARE(out.Note, in.Note);
        };
        same(editor.ReadNote());
        editor.show();
        // Two note lines give two blocks; the line separator stays inside the first.
        QCOMPARE(editor.memNote->document()->blockCount(), 2);
        same(editor.ReadNote());
        editor.memNote->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor.memNote, QStringLiteral("!"));
        // The edit at the end changes the last line alone. The first must keep its U+2028 even
        // though the body is now read after a change by the user.
        QCOMPARE(editor.ReadNote().Note, (QStringList{in.Note[0], in.Note[1] + QLatin1Char('!')}));

        // A short value makes the field an ordinary one again.
        in.URL = QStringLiteral("http://short.org");
        // The same editor is preset again, so the long value remembered from before has to be
        // dropped; otherwise ReadNote would still return it.
        editor.PresetNote(in);
        QVERIFY(!editor.txtURL->isReadOnly());
        QCOMPARE(editor.ReadNote().URL, in.URL);
        editor.hide();
    }

    // Shift+Enter breaks the line as Enter does: the stored body has two lines, not one
    // with a soft break inside.
    void shiftEnterBreaksTheLine() {
        TfrmDLGEditor editor;
        editor.PresetNote(sampleNote());
        editor.memNote->clear();
        QTest::keyClicks(editor.memNote, QStringLiteral("one"));
        // By default Shift+Return puts a U+2028 into the block, which would leave "one" and "two"
        // in a single stored line.
        QTest::keyClick(editor.memNote, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(editor.memNote, QStringLiteral("two"));
        // Enter on the number pad is a key of its own and arrives with the keypad modifier, so it
        // is checked separately.
        QTest::keyClick(editor.memNote, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
        QTest::keyClicks(editor.memNote, QStringLiteral("three"));
        QCOMPARE(editor.ReadNote().Note, (QStringList{"one", "two", "three"}));
    }

    void noteFormOptionAndBodyFont() {
        TfrmDLGEditor editor;
        QVERIFY(!editor.ShowNoteFormRequested());
        QVERIFY(editor.chkShowNoteForm->isEnabled());
        // With the note's form already open the option reads as requested and cannot be switched
        // off.
        editor.SetNoteFormOpen(true);
        QVERIFY(editor.ShowNoteFormRequested());
        QVERIFY(!editor.chkShowNoteForm->isEnabled());
        editor.SetBodyFont(QStringLiteral("No Such Font Anywhere"));
        // A family that is not installed is replaced by Courier New. QFont::family() returns the
        // name that was asked for, so this holds even on a system without that font.
        QCOMPARE(editor.memNote->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(editor.memNote->font().pointSize(), 11);
        const QStringList families = QFontDatabase::families();
        QVERIFY(!families.isEmpty());
        editor.SetBodyFont(families.first());
        QCOMPARE(editor.memNote->font().family(), families.first());
        QCOMPARE(comboItems(editor.cboFont), families);
        const QModelIndex first = editor.cboFont->model()->index(0, 0);
        QStyleOptionViewItem option;
        option.font = editor.cboFont->font();
        // The delegate gives each entry a row height of 16.
        QCOMPARE(editor.cboFont->itemDelegate()->sizeHint(option, first).height(), 16);
    }

    // Add with Enter in the contents, edit both name and contents, delete several rows:
    // No keeps them, closing the question deletes them.
    void metaData() {
        ModalDriver driver;
        bool okDisabledWhenEmpty = false;
        QList<QStringList> afterEdit;
        int afterNo = -1;
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->tvSelector->setCurrentItem(editor->tvSelector->topLevelItem(4));
            editor->lvMeta->setFocus();
            QVERIFY(ModalDriver::Activate(editor));
            QTest::keyClick(editor->lvMeta, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
            ModalDriver::Click(editor, "btnMetaAdd");
            editor->lvMeta->clearSelection();
            editor->lvMeta->topLevelItem(0)->setSelected(true);
            QVERIFY(ModalDriver::Activate(editor));
            QTest::keyClick(editor->lvMeta, Qt::Key_E, Qt::ControlModifier);
            for (int i = 0; i < editor->lvMeta->topLevelItemCount(); ++i)
                afterEdit << QStringList{editor->lvMeta->topLevelItem(i)->text(0),
                                         editor->lvMeta->topLevelItem(i)->text(1)};
            editor->lvMeta->selectAll();
            ModalDriver::Click(editor, "btnMetaDelete");
            afterNo = editor->lvMeta->topLevelItemCount();
            QVERIFY(ModalDriver::Activate(editor));
            QTest::keyClick(editor->lvMeta, Qt::Key_Delete, Qt::ControlModifier);
            ModalDriver::ClickButton(editor, QStringLiteral("Cancel"));
        });
        driver.Answer("TfrmDLGMeta", QStringLiteral("frmDLGMeta"), [&](QWidget* w) {
            auto* meta = static_cast<TfrmDLGMeta*>(w);
            meta->tmrUpdateTimer();
            okDisabledWhenEmpty = !meta->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled();
            ModalDriver::Type(meta, "txtVariable", QStringLiteral("Zed"));
            ModalDriver::Type(meta, "memContents", QStringLiteral("last"));
            QTRY_VERIFY(meta->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
            QTest::keyClick(meta->memContents, Qt::Key_Return); // accepts, no line break
        });
        driver.Answer("TfrmDLGMeta", QString(), [](QWidget* w) {
            ModalDriver::Type(w, "txtVariable", QStringLiteral("Mid"));
            QTRY_VERIFY(static_cast<TfrmDLGMeta*>(w)
                            ->ButtonPanel1->button(QDialogButtonBox::Ok)
                            ->isEnabled());
            ModalDriver::ClickButton(w, QStringLiteral("OK"));
        });
        driver.Answer("TfrmDLGMeta", QString(), [](QWidget* w) {
            auto* meta = static_cast<TfrmDLGMeta*>(w);
            QCOMPARE(meta->txtVariable->text(), QStringLiteral("Mid"));
            meta->txtVariable->setText(QStringLiteral("Aardvark"));
            meta->memContents->setPlainText(QStringLiteral("new contents"));
            QTRY_VERIFY(meta->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
            ModalDriver::ClickButton(meta, QStringLiteral("OK"));
        });
        driver.Answer("TfrmAsk", QString(), [](QWidget* w) {
            QCOMPARE(static_cast<TfrmAsk*>(w)->Memo1->toPlainText(),
                     QStringLiteral("Okay to continue, items will be deleted?"));
            ModalDriver::Click(w, "BitBtn2");
        });
        driver.Answer("TfrmAsk", QString(), [](QWidget* w) { ModalDriver::CloseBox(w); });
        TfrmDLGEditor editor;
        editor.exec();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(okDisabledWhenEmpty);
        QCOMPARE(afterEdit,
                 (QList<QStringList>{{QStringLiteral("Aardvark"), QStringLiteral("new contents")},
                                     {QStringLiteral("Zed"), QStringLiteral("last")}}));
        QCOMPARE(afterNo, 2);
        QCOMPARE(editor.lvMeta->topLevelItemCount(), 0);
    }

    void newOpenSaveAs() {
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("saved.txt"));
        const QString loaded = dir.filePath(QStringLiteral("loaded.txt"));
        {
            QFile f(loaded);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("one\r\ntwo\rthree\n");
        }
        QList<FileDialogRequest> requests;
        QStringList answers{saved, loaded, QString()};
        SetFileDialogAnswerForTesting([&](const FileDialogRequest& r) {
            requests << r;
            return answers.takeFirst();
        });
        ModalDriver driver;
        driver.Answer("TfrmAsk", QString(), [](QWidget* w) { ModalDriver::Click(w, "BitBtn2"); });
        driver.Answer("TfrmAsk", QString(), [](QWidget* w) { ModalDriver::Click(w, "BitBtn1"); });

        TfrmDLGEditor editor;
        editor.memNote->setPlainText(QStringLiteral("alpha\nbeta"));
        editor.actNoteSaveAs->trigger();
        QFile out(saved);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("alpha\nbeta\n"));
        editor.actNoteOpen->trigger();
        QCOMPARE(editor.memNote->toPlainText(), QStringLiteral("one\ntwo\nthree"));
        editor.actNoteOpen->trigger(); // cancelled: nothing changes
        QCOMPARE(editor.memNote->toPlainText(), QStringLiteral("one\ntwo\nthree"));
        editor.actNoteNew->trigger(); // No
        QCOMPARE(editor.memNote->toPlainText(), QStringLiteral("one\ntwo\nthree"));
        editor.actNoteNew->trigger(); // Yes
        QCOMPARE(editor.memNote->toPlainText(), QString());
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));

        QCOMPARE(requests.size(), 3);
        QVERIFY(requests[0].Save);
        QCOMPARE(requests[0].Title, QStringLiteral("Save note as..."));
        QCOMPARE(requests[0].Filter, QStringLiteral("Text Files (*.txt)"));
        QCOMPARE(requests[0].DefaultSuffix, QStringLiteral("txt"));
        QVERIFY(!requests[1].Save);
        QCOMPARE(requests[1].Title, QStringLiteral("Load existing file..."));

        // A file that cannot be read is reported in the standard error report; the body stays.
        editor.memNote->setPlainText(QStringLiteral("kept"));
        SetFileDialogAnswerForTesting([&](const FileDialogRequest&) { return dir.path(); });
        QString reported;
        ModalDriver errors;
        errors.Answer("QMessageBox", QStringLiteral("ErrorMessage"), [&reported](QWidget* w) {
            reported = static_cast<QMessageBox*>(w)->text();
            w->close();
        });
        errors.Forbid();
        editor.actNoteOpen->trigger();
        QVERIFY2(errors.Finish(), qPrintable(errors.Failure()));
        QVERIFY2(reported.contains(QStringLiteral("Cannot")), qPrintable(reported));
        QCOMPARE(editor.memNote->toPlainText(), QStringLiteral("kept"));
    }

    void clipboardCommands() {
        TfrmDLGEditor editor;
        editor.memNote->setPlainText(QStringLiteral("hello world"));
        QTextCursor cursor = editor.memNote->textCursor();
        cursor.setPosition(0);
        // Selects the first five characters, "hello".
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        editor.memNote->setTextCursor(cursor);
        editor.actEditCopy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hello"));
        editor.actEditCut->trigger();
        QCOMPARE(editor.memNote->toPlainText(), QStringLiteral(" world"));
        // Cutting left the cursor at the start, so pasting restores the original text.
        editor.actEditPaste->trigger();
        QCOMPARE(editor.memNote->toPlainText(), QStringLiteral("hello world"));
    }

    void associatedFileAndUrl() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("present.txt"));
        QFile(file).open(QIODevice::WriteOnly);
        TfrmDLGEditor editor;

        editor.feFile->SetFileName(file);
        QTest::mouseClick(editor.btnLaunchFile, Qt::LeftButton);
        QTest::mouseClick(editor.btnLaunchFileDir, Qt::LeftButton);
        QCOMPARE(m_opened, (QList<QUrl>{QUrl::fromLocalFile(file),
                                        QUrl::fromLocalFile(dir.path() + QLatin1Char('/'))}));
        m_opened.clear();
        // A missing file opens nothing, but its folder still opens; no folder part, nothing.
        editor.feFile->SetFileName(dir.filePath(QStringLiteral("missing.txt")));
        QTest::mouseClick(editor.btnLaunchFile, Qt::LeftButton);
        QTest::mouseClick(editor.btnLaunchFileDir, Qt::LeftButton);
        editor.feFile->SetFileName(QStringLiteral("bare.txt"));
        QTest::mouseClick(editor.btnLaunchFileDir, Qt::LeftButton);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(dir.path() + QLatin1Char('/'))});
        m_opened.clear();

        // The browse button asks for a file with its own title.
        QString title;
        SetFileDialogAnswerForTesting([&](const FileDialogRequest& r) {
            title = r.Title;
            return file;
        });
        QTest::mouseClick(editor.feFile->BrowseButton, Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Select Associated File"));
        QCOMPARE(editor.feFile->FileName(), file);
    }

    // Both buttons open the same dialog class, so the first answer serves the tags and the second
    // the keywords, and the actions must be triggered in that order.
    void tagAndKeywordButtons() {
        ModalDriver driver;
        QString keywordCaption;
        driver.Answer("TfrmDLGTags", QString(), [](QWidget* w) {
            ModalDriver::Type(w, "txtTag", QStringLiteral("new"));
            // Return adds the typed tag to the dialog's list; OK then hands the list back, joined
            // by commas and in capitals.
            QTest::keyClick(ModalDriver::Find(w, "txtTag"), Qt::Key_Return);
            ModalDriver::ClickButton(w, QStringLiteral("OK"));
        });
        driver.Answer("TfrmDLGTags", QString(), [&](QWidget* w) {
            keywordCaption = w->windowTitle();
            ModalDriver::ClickButton(w, QStringLiteral("Cancel"));
        });
        TfrmDLGEditor editor;
        editor.txtTags->setText(QStringLiteral("A"));
        editor.actTagsButton->trigger();
        QCOMPARE(editor.txtTags->text(), QStringLiteral("A,NEW"));
        editor.txtKeywords->setText(QStringLiteral("x, y"));
        editor.actKeywordsButton->trigger();
        // Cancel leaves the text exactly as it was, the blank after the comma included.
        QCOMPARE(editor.txtKeywords->text(), QStringLiteral("x, y"));
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(keywordCaption, QStringLiteral("Keywords Editor"));

        editor.txtTags->clear();
        // Typing straight into the field raises the letters as well, not just the dialog.
        QTest::keyClicks(editor.txtTags, QStringLiteral("work,home"));
        QCOMPARE(editor.txtTags->text(), QStringLiteral("WORK,HOME"));
    }

    void colourButtons() {
        ModalDriver driver;
        QList<QColor> offered;
        driver.Answer("QColorDialog", QStringLiteral("ColorDialog1"), [&](QWidget* w) {
            auto* dialog = static_cast<QColorDialog*>(w);
            // Read while the dialog is open. The standard colours belong to QColorDialog as a
            // whole, not to one dialog, so they can be read without the instance.
            for (int i = 0; i < 20; ++i)
                offered << QColorDialog::standardColor(i);
            dialog->setCurrentColor(QColor(255, 0, 0));
            dialog->accept();
        });
        TfrmDLGEditor editor;
        // The click returns only after the handler has accepted the dialog, so the colour can be
        // read right below.
        QTest::mouseClick(editor.cbFore, Qt::LeftButton);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        // Pure red has a name of its own and is written as clRed, not as a hex number.
        QCOMPARE(ColorToString(editor.ReadNote().Fore), QStringLiteral("clRed"));
        QCOMPARE(offered.size(), 20);
        // The numbers in these comments have red in their lowest byte, the reverse of the usual
        // RGB order: 000080 has 80 in the red place and gives (128, 0, 0).
        QCOMPARE(offered[1], QColor(128, 0, 0)); // 000080 as the dialog stores it: maroon
        QCOMPARE(offered[4], QColor(0, 0, 128)); // 800000: navy
        QCOMPARE(offered[17], QColor(0xA6, 0xCA, 0xF0));
        QCOMPARE(offered[19], QColor(0xA0, 0xA0, 0xA4));
    }
};

// Widgets, the clipboard and fonts need a full QApplication, which the guiless variant does not
// create.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
