// The searches through the real dialogs: settings kept per document, Cancel, the meta-data
// dialog's rules, the status text, select by title.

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

namespace {

// 1 234 notes titled "hit" and 10 titled "miss", with tags and keywords.
QByteArray document() {
    QByteArray content = "[Content]\r\nCount=1244\r\n";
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

    // OK needs a term that is not blank; the variable is asked for only for "Search Supplied
    // Variable"; the settings are kept.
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
        viewer()->actSearchMetaData->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY(viewer()->SelectedRows().isEmpty()); // no note has variables
        // The status line tells this search's count, not the one before it.
        QCOMPARE(viewer()->StatusText(),
                 QStringLiteral("Search Meta Data: [Colour = x] : Count (0)"));
        QVERIFY(
            ReadBytes(m_session.Doc)
                .contains("SearchMeta_Var=Colour\r\nSearchMeta_Search=x\r\nSearchMeta_Type=1\r\n"));
    }

    // The keyword dialog is a window of its own (in the task bar); select by title trims
    // its term and a blank one does nothing.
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
        QCOMPARE(v->StatusText(), QStringLiteral("Search for Keywords: [art] : Count (1)"));
        driver.Answer("TfrmDLGInput", QString(), [](QWidget* w) {
            ModalDriver::Type(w, "txtInput", QStringLiteral("   "));
            ModalDriver::ClickButton(w, QStringLiteral("OK"));
        });
        v->actSelectBySearch->trigger();
        QCOMPARE(v->SelectedRows(), QList<int>{1243}); // unchanged
        driver.Answer("TfrmDLGInput", QString(), [](QWidget* w) {
            ModalDriver::Type(w, "txtInput", QStringLiteral("  MISS "));
            ModalDriver::ClickButton(w, QStringLiteral("OK"));
        });
        v->actSelectBySearch->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(v->SelectedRows().size(), 10);
        QCOMPARE(v->SelectedRows().first(), 1234);
        QCOMPARE(v->StatusText(), QStringLiteral("Select By Search: [MISS] : Count (10)"));
    }
};

QTEST_MAIN(TestViewerSearch)
#include "tst_viewersearch.moc"
