// What a user sees before doing anything: real icons, a ribbon that fits, a status line that
// only the viewer writes, lists that move by rows, fields that show their start, one date
// form, windows whose frame is on the screen.

#include "dialogs/uDLGRestore.h"
#include "dialogs/uDLGSearch.h"
#include "dialogs/uDLGSearchKeywords.h"
#include "dialogs/uDLGSearchMeta.h"
#include "dialogs/uDLGTagEditor.h"
#include "dialogs/uDLGTagSelector.h"
#include "dialogs/uDLGTags.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"
#include "editing/uDLGMeta.h"
#include "editing/uNote.h"
#include "platform/Look.h"
#include "platform/RibbonBar.h"
#include "platform/ScreenPlace.h"
#include "shell/uMain.h"
#include "support/TestSupport.h"
#include "support/ViewerSession.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeWidget>

namespace {

QByteArray manyNotes(int count) {
    QByteArray bytes = "[Content]\r\nCount=" + QByteArray::number(count) + "\r\n";
    for (int i = 0; i < count; ++i)
        bytes += QByteArray::number(i + 1) + "={N" + QByteArray::number(i) + "}\r\n";
    bytes += "\r\n";
    for (int i = 0; i < count; ++i)
        bytes += "[{N" + QByteArray::number(i) + "}]\r\nTitle=note " + QByteArray::number(i) +
                 "\r\n\r\n";
    return bytes;
}

} // namespace

