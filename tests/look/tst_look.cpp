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
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeEdit>
#include <QTreeWidget>

#include <memory>

// The desktop portal's Settings as the look asks them: Read answers with the answer set
// for the colour scheme, wrapped in as many variants as asked; without an answer the setting
// is unknown; a silent portal holds the call and never answers. It runs on a thread of its
// own, so what it is told and what it heard go through a lock.
class TFakePortalSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    void Set(const QVariant& answer, int wraps, bool silent) {
        const QMutexLocker lock(&m_lock);
        m_answer = answer;
        m_wraps = wraps;
        m_silent = silent;
        m_asked.clear();
    }
    // Namespace and key of each call since Set.
    QStringList Asked() {
        const QMutexLocker lock(&m_lock);
        return m_asked;
    }

public slots:
    QDBusVariant Read(const QString& space, const QString& key) {
        const QMutexLocker lock(&m_lock);
        m_asked << space + u' ' + key;
        if (m_silent) {
            setDelayedReply(true);
            m_held = message();
            return {};
        }
        if (space != QLatin1String("org.freedesktop.appearance") ||
            key != QLatin1String("color-scheme") || !m_answer.isValid()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        QVariant value = m_answer;
        for (int wrap = 1; wrap < m_wraps; ++wrap)
            value = QVariant::fromValue(QDBusVariant(value));
        return QDBusVariant(value);
    }

private:
    QMutex m_lock;
    QVariant m_answer;
    int m_wraps = 2;
    bool m_silent = false;
    QStringList m_asked;
    QDBusMessage m_held;
};

