// The searches through the real dialogs: settings kept per document, Cancel, the meta-data
// dialog's rules, the status text, select by title, terms with line breaks.

#include "dialogs/uDLGInputTXT.h"
#include "dialogs/uDLGSearch.h"
#include "dialogs/uDLGSearchKeywords.h"
#include "dialogs/uDLGSearchMeta.h"
#include "shell/uMain.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "support/ViewerSession.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

// 1 234 notes titled "hit" and 10 titled "miss", with tags and keywords; no notices, which
// would write the status line here (there is no notification area).
QByteArray document() {
    QByteArray content = "[Options]\r\nDoNotifier=0\r\n\r\n[Content]\r\nCount=1244\r\n";
    QByteArray notes;
    for (int i = 1; i <= 1244; ++i) {
        const QByteArray id = "{" + QByteArray::number(i) + "}";
        content += QByteArray::number(i) + "=" + id + "\r\n";
        notes += "[" + id + "]\r\nTitle=" + (i <= 1234 ? "hit" : "miss") +
                 "\r\nTags=" + (i % 2 ? "Work" : "home") +
                 "\r\nKeywords=" + (i == 1244 ? "party" : "none") + "\r\n\r\n";
    }
    return content + "\r\n" + notes;
}

} // namespace

class TestViewerSearch : public QObject {
    Q_OBJECT

private:
    TViewerSession m_session;
    TfrmViewer* viewer() { return m_session.Viewer(); }

private slots:
    void initTestCase() { SilencePlatformNoise(); }
    void init() {
        m_session.Begin(QStringLiteral("many.Jotwell"));
        m_session.Start(document());
    }
    void cleanup() { m_session.End(); }

    // The field search selects, says how many with thousands separated, and remembers its
    // text, type and option in this document only; Cancel changes nothing.
    void fieldSearchAndItsSettings() {
        TfrmViewer* v = viewer();
        ModalDriver driver;
        driver.Answer("TfrmDLGSearch", QString(), [](QWidget* w) {
            auto* d = static_cast<TfrmDLGSearch*>(w);
            QCOMPARE(d->windowTitle(), QStringLiteral("Jotwell Search"));
            QCOMPARE(d->txtSearch->text(), QString());
            QCOMPARE(d->SearchType(), 0);
            ModalDriver::Type(d, "txtSearch", QStringLiteral("hit"));
            ModalDriver::ClickButton(d, QStringLiteral("OK"));
        });
        v->actSearchSearch->trigger();
        QCOMPARE(v->SelectedRows().size(), 1234);
        QCOMPARE(v->StatusText(), QStringLiteral("Search: [hit] : Count (1,234)"));
        QCOMPARE(v->focusWidget(), v->lvNotes); // the list has the keyboard focus

        driver.Answer("TfrmDLGSearch", QString(), [](QWidget* w) {
            auto* d = static_cast<TfrmDLGSearch*>(w);
            QCOMPARE(d->txtSearch->text(), QStringLiteral("hit"));
            d->txtSearch->setText(QStringLiteral("Work"));
            d->SetSearchType(4);
            d->SetOptionTicked(true);
            ModalDriver::ClickButton(d, QStringLiteral("OK"));
        });
        v->actSearchSearch->trigger();
        QCOMPARE(v->SelectedRows().size(), 622);
        const QByteArray stored = ReadBytes(m_session.Doc);
        QVERIFY(stored.contains("LastSearch=Work\r\nLastSearchType=4\r\n"
                                "SearchOptions_CaseSensitive=1\r\n"));

        // Cancel: neither the selection nor the settings change.
        driver.Answer("TfrmDLGSearch", QString(), [](QWidget* w) {
            auto* d = static_cast<TfrmDLGSearch*>(w);
            QCOMPARE(d->txtSearch->text(), QStringLiteral("Work"));
            QCOMPARE(d->SearchType(), 4);
            QVERIFY(d->OptionTicked());
            d->txtSearch->setText(QStringLiteral("miss"));
            ModalDriver::ClickButton(d, QStringLiteral("Cancel"));
        });
        v->actSearchSearch->trigger();
        QCOMPARE(v->SelectedRows().size(), 622);
        QCOMPARE(ReadBytes(m_session.Doc), stored);

        // Another document shows its own (none yet).
        const QString other = m_session.Home->filePath(QStringLiteral("other.Jotwell"));
        WriteBytes(other, "[Options]\r\nInitials=Ot\r\n\r\n");
        m_session.Main->OpenDocumentFile(other);
        driver.Answer("TfrmDLGSearch", QString(), [](QWidget* w) {
            auto* d = static_cast<TfrmDLGSearch*>(w);
            QCOMPARE(d->txtSearch->text(), QString());
            QCOMPARE(d->SearchType(), 0);
            QVERIFY(!d->OptionTicked());
            ModalDriver::CloseBox(w);
        });
        v->actSearchSearch->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
    }

