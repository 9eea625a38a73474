// The settings dialog and the document properties dialog through the real commands of the
// main form and the viewer: what Cancel leaves alone, what OK writes and in which order, the
// list commands, the defaults, and the tray icon.

#include "dialogs/uAsk.h"
#include "dialogs/uDLGInputTXT.h"
#include "dialogs/uDLGOptions.h"
#include "dialogs/uDLGProperties.h"
#include "document/AppFolders.h"
#include "document/Autostart.h"
#include "document/Options.h"
#include "platform/ColorButton.h"
#include "platform/DialogPages.h"
#include "platform/GlobalKeys.h"
#include "shell/uMain.h"
#include "storage/uBigIni.h"
#include "storage/uHelpers.h"
#include "support/AskAnswers.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "viewer/uVIewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QByteArray section(const QByteArray& file, const QByteArray& name) {
    const qsizetype at = file.indexOf("[" + name + "]\r\n");
    if (at < 0)
        return {};
    const qsizetype end = file.indexOf("\r\n\r\n", at);
    return file.mid(at, end - at + 2);
}

void answerInput(ModalDriver& driver, const QString& text) {
    driver.Answer("TfrmDLGInput", QString(), [text](QWidget* w) {
        auto* input = static_cast<TfrmDLGInput*>(w);
        input->txtInput->setText(text);
        input->ButtonPanel1->button(QDialogButtonBox::Ok)->click();
    });
}

QStringList entries(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

} // namespace

class TestSettingsDialogs : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_doc;

    // A settings file as a first run leaves it, with these master lists.
    void writeSettings(const QStringList& categories, const QStringList& tags = {}) {
        {
            TfrmMain first;
            first.FormCreate({});
            first.actApplicationExitExecute();
        }
        TBigIniFile cfg(ConfigFileName());
        cfg.WriteList(QStringLiteral("Categories"), categories);
        cfg.WriteList(QStringLiteral("Tags"), tags);
    }