class TestLook : public QObject {
    Q_OBJECT

private:
    TViewerSession m_session;

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        ApplyJotwellLook(*qApp);
    }
    void init() {
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        m_session.Begin(QStringLiteral("notes.Jotwell"));
        m_session.Start(manyNotes(60));
    }
    void cleanup() {
        m_session.End();
        QLocale::setDefault(QLocale::c());
    }

    // The look follows what the session says: its palette's lightness, GTK_THEME, the name
    // of its icon theme; nothing said is the built-in dark look. The icon theme comes in
    // the variant that matches the look.
    void lookFollowsTheDesktop_data() {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QString>("gtkTheme");
        QTest::addColumn<QString>("iconTheme");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("icons");
        const QColor qtDefault(0xEF, 0xEF, 0xEF);
        const QStringList none;
        QTest::newRow("nothing said") << qtDefault << ""
                                      << "hicolor" << true << "breeze-dark";
        QTest::newRow("light icon theme") << qtDefault << ""
                                          << "breeze" << false << "breeze";
        QTest::newRow("dark icon theme") << qtDefault << ""
                                         << "breeze-dark" << true << "breeze-dark";
        QTest::newRow("dark GTK theme, light icons") << qtDefault << "Adwaita:dark"
                                                     << "breeze" << true << "breeze-dark";
        QTest::newRow("light GTK theme") << qtDefault << "Adwaita"
                                         << "" << false << "breeze";
        QTest::newRow("dark palette of the platform") << QColor(0x31, 0x36, 0x3B) << ""
                                                      << "breeze" << true << "breeze-dark";
        QTest::newRow("light palette of the platform") << QColor(0xF0, 0xF0, 0xF5) << "Adwaita:dark"
                                                       << "breeze-dark" << false << "breeze";
        QTest::newRow("theme without variants") << qtDefault << ""
                                                << "Adwaita" << false << "Adwaita";
    }
    void lookFollowsTheDesktop() {
        QFETCH(QColor, window);
        QFETCH(QString, gtkTheme);
        QFETCH(QString, iconTheme);
        QFETCH(bool, dark);
        QFETCH(QString, icons);
        const QByteArray savedGtk = qgetenv("GTK_THEME");
        const QByteArray savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("XDG_CURRENT_DESKTOP");
        if (gtkTheme.isEmpty())
            qunsetenv("GTK_THEME");
        else
            qputenv("GTK_THEME", gtkTheme.toUtf8());
        const QPalette palette(Qt::black, window); // Qt's own: black on #EFEFEF
        const TDesktopLook desktop = ReadDesktopLook(palette, iconTheme);
        qputenv("GTK_THEME", savedGtk);
        qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
        QCOMPARE(ChooseDarkLook(desktop), dark);
        const QStringList installed{"breeze", "breeze-dark", "Adwaita", "hicolor"};
        QCOMPARE(ChooseIconTheme(desktop.IconTheme, dark, installed), icons);
    }

    // Every picture the windows ask for by name is in the icon theme Jotwell installs: no
    // drawn letter stands in for a real icon.
    void everyIconIsInTheTheme() {
        TfrmMain* main = m_session.Main.get();
        main->OpenNoteForm(QStringLiteral("{N0}"));
        TfrmDLGEditor editor;
        TfrmDLGMeta meta;
        TfrmDLGTags tags;
        TfrmDLGTagSelector selector;
        TfrmDLGTagEditor tagEditor;
        TfrmDLGSearch search;
        TfrmDLGSearchMeta searchMeta;
        TfrmDLGSearchKeyword searchKeywords;
        TfrmDLGRestore restore(nullptr, QStringLiteral("notes.Jotwell"), {});
        main->popMainPopup();
        emit main->mnuSendToClip->aboutToShow();
        QStringList missing;
        for (const QString& name : RequestedIconNames())
            if (!QIcon::hasThemeIcon(name))
                missing << name;
        QVERIFY2(RequestedIconNames().size() > 30, "the windows asked for their icons");
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the theme \"%1\": %2")
                                                   .arg(QIcon::themeName(), missing.join(u' '))));
    }

    // At the design width and at a small screen's width every tab fits without a scroll bar;
    // only the tab that needs it packs its buttons.
    void theRibbonFits_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("design width") << 1067;
        QTest::newRow("800 wide") << 780;
        QTest::newRow("maximised at 1280") << 1280;
    }
    void theRibbonFits() {
        QFETCH(int, width);
        TfrmViewer* viewer = m_session.Viewer();
        viewer->resize(width, 600);
        viewer->show();
        TRibbonBar* ribbon = viewer->spkViewer;
        QVERIFY(ribbon->findChildren<QScrollBar*>().isEmpty());
        for (int tab = 0; tab < ribbon->TabCount(); ++tab) {
            ribbon->SetCurrentTab(tab);
            QApplication::processEvents();
            QVERIFY2(ribbon->TabPage(tab)->sizeHint().width() <= ribbon->Pages->width(),
                     qPrintable(QStringLiteral("tab %1 needs %2 of %3")
                                    .arg(ribbon->Tabs->tabText(tab))
                                    .arg(ribbon->TabPage(tab)->sizeHint().width())
                                    .arg(ribbon->Pages->width())));
        }
        if (width >= 1280)
            QCOMPARE(ribbon->TabLevel(1), 0); // room enough: large buttons
        ribbon->SetCurrentTab(0);
    }

    // Pointing at menu items and buttons leaves the viewer's own status text in place.
    void statusTipsLeaveTheStatusLine() {
        TfrmViewer* viewer = m_session.Viewer();
        const QString loaded = viewer->StatusText();
        QVERIFY(loaded.contains(QStringLiteral("Loaded @")));
        viewer->actFileSave->setStatusTip(QStringLiteral("Save the document"));
        viewer->actFileSave->showStatusText(viewer);
        QStatusTipEvent empty{QString()};
        QApplication::sendEvent(viewer, &empty);
        QCOMPARE(viewer->StatusText(), loaded);
    }

    // OK and Cancel of every button box carry access keys (Alt+O, Alt+C: pressed for real in
    // the end-to-end tests); other buttons keep their text.
    void buttonBoxesHaveAccessKeys() {
        QDialog dialog;
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QPushButton* other = box.addButton(QStringLiteral("Restore"), QDialogButtonBox::ActionRole);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("&OK"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("&Cancel"));
        QCOMPARE(other->text(), QStringLiteral("Restore"));
    }

    // Home and End move through the notes, not the columns.
    void homeAndEndGoByRows() {
        TfrmViewer* viewer = m_session.Viewer();
        viewer->show();
        viewer->lvNotes->setFocus();
        viewer->SelectRows({5});
        viewer->lvNotes->setCurrentIndex(viewer->Notes->index(5, 2));
        QTest::keyClick(viewer->lvNotes, Qt::Key_End);
        QCOMPARE(viewer->lvNotes->currentIndex().row(), 59);
        QTest::keyClick(viewer->lvNotes, Qt::Key_Home);
        QCOMPARE(viewer->lvNotes->currentIndex().row(), 0);
    }

    // A long address shows its start; the dates read as the titles write them.
    void fieldsShowTheirStartAndOneDateForm() {
        TfrmDLGEditor editor;
        NoteRecord note;
        note.Title = QStringLiteral("t");
        note.URL = QStringLiteral("https://example.org/") + QStringLiteral("x").repeated(300);
        note.Created = note.Modified = QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7));
        editor.PresetNote(note);
        QCOMPARE(editor.txtURL->cursorPosition(), 0);
        QCOMPARE(editor.deCreated->text(), DateToText(QDate(2026, 12, 15)));
        QCOMPARE(editor.teCreated->text(), TimeToText(QTime(9, 5, 7)));
        QVERIFY(NoteTitlePreset(note.Created).contains(editor.deCreated->text()));
    }

    // A window larger than the screen, or standing above it, is moved and shrunk so that its
    // whole frame shows.
    void framesFitTheScreen_data() {
        QTest::addColumn<QRect>("inside");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("fits already") << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
        QTest::newRow("title above the top")
            << QRect(100, 10, 400, 300) << QRect(100, 26, 400, 300);
        QTest::newRow("taller than the screen")
            << QRect(-50, -10, 1024, 752) << QRect(2, 26, 796, 572);
        QTest::newRow("off the right") << QRect(700, 100, 400, 300) << QRect(398, 100, 400, 300);
    }
    void framesFitTheScreen() {
        QFETCH(QRect, inside);
        QFETCH(QRect, fitted);
        QCOMPARE(
            FitFrameInto(inside, QMargins(2, 26, 2, 2), QRect(0, 0, 800, 600), QSize(200, 100)),
            fitted);
    }
};

QTEST_MAIN(TestLook)
#include "tst_look.moc"