// A session bus of the test's own (no service started on demand) with the fake portal on
// it, served on a thread of its own: the look's question blocks the thread that asks.
class TPortalBus {
public:
    TPortalBus() {
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\"\n \"http://www.freedesktop.org/standards/dbus/1.0/"
                   "busconfig.dtd\">\n<busconfig><type>session</type><listen>unix:dir=" +
                   m_dir.path().toUtf8() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted())
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead())
            ;
        Address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_thread.start();
        Portal->moveToThread(&m_thread);
        QDBusConnection side =
            QDBusConnection::connectToBus(Address, QStringLiteral("fake portal"));
        side.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), Portal,
                            QDBusConnection::ExportAllSlots);
        Offer(true);
    }
    ~TPortalBus() {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("asking"));
        m_thread.quit();
        m_thread.wait();
        delete Portal;
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    // Whether the portal's name is on the bus.
    bool Offer(bool on) {
        QDBusConnection side(QStringLiteral("fake portal"));
        const QString name = QStringLiteral("org.freedesktop.portal.Desktop");
        return on ? side.registerService(name) : side.unregisterService(name);
    }
    QDBusConnection Asking() const {
        return QDBusConnection::connectToBus(Address, QStringLiteral("asking"));
    }

    QString Address;
    TFakePortalSettings* Portal = new TFakePortalSettings;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QThread m_thread;
};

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
    std::unique_ptr<TPortalBus> m_bus; // made by the first test that asks a portal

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
    void cleanupTestCase() { m_bus.reset(); }

    // The look follows what the session says: its palette's lightness, GTK_THEME, the desktop
    // portal's colour scheme, the name of its icon theme, in that order; nothing said is the
    // built-in dark look. The portal is asked only when nothing before it decides. The icon
    // theme comes in the variant that matches the look.
    void lookFollowsTheDesktop_data() {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QString>("gtkTheme");
        QTest::addColumn<int>("portal");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("iconTheme");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("icons");
        const QColor qtDefault(0xEF, 0xEF, 0xEF);
        const int unanswered = int(TPortalScheme::Unanswered);
        const int none = int(TPortalScheme::NoPreference);
        const int light = int(TPortalScheme::Light);
        const int dark = int(TPortalScheme::Dark);
        QTest::newRow("nothing said") << qtDefault << "" << unanswered << ""
                                      << "hicolor" << true << true << "breeze-dark";
        QTest::newRow("light icon theme") << qtDefault << "" << unanswered << ""
                                          << "breeze" << true << false << "breeze";
        QTest::newRow("dark icon theme") << qtDefault << "" << unanswered << ""
                                         << "breeze-dark" << true << true << "breeze-dark";
        QTest::newRow("dark GTK theme, light icons") << qtDefault << "Adwaita:dark" << light << ""
                                                     << "breeze" << false << true << "breeze-dark";
        QTest::newRow("light GTK theme") << qtDefault << "Adwaita" << dark << ""
                                         << "" << false << false << "breeze";
        QTest::newRow("dark palette of the platform")
            << QColor(0x31, 0x36, 0x3B) << "" << light << ""
            << "breeze" << false << true << "breeze-dark";
        QTest::newRow("light palette of the platform")
            << QColor(0xF0, 0xF0, 0xF5) << "Adwaita:dark" << dark << ""
            << "breeze-dark" << false << false << "breeze";
        QTest::newRow("theme without variants") << qtDefault << "" << unanswered << ""
                                                << "Adwaita" << true << false << "Adwaita";
        QTest::newRow("portal prefers light, dark icons")
            << qtDefault << "" << light << ""
            << "breeze-dark" << true << false << "breeze";
        QTest::newRow("portal prefers dark, light icons")
            << qtDefault << "" << dark << ""
            << "breeze" << true << true << "breeze-dark";
        QTest::newRow("portal without preference, light icons")
            << qtDefault << "" << none << ""
            << "breeze" << true << false << "breeze";
        QTest::newRow("portal without preference, dark icons")
            << qtDefault << "" << none << "KDE"
            << "breeze-dark" << true << true << "breeze-dark";
        QTest::newRow("GNOME without preference is its light look")
            << qtDefault << "" << none << "ubuntu:GNOME"
            << "breeze-dark" << true << false << "breeze";
    }
    void lookFollowsTheDesktop() {
        QFETCH(QColor, window);
        QFETCH(QString, gtkTheme);
        QFETCH(int, portal);
        QFETCH(QString, desktop);
        QFETCH(QString, iconTheme);
        QFETCH(bool, asked);
        QFETCH(bool, dark);
        QFETCH(QString, icons);
        const QByteArray savedGtk = qgetenv("GTK_THEME");
        const QByteArray savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        if (gtkTheme.isEmpty())
            qunsetenv("GTK_THEME");
        else
            qputenv("GTK_THEME", gtkTheme.toUtf8());
        const QPalette palette(Qt::black, window); // Qt's own: black on #EFEFEF
        int questions = 0;
        const TDesktopLook desktopLook = ReadDesktopLook(palette, iconTheme, [&] {
            ++questions;
            return TPortalScheme(portal);
        });
        qputenv("GTK_THEME", savedGtk);
        qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
        QCOMPARE(questions, asked ? 1 : 0);
        QCOMPARE(ChooseDarkLook(desktopLook), dark);
        const QStringList installed{"breeze", "breeze-dark", "Adwaita", "hicolor"};
        QCOMPARE(ChooseIconTheme(desktopLook.IconTheme, dark, installed), icons);
    }

    // The portal's colour-scheme setting is read as the portal's Read gives it (in a variant
    // inside a variant; once wrapped as well): 1 prefers dark, 2 light, anything else neither.
    // No portal, no bus, an unknown setting, an answer of another type or none at all leave
    // the look to what comes after it.
    void portalColourSchemeIsRead_data() {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("wraps");
        QTest::addColumn<bool>("onBus");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("scheme");
        const QVariant none;
        QTest::newRow("prefers dark")
            << QVariant(1u) << 2 << true << false << int(TPortalScheme::Dark);
        QTest::newRow("prefers light")
            << QVariant(2u) << 2 << true << false << int(TPortalScheme::Light);
        QTest::newRow("no preference")
            << QVariant(0u) << 2 << true << false << int(TPortalScheme::NoPreference);
        QTest::newRow("a value it does not know")
            << QVariant(7u) << 2 << true << false << int(TPortalScheme::NoPreference);
        QTest::newRow("wrapped once")
            << QVariant(2u) << 1 << true << false << int(TPortalScheme::Light);
        QTest::newRow("not a number") << QVariant(QStringLiteral("prefer-dark")) << 2 << true
                                      << false << int(TPortalScheme::Unanswered);
        QTest::newRow("setting unknown")
            << none << 2 << true << false << int(TPortalScheme::Unanswered);
        QTest::newRow("no portal on the bus")
            << QVariant(1u) << 2 << false << false << int(TPortalScheme::Unanswered);
        QTest::newRow("a portal that never answers")
            << QVariant(1u) << 2 << true << true << int(TPortalScheme::Unanswered);
    }
    void portalColourSchemeIsRead() {
        QFETCH(QVariant, answer);
        QFETCH(int, wraps);
        QFETCH(bool, onBus);
        QFETCH(bool, silent);
        QFETCH(int, scheme);
        if (!m_bus)
            m_bus = std::make_unique<TPortalBus>();
        QVERIFY2(!m_bus->Address.isEmpty(), "dbus-daemon gave its address");
        TFakePortalSettings* portal = m_bus->Portal;
        portal->Set(answer, wraps, silent);
        QVERIFY(m_bus->Offer(onBus));
        const QDBusConnection bus = m_bus->Asking();
        QVERIFY(bus.isConnected());
        const TPortalScheme read = ReadPortalScheme(bus);
        QVERIFY(m_bus->Offer(true));
        QCOMPARE(int(read), scheme);
        if (onBus)
            QTRY_COMPARE(portal->Asked(),
                         QStringList{QStringLiteral("org.freedesktop.appearance color-scheme")});
        else
            QCOMPARE(portal->Asked(), QStringList());
    }

    // Without a bus nothing is asked and the look goes on.
    void portalWithoutBus() {
        const QDBusConnection nowhere = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/jotwell-bus"), QStringLiteral("nowhere"));
        QCOMPARE(int(ReadPortalScheme(nowhere)), int(TPortalScheme::Unanswered));
        QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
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