    // The variable is asked for only for "Search Supplied Variable"; the settings are kept;
    // no status text is set.
    void metaDataDialog() {
        ModalDriver driver;
        driver.Answer("TfrmDLGSearchMeta", QString(), [](QWidget* w) {
            auto* d = static_cast<TfrmDLGSearchMeta*>(w);
            QPushButton* ok = d->ButtonPanel1->button(QDialogButtonBox::Ok);
            QVERIFY(!ok->isEnabled());
            QVERIFY(!d->txtVariable->isEnabled());
            d->txtSearch->setText(QStringLiteral("   "));
            QTRY_VERIFY(!ok->isEnabled() && d->tmrUpdate->isActive());
            d->txtSearch->setText(QStringLiteral("x"));
            QTRY_VERIFY(ok->isEnabled());
            d->SetSearchType(1);
            QTRY_VERIFY(d->txtVariable->isEnabled());
            d->txtVariable->setText(QStringLiteral("Colour"));
            ok->click();
        });
        viewer()->SetStatusText(QStringLiteral("Search: [earlier] : Count (7)"));
        viewer()->actSearchMetaData->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(viewer()->SelectedRows().isEmpty()); // no note has variables
        QCOMPARE(viewer()->StatusText(), QStringLiteral("Search: [earlier] : Count (7)"));
        QVERIFY(
            ReadBytes(m_session.Doc)
                .contains("SearchMeta_Var=Colour\r\nSearchMeta_Search=x\r\nSearchMeta_Type=1\r\n"));
    }