private slots:
    void initTestCase() { SilencePlatformNoise(); }
    void init() {
        m_home = UseFreshHome();
        m_doc = m_home->filePath(QStringLiteral("plans.Jotwell"));
        WriteBytes(m_doc, "[Content]\r\nCount=0\r\n\r\n");
    }

    // Every control changed, then Cancel: the settings file and the program as they were.
    void settingsCancel() {
        writeSettings({"Work"});
        TfrmMain main;
        main.FormCreate({m_doc});
        const QByteArray before = ReadBytes(ConfigFileName());
        const rOptions options = main.ApplicationOptions();
        ModalDriver driver;
        driver.Answer("TfrmDLGOptions", QString(), [](QWidget* w) {
            auto* d = static_cast<TfrmDLGOptions*>(w);
            for (QCheckBox* box : {d->chkShowNotifiers, d->chkDoBackup, d->chkAutoClip,
                                   d->chkAutoStart, d->chkReadableClips, d->chkSortTagPane,
                                   d->chkCautiousQuestions, d->chkAskBeforeDiscard,
                                   d->chkAskBeforeReplace, d->chkHelpHistory, d->chkReportHotKeys})
                box->setChecked(!box->isChecked());
            d->cbFore->SetButtonColor(0x123456);
            d->cbBack->SetButtonColor(0x654321);
            d->cboFont->setEditText(QStringLiteral("Other"));
            d->lbCats->clear();
            d->lbTags->addItem(QStringLiteral("NEW"));
            d->ButtonPanel1->button(QDialogButtonBox::Cancel)->click();
        });
        driver.Forbid();
        main.actApplicationSettings->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(ReadBytes(ConfigFileName()), before);
        QCOMPARE(main.ApplicationOptions().DefaultForeColor, options.DefaultForeColor);
        QCOMPARE(main.ApplicationOptions().DoBackup, options.DoBackup);
        QCOMPARE(main.ApplicationOptions().AutoClip, options.AutoClip);
        QCOMPARE(main.ApplicationOptions().FontName, options.FontName);
        QVERIFY(main.ApplicationOptions().Conveniences == TConveniences());
        QVERIFY(!QFileInfo::exists(AutostartEntryPath()));
        main.FormClose();
    }

    // Starting with the desktop is the user's autostart entry: OK writes it for this program,
    // the dialog shows whether it is there, and unticked it goes. An entry switched off by
    // the desktop (Hidden=true) shows as off.
    void autostartSwitch() {
        TfrmMain main;
        main.FormCreate({m_doc});
        const auto run = [&main](bool expected, bool wanted) {
            ModalDriver driver;
            bool shown = !expected;
            driver.Answer("TfrmDLGOptions", QString(), [&](QWidget* w) {
                auto* d = static_cast<TfrmDLGOptions*>(w);
                shown = d->chkAutoStart->isChecked();
                d->chkAutoStart->setChecked(wanted);
                d->ButtonPanel1->button(QDialogButtonBox::Ok)->click();
            });
            main.actApplicationSettings->trigger();
            QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
            QCOMPARE(shown, expected);
        };
        run(false, true);
        const QByteArray entry = ReadBytes(AutostartEntryPath());
        QVERIFY(AutostartEntryPath().startsWith(m_home->path()));
        QVERIFY2(entry.contains("\nExec=\"" +
                                QFile::encodeName(QCoreApplication::applicationFilePath()) +
                                "\"\n"),
                 entry.constData());
        run(true, true);
        run(true, false);
        QVERIFY(!QFileInfo::exists(AutostartEntryPath()));
        WriteBytes(AutostartEntryPath(),
                   "[Desktop Entry]\nType=Application\nExec=jotwell\nHidden=true\n");
        run(false, false);
        QVERIFY(QFileInfo::exists(AutostartEntryPath())); // left as the desktop has it
        main.FormClose();
    }

    // OK: the options in their order, colours by name or as "$" and eight digits, and the
    // list commands' rules (no duplicate on Add, capitals for tags, duplicates allowed on
    // Edit, blank entries dropped, Sort).
    void settingsOk() {
        writeSettings({"Work", "Zoo"}, {"WORK", "ALPHA"});
        TfrmMain main;
        main.FormCreate({m_doc});
        ModalDriver driver;
        QStringList cats, tags, shownKeys;
        bool mruEnabled = true;
        driver.Answer("TfrmDLGOptions", QString(), [&](QWidget* w) {
            auto* d = static_cast<TfrmDLGOptions*>(w);
            mruEnabled = d->cboMRUStyle->isEnabled();
            d->cbFore->SetButtonColor(0x0000FF); // red: a name
            d->cbBack->SetButtonColor(0x123456); // no name
            d->chkAutoClip->setChecked(true);
            shownKeys = {ShownKeys(d->kseAddNote->keySequence()),
                         ShownKeys(d->kseAddFromClipboard->keySequence()),
                         d->lblHotKeyRoute->text()};
            d->kseAddNote->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+J")));
            d->kseAddFromClipboard->clear();
            ModalDriver inner;
            answerInput(inner, QStringLiteral("work")); // there already: nothing
            answerInput(inner, QStringLiteral("Home")); // appended as typed
            answerInput(inner, QStringLiteral("Work")); // edit: a duplicate is allowed
            answerInput(inner, QStringLiteral("   "));  // edit to blanks: dropped on OK
            answerInput(inner, QStringLiteral("work")); // tag there already
            answerInput(inner, QStringLiteral("beta")); // tag appended in capitals
            AnswerAsk(inner, mrYes);                    // sort the tags
            AnswerAsk(inner, mrYes);                    // delete the selected tag
            d->btnAdd->click();
            d->btnAdd->click();
            d->lbCats->setCurrentRow(2);
            d->btnEdit->click();
            d->lbCats->setCurrentRow(1);
            d->btnEdit->click();
            d->btnTagAdd->click();
            d->btnTagAdd->click();
            d->btnTagSort->click();
            d->lbTags->setCurrentRow(0); // ALPHA
            d->btnTagDelete->click();
            QVERIFY2(inner.Finish(), qPrintable(inner.Failure()));
            cats = entries(d->lbCats);
            tags = entries(d->lbTags);
            d->ButtonPanel1->button(QDialogButtonBox::Ok)->click();
        });
        main.actApplicationSettings->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(!mruEnabled); // single instance on
        QCOMPARE(cats, (QStringList{"Work", "   ", "Work"}));
        QCOMPARE(tags, (QStringList{"BETA", "WORK"}));
        const QByteArray cfg = ReadBytes(ConfigFileName());
        QVERIFY2(section(cfg, "Options")
                     .contains("DefaultForeColor=clRed\r\nDefaultBackColor=$00123456\r\n"),
                 cfg.constData());
        QVERIFY(section(cfg, "Options").contains("AutoClip=1"));
        // The hot keys as they were (the defaults, and no way to take them here), then as
        // chosen: one changed, one cleared; both kept in the settings.
        QCOMPARE(shownKeys, (QStringList{"Ctrl+Super+A", "Ctrl+Shift+Super+A", "none"}));
        QVERIFY2(section(cfg, "Options")
                     .contains("HotKeyAddNote=Ctrl+Alt+J\r\nHotKeyAddFromClipboard=\r\n"),
                 cfg.constData());
        QCOMPARE(section(cfg, "Categories"),
                 QByteArray("[Categories]\r\nCount=2\r\n1=Work\r\n2=Work\r\n"));
        QCOMPARE(section(cfg, "Tags"), QByteArray("[Tags]\r\nCount=2\r\n1=BETA\r\n2=WORK\r\n"));
        QCOMPARE(main.ApplicationOptions().DefaultBackColor, TColor(0x123456));
        QVERIFY(main.ApplicationOptions().AutoClip);
        main.FormClose();

        // With the single instance off, the recent-files style can be chosen.
        QByteArray off = ReadBytes(ConfigFileName());
        off.replace("Unique=1", "Unique=0");
        WriteBytes(ConfigFileName(), off);
        TfrmMain again;
        again.FormCreate({m_doc});
        ModalDriver second;
        second.Answer("TfrmDLGOptions", QString(), [&](QWidget* w) {
            mruEnabled = static_cast<TfrmDLGOptions*>(w)->cboMRUStyle->isEnabled();
            ModalDriver::CloseBox(w);
        });
        again.actApplicationSettings->trigger();
        QVERIFY2(second.Finish(), qPrintable(second.Failure()));
        QVERIFY(mruEnabled);
        again.FormClose();
    }

    // The "Conveniences" page: a node and page of its own, every box off at first; OK keeps
    // what was ticked in the settings file and in the running program, and the next opening
    // shows it.
    void conveniencesPage() {
        TfrmMain main;
        main.FormCreate({m_doc});
        ModalDriver driver;
        QStringList captions;
        QList<bool> ticked;
        QString node;
        driver.Answer("TfrmDLGOptions", QString(), [&](QWidget* w) {
            auto* d = static_cast<TfrmDLGOptions*>(w);
            QTreeWidgetItem* item = d->tvSelector->topLevelItem(4);
            node = item ? item->text(0) : QString();
            d->tvSelector->setCurrentItem(item);
            QCOMPARE(d->nbSelector->currentWidget(), d->pgConveniences);
            for (QCheckBox* box : d->pgConveniences->findChildren<QCheckBox*>()) {
                captions << box->text();
                ticked << box->isChecked();
            }
            d->chkSortTagPane->setChecked(true);
            d->chkReportHotKeys->setChecked(true);
            d->ButtonPanel1->button(QDialogButtonBox::Ok)->click();
        });
        main.actApplicationSettings->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(node, QStringLiteral("Conveniences"));
        QCOMPARE(captions,
                 (QStringList{"Clip pages as readable text", "Sort the tag pane by name",
                              "Questions that delete or overwrite default to No",
                              "Ask before discarding a typed note",
                              "Ask before replacing an existing file", "Help window history",
                              "Tell me when a hot key cannot be taken"}));
        QCOMPARE(ticked, QList<bool>(7, false));
        TConveniences expected;
        expected.SortTagPane = true;
        expected.ReportHotKeys = true;
        QVERIFY(main.ApplicationOptions().Conveniences == expected);
        const QByteArray cfg = ReadBytes(ConfigFileName());
        QVERIFY2(section(cfg, "Options")
                     .contains("ClipReadableText=0\r\nSortTagPane=1\r\nQuestionsDefaultToNo=0\r\n"
                               "AskBeforeDiscardingNote=0\r\nAskBeforeReplacingFile=0\r\n"
                               "HelpHistory=0\r\nReportMissingHotKeys=1\r\n"),
                 cfg.constData());
        bool shown = false;
        driver.Answer("TfrmDLGOptions", QString(), [&](QWidget* w) {
            auto* d = static_cast<TfrmDLGOptions*>(w);
            shown = d->Conveniences() == expected;
            ModalDriver::CloseBox(w);
        });
        main.actApplicationSettings->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(shown);
        main.FormClose();
        QVERIFY(ReadAppSettings(ConfigFileName(), QString()).Options.Conveniences == expected);
    }

    // Enter on the list pages' delete question is Yes, as on every question, and No while
    // "Questions that delete or overwrite default to No" is ticked on the dialog.
    void deleteQuestionTakesEnter_data() {
        QTest::addColumn<bool>("cautious");
        QTest::newRow("plain") << false;
        QTest::newRow("cautious") << true;
    }
    void deleteQuestionTakesEnter() {
        QFETCH(bool, cautious);
        writeSettings({"Work", "Zoo"}, {"WORK"});
        TfrmMain main;
        main.FormCreate({m_doc});
        ModalDriver driver;
        QStringList cats, tags;
        driver.Answer("TfrmDLGOptions", QString(), [&](QWidget* w) {
            auto* d = static_cast<TfrmDLGOptions*>(w);
            d->chkCautiousQuestions->setChecked(cautious);
            ModalDriver inner;
            AnswerAsk(inner, AskEnter);
            AnswerAsk(inner, AskEnter);
            d->lbCats->setCurrentRow(0);
            d->btnDelete->click();
            d->lbTags->setCurrentRow(0);
            d->btnTagDelete->click();
            QVERIFY2(inner.Finish(), qPrintable(inner.Failure()));
            cats = entries(d->lbCats);
            tags = entries(d->lbTags);
            ModalDriver::CloseBox(w);
        });
        main.actApplicationSettings->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(cats, cautious ? (QStringList{"Work", "Zoo"}) : QStringList{"Zoo"});
        QCOMPARE(tags, cautious ? QStringList{"WORK"} : QStringList());
        main.FormClose();
    }

    // A document without Properties: the defaults shown; OK writes the eleven keys in their
    // order, the options, the notes with their tabs, and the tray icon shows the initials.
    void propertiesOk() {
        TfrmMain main;
        main.FormCreate({m_doc});
        ModalDriver driver;
        QString caption, title, author, url, website;
        driver.Answer("TfrmDLGProperties", QString(), [&](QWidget* w) {
            auto* d = static_cast<TfrmDLGProperties*>(w);
            caption = d->windowTitle();
            title = d->txtTitle->text();
            author = d->txtAuthor->text();
            url = d->txtURL->text();
            website = d->txtWebsite->text();
            d->txtSubject->setText(QStringLiteral("Sub & <ject>"));
            d->memNotes->setPlainText(QStringLiteral("a\tb\n\tc"));
            d->txtInitials->setText(QStringLiteral("Zz"));
            d->cbBack->SetButtonColor(0x00FFFF); // yellow
            d->ButtonPanel1->button(QDialogButtonBox::Ok)->click();
        });
        main.Viewer()->actFileProperties->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(caption, QStringLiteral("Jotwell :: File Properties [plans.Jotwell]"));
        QCOMPARE(title, QStringLiteral("plans"));
        QCOMPARE(author, GetLoginName());
        QCOMPARE(url, QStringLiteral("http://"));
        QCOMPARE(website, QStringLiteral("http://"));
        const QByteArray doc = ReadBytes(m_doc);
        QCOMPARE(section(doc, "Properties"),
                 "[Properties]\r\nTitle=plans\r\nSubject=Sub & <ject>\r\nCategory=\r\n"
                 "SubCategory=\r\nAssociatedURL=http://\r\nTags=\r\nAuthor=" +
                     GetLoginName().toUtf8() +
                     "\r\nCompany=\r\nCreatedFor=\r\nEmail=\r\nWebsite=http://\r\n");
        QCOMPARE(section(doc, "Properties_Notes"),
                 QByteArray("[Properties_Notes]\r\nCount=2\r\n1=a\tb\r\n2=\tc\r\n"));
        QVERIFY2(section(doc, "Options").contains("DefaultBackColor=clYellow"), doc.constData());
        QVERIFY(section(doc, "Options").contains("Initials=Zz"));
        QCOMPARE(main.DocumentInitials(), QStringLiteral("Zz"));
        QCOMPARE(main.DocumentOptions().DefaultBackColor, TColor(0x00FFFF));
        QCOMPARE(
            main.sysTray->icon().pixmap(24, 24).toImage(),
            DrawTrayIconPixmap(QStringLiteral("Zz"), QStringLiteral("plans.Jotwell")).toImage());

        // An empty memo stores a list with Count 0.
        ModalDriver again;
        again.Answer("TfrmDLGProperties", QString(), [](QWidget* w) {
            auto* d = static_cast<TfrmDLGProperties*>(w);
            d->memNotes->clear();
            d->ButtonPanel1->button(QDialogButtonBox::Ok)->click();
        });
        main.Viewer()->actFileProperties->trigger();
        QVERIFY2(again.Finish(), qPrintable(again.Failure()));
        QCOMPARE(section(ReadBytes(m_doc), "Properties_Notes"),
                 QByteArray("[Properties_Notes]\r\nCount=0\r\n"));
        main.FormClose();
    }

    // Cancel leaves the document alone, but a category typed in goes to the settings file;
    // the boxes offer each stored category once.
    void propertiesCancelKeepsCategories() {
        writeSettings({"b", "", "A", "a"});
        TfrmMain main;
        main.FormCreate({m_doc});
        const QByteArray before = ReadBytes(m_doc);
        ModalDriver driver;
        QStringList offered;
        driver.Answer("TfrmDLGProperties", QString(), [&](QWidget* w) {
            auto* d = static_cast<TfrmDLGProperties*>(w);
            for (int i = 0; i < d->cboSubCategory->count(); ++i)
                offered << d->cboSubCategory->itemText(i);
            d->cboCategory->setEditText(QStringLiteral("c"));
            d->txtTitle->setText(QStringLiteral("not stored"));
            d->ButtonPanel1->button(QDialogButtonBox::Cancel)->click();
        });
        driver.Forbid();
        main.actFileProperties->trigger(); // the tray's command hands over to the viewer
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(offered, (QStringList{"b", "A"}));
        QCOMPARE(ReadBytes(m_doc), before);
        QCOMPARE(section(ReadBytes(ConfigFileName()), "Categories"),
                 QByteArray("[Categories]\r\nCount=3\r\n1=A\r\n2=b\r\n3=c\r\n"));
        main.FormClose();
    }
};

QTEST_MAIN(TestSettingsDialogs)
#include "tst_settingsdialogs.moc"