    // A term is blank when nothing but characters up to 32 is left once they are trimmed from
    // both ends: a control character is blank, a no-break space is not.
    void metaDataTermTrimmed_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("blanks") << QStringLiteral("   ") << false;
        QTest::newRow("control characters") << QStringLiteral("\x01\t\x1f") << false;
        QTest::newRow("no-break space") << QStringLiteral("\u00a0") << true;
        QTest::newRow("a letter in blanks") << QStringLiteral(" x ") << true;
    }
    void metaDataTermTrimmed() {
        QFETCH(QString, term);
        QFETCH(bool, allowed);
        TfrmDLGSearchMeta dialog(viewer());
        dialog.txtSearch->setText(term);
        dialog.tmrUpdateTimer();
        QCOMPARE(dialog.ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled(), allowed);
    }

    // A term pasted with a line break is searched as it is; the document keeps it on one
    // line, and nothing is said about it.
    void fieldTermWithLineBreaks() {
        TfrmViewer* v = viewer();
        ModalDriver driver;
        driver.Forbid();
        driver.Answer("TfrmDLGSearch", QString(), [](QWidget* w) {
            auto* d = static_cast<TfrmDLGSearch*>(w);
            d->txtSearch->setText(QStringLiteral("hi\nt"));
            ModalDriver::ClickButton(d, QStringLiteral("OK"));
        });
        v->actSearchSearch->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(v->SelectedRows().isEmpty()); // no title holds the line break
        QCOMPARE(v->StatusText(), QStringLiteral("Search: [hi\nt] : Count (0)"));
        QVERIFY(ReadBytes(m_session.Doc).contains("\r\nLastSearch=hit\r\n"));
    }
    void metaDataTermWithLineBreaks() {
        TfrmViewer* v = viewer();
        ModalDriver driver;
        driver.Forbid();
        v->SelectRows({0, 1});
        driver.Answer("TfrmDLGSearchMeta", QString(), [](QWidget* w) {
            auto* d = static_cast<TfrmDLGSearchMeta*>(w);
            d->txtSearch->setText(QStringLiteral("x\r\ny"));
            d->SetSearchType(1);
            d->txtVariable->setText(QStringLiteral("Col\nour"));
            d->tmrUpdateTimer();
            d->ButtonPanel1->button(QDialogButtonBox::Ok)->click();
        });
        v->actSearchMetaData->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(v->SelectedRows().isEmpty()); // searched: no note has variables
        QVERIFY(
            ReadBytes(m_session.Doc).contains("SearchMeta_Var=Colour\r\nSearchMeta_Search=xy\r\n"));
    }

    // The keyword dialog is a window of its own (in the task bar); neither it nor select by
    // title sets a status text, and select by title leaves the focus where it was. A blank
    // term does nothing.
    void keywordsAndSelectByTitle() {
        TfrmViewer* v = viewer();
        ModalDriver driver;
        driver.Answer("TfrmDLGSearchKeyword", QString(), [](QWidget* w) {
            QVERIFY(w->windowFlags().testFlag(Qt::Window));
            QCOMPARE(w->windowType(), Qt::Window);
            ModalDriver::Type(w, "txtKeyword", QStringLiteral("art"));
            ModalDriver::ClickButton(w, QStringLiteral("OK"));
        });
        v->SetStatusText(QStringLiteral("Search: [earlier] : Count (7)"));
        v->actSearchKeywords->trigger();
        QCOMPARE(v->SelectedRows(), QList<int>{1243});
        QCOMPARE(v->StatusText(), QStringLiteral("Search: [earlier] : Count (7)"));
        driver.Answer("TfrmDLGInput", QString(), [](QWidget* w) {
            ModalDriver::Type(w, "txtInput", QStringLiteral("   "));
            ModalDriver::ClickButton(w, QStringLiteral("OK"));
        });
        v->actSelectBySearch->trigger();
        QCOMPARE(v->SelectedRows(), QList<int>{1243}); // unchanged
        v->lvTags->setFocus();
        QWidget* focused = v->focusWidget();
        driver.Answer("TfrmDLGInput", QString(), [](QWidget* w) {
            ModalDriver::Type(w, "txtInput", QStringLiteral("  MISS "));
            ModalDriver::ClickButton(w, QStringLiteral("OK"));
        });
        v->actSelectBySearch->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(v->SelectedRows().size(), 10);
        QCOMPARE(v->SelectedRows().first(), 1234);
        QCOMPARE(v->StatusText(), QStringLiteral("Search: [earlier] : Count (7)"));
        QCOMPARE(v->focusWidget(), focused);
    }

    // Select by title trims characters up to 32 from both ends, nothing else.
    void selectByTitleTrimmed_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("selected");
        QTest::newRow("control characters") << QStringLiteral("\x01miss\x1f") << 10;
        QTest::newRow("no-break space kept") << QStringLiteral("\u00a0miss") << 0;
        QTest::newRow("tabs") << QStringLiteral("\thit\t") << 1234;
    }
    void selectByTitleTrimmed() {
        QFETCH(QString, term);
        QFETCH(int, selected);
        TfrmViewer* v = viewer();
        v->SelectRows({0});
        ModalDriver driver;
        driver.Answer("TfrmDLGInput", QString(), [term](QWidget* w) {
            ModalDriver::Find<QLineEdit>(w, "txtInput")->setText(term);
            ModalDriver::ClickButton(w, QStringLiteral("OK"));
        });
        v->actSelectBySearch->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(v->SelectedRows().size(), selected);
    }
};

QTEST_MAIN(TestViewerSearch)
#include "tst_viewersearch.moc"
