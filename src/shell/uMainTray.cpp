// The tray icon and its menu.

#include "shell/uMain.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/Capture.h"
#include "document/CommandGuard.h"
#include "document/RegionalFormats.h"
#include "editing/WebClip.h"
#include "editing/uDLGEditor.h"
#include "platform/DesktopOpen.h"
#include "platform/Look.h"
#include "storage/uHelpers.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

QAction* menuAction(QMenu* menu, const char* name, const QString& caption, const char* icon,
                    const char* glyph) {
    QAction* action = menu->addAction(ThemeIcon(icon, glyph), caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

QPixmap DrawTrayIconPixmap(const QString& initials, const QString& fileName) {
    QString text = initials.isEmpty() ? fileName : initials;
    text = text.size() < 2 ? QStringLiteral("Jw") : text.left(2);
    QPixmap picture(24, 24);
    picture.fill(QColor(0x1E, 0x1E, 0x1E));
    QPainter painter(&picture);
    QFont font(QStringLiteral("Courier New"));
    font.setBold(true);
    QSize size;
    for (const int points : {12, 10, 8}) {
        font.setPointSize(points);
        const QFontMetrics metrics(font);
        size = QSize(metrics.horizontalAdvance(text), metrics.height());
        if (size.width() <= 24 && size.height() <= 24)
            break;
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(
        QRect(12 - size.width() / 2, 12 - size.height() / 2, size.width(), size.height()),
        Qt::AlignLeft | Qt::AlignTop, text);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, 23, 23);
    return picture;
}

void TfrmMain::BuildTray() {
    popMain = new QMenu(this);
    popMain->setObjectName(QStringLiteral("popMain"));
    mnuCurrent = popMain->addAction(QStringLiteral("Current File"));
    mnuCurrent->setObjectName(QStringLiteral("mnuCurrent"));
    mnuCurrent->setEnabled(false);
    popMain->addSeparator();
    actFileNew = menuAction(popMain, "actFileNew", QStringLiteral("&New"), "document-new", "+");
    actFileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    actFileOpen =
        menuAction(popMain, "actFileOpen", QStringLiteral("&Open"), "document-open", "\u2026");
    actFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    popMain->addSeparator();
    mnuRecent =
        popMain->addMenu(ThemeIcon(QStringLiteral("document-open-recent"), QStringLiteral("R")),
                         QStringLiteral("&Recent"));
    mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
    popMain->addSeparator();
    actNoteAdd = menuAction(popMain, "actNoteAdd", QStringLiteral("&Add"), "list-add", "+");
    actNoteAddFromClipboard = menuAction(popMain, "actNoteAddFromClipboard",
                                         QStringLiteral("Add from Clipboard"), "edit-paste", "P");
    popMain->addSeparator();
    mnuSendToClip = popMain->addMenu(ThemeIcon(QStringLiteral("edit-copy"), QStringLiteral("C")),
                                     QStringLiteral("&Send to Clipboard"));
    mnuSendToClip->setObjectName(QStringLiteral("mnuSendToClip"));
    connect(mnuSendToClip, &QMenu::aboutToShow, this, [this] { FillSendToPage(mnuSendToClip, 0); });
    popMain->addSeparator();
    actViewEditor = menuAction(popMain, "actViewEditor", QStringLiteral("Editor"),
                               "accessories-text-editor", "E");
    actFileProperties = menuAction(popMain, "actFileProperties", QStringLiteral("&Properties"),
                                   "document-properties", "i");
    actFileMergeConflictCopies =
        menuAction(popMain, "actFileMergeConflictCopies",
                   QStringLiteral("&Merge conflict copies\u2026"), "edit-copy", "M");
    popMain->addSeparator();
    actApplicationSettings = menuAction(popMain, "actApplicationSettings",
                                        QStringLiteral("&Settings"), "preferences-system", "S");
    popMain->addSeparator();
    actHelpContents =
        menuAction(popMain, "actHelpContents", QStringLiteral("&Contents"), "help-contents", "?");
    actHelpAbout = menuAction(popMain, "actHelpAbout", QStringLiteral("&About"), "help-about", "i");
    popMain->addSeparator();
    actApplicationExit = menuAction(popMain, "actApplicationExit", QStringLiteral("&Exit"),
                                    "application-exit", "\u2715");
    actApplicationExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    // Each command waits for the one in progress: the tray menu works during a dialog.
    ConnectGuarded(actHelpContents, QStringLiteral("help"), &TfrmMain::actHelpContentsExecute);
    ConnectGuarded(actHelpAbout, QStringLiteral("about"), &TfrmMain::actHelpAboutExecute);
    ConnectGuarded(actApplicationSettings, QStringLiteral("settings"),
                   &TfrmMain::actApplicationSettingsExecute);
    connect(actFileProperties, &QAction::triggered, this, [this] {
        m_guard->RunOrQueue(
            [this] {
                if (frmViewer)
                    frmViewer->actFilePropertiesExecute();
            },
            QStringLiteral("properties"));
    });
    // In the action list, not on the menu.
    actNoteEdit = new QAction(QStringLiteral("&Edit"), this);
    actNoteEdit->setObjectName(QStringLiteral("actNoteEdit"));
    actNoteDelete = new QAction(QStringLiteral("&Delete"), this);
    actNoteDelete->setObjectName(QStringLiteral("actNoteDelete"));

    ConnectGuarded(actFileMergeConflictCopies, QStringLiteral("merge"),
                   &TfrmMain::MergeConflictCopiesCommand);
    ConnectGuarded(actFileNew, QStringLiteral("new"), &TfrmMain::actFileNewExecute);
    ConnectGuarded(actFileOpen, QStringLiteral("open"), &TfrmMain::actFileOpenExecute);
    connect(actNoteAdd, &QAction::triggered, this, &TfrmMain::actNoteAddExecute);
    connect(actNoteAddFromClipboard, &QAction::triggered, this,
            &TfrmMain::actNoteAddFromClipboardExecute);
    ConnectGuarded(actViewEditor, QStringLiteral("viewer"), &TfrmMain::actViewEditorExecute);
    ConnectGuarded(actApplicationExit, QStringLiteral("exit"),
                   &TfrmMain::actApplicationExitExecute);
    connect(popMain, &QMenu::aboutToShow, this, &TfrmMain::popMainPopup);

    sysTray = new TTrayIcon(this);
    sysTray->setObjectName(QStringLiteral("sysTray"));
    sysTray->setIcon(QIcon(DrawTrayIconPixmap(QString(), QString())));
    sysTray->setContextMenu(popMain);
    connect(sysTray, &TTrayIcon::activated, this, &TfrmMain::sysTrayActivated);

    connect(sysTray, &TTrayIcon::Shown, this, [this] {
        if (frmViewer)
            frmViewer->SetKeepReachable(false);
    });

    tmrBackup = new QTimer(this);
    tmrBackup->setObjectName(QStringLiteral("tmrBackup"));
    tmrBackup->setInterval(400);
    // The check writes the document: never under a command that waits for the user. The copy
    // writes nothing into it: under a dialog it is made at the hour all the same.
    connect(tmrBackup, &QTimer::timeout, this, [this] {
        if (m_guard->Busy())
            BackupCopyNow();
        m_guard->RunOrQueue([this] { tmrBackupTimer(); }, QStringLiteral("backup"));
    });
}

// What waits for the open dialog, by the names the user knows the commands by.
void TfrmMain::ShowWaitingCommands() {
    static const QHash<QString, QString> labels{
        {QStringLiteral("capture"), QStringLiteral("Add Note")},
        {QStringLiteral("capture from clipboard"), QStringLiteral("Add Note from Clipboard")},
        {QStringLiteral("exit"), QStringLiteral("Exit")},
        {QStringLiteral("new"), QStringLiteral("New")},
        {QStringLiteral("open"), QStringLiteral("Open")},
        {QStringLiteral("recent"), QStringLiteral("Recent")},
        {QStringLiteral("help"), QStringLiteral("Contents")},
        {QStringLiteral("about"), QStringLiteral("About")},
        {QStringLiteral("settings"), QStringLiteral("Settings")},
        {QStringLiteral("merge"), QStringLiteral("Merge conflict copies")},
        {QStringLiteral("viewer"), QStringLiteral("Viewer")},
        {QStringLiteral("properties"), QStringLiteral("Properties")},
        {QStringLiteral("send to clipboard"), QStringLiteral("Send to Clipboard")},
    };
    QStringList waiting;
    for (const QString& key : m_guard->QueuedKeys())
        if (const QString label = labels.value(key); !label.isEmpty() && !waiting.contains(label))
            waiting << label;
    const QString text = waiting.isEmpty() ? QString()
                                           : QStringLiteral("Waiting for the open dialog: ") +
                                                 waiting.join(QStringLiteral(", "));
    if (text == m_waitingText)
        return;
    m_waitingText = text;
    SetTrayHint();
    if (frmViewer && !text.isEmpty())
        frmViewer->SetStatusText(text);
}

void TfrmMain::ConnectGuarded(QAction* action, const QString& key, void (TfrmMain::*command)()) {
    connect(action, &QAction::triggered, this, [this, key, command] {
        m_guard->RunOrQueue([this, command] { (this->*command)(); }, key);
    });
}

// The notification area may not be there yet at login, and a panel may come (back) at any
// time: the icon shows as soon as there is one. Meanwhile the viewer is the way into the
// program: shown, and minimised on close.
void TfrmMain::ShowTray() {
    sysTray->show();
    if (sysTray->isVisible() || !frmViewer)
        return;
    std::fprintf(stderr, "Jotwell: the desktop has no notification area yet; waiting for one.\n");
    frmViewer->SetKeepReachable(true);
    frmViewer->show();
}

void TfrmMain::SetTrayHint() {
    QString hint = TrayHint(QFileInfo(DocumentFile).fileName());
    if (!m_waitingText.isEmpty())
        hint += QLatin1Char('\n') + m_waitingText;
    sysTray->setToolTip(hint);
}

void TfrmMain::DrawTrayIcon() {
    if (DocumentFile.isEmpty())
        return;
    sysTray->setIcon(QIcon(DrawTrayIconPixmap(Initials, QFileInfo(DocumentFile).fileName())));
}

void TfrmMain::sysTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier)
            actNoteAddExecute();
        else
            m_guard->RunOrQueue([this] { actViewEditorExecute(); }, QStringLiteral("viewer"));
    } else if (reason == QSystemTrayIcon::MiddleClick) {
        actNoteAddExecute();
    }
}

void TfrmMain::actViewEditorExecute() {
    if (!frmViewer)
        return;
    // An open viewer only comes to the front: reading the document again would throw away
    // a move not saved yet, and put the window back at its stored place. A hidden one is
    // loaded first, so that it shows at its place (fitted to the screen) at once; back from
    // the task bar, a maximised viewer stays maximised.
    if (!frmViewer->isVisible())
        frmViewer->LoadDocument();
    frmViewer->setWindowState(frmViewer->windowState() & ~Qt::WindowMinimized);
    frmViewer->show();
    frmViewer->raise();
    frmViewer->activateWindow();
}

void TfrmMain::popMainPopup() {
    mnuRecent->clear();
    TBigIniFile settings(ConfigFileName);
    QStringList recent;
    settings.ReadList(QStringLiteral("MRU"), recent, QString());
    for (const QString& path : recent) {
        QAction* item =
            mnuRecent->addAction(ThemeIcon(QStringLiteral("text-x-generic"), QStringLiteral("D")),
                                 QFileInfo(path).fileName());
        item->setToolTip(path);
        item->setStatusTip(path);
        item->setEnabled(path != DocumentFile);
        // Replaces the open document: never under a command that waits for the user.
        connect(item, &QAction::triggered, this, [this, path] {
            m_guard->RunOrQueue([this, path] { mnuRecentItemClick(path); },
                                QStringLiteral("recent"));
        });
    }
    mnuRecent->setEnabled(!mnuRecent->isEmpty());

    // The notes are listed when the sub-menu opens, a page at a time (see FillSendToPage).
    qDeleteAll(mnuSendToClip->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    mnuSendToClip->clear();
    mnuSendToClip->setEnabled(NoteDocument && frmViewer && frmViewer->Notes->rowCount() > 0);
}

// As many notes as the screen shows in one column; the rest behind "More..." at the end, a
// page again, made when it opens. A document of any size opens its menu at once.
int TfrmMain::SendToPageSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().height() : 600;
    const int item = popMain->fontMetrics().height() + 10;
    return std::clamp((room - 3 * item) / item, 10, 40);
}

void TfrmMain::FillSendToPage(QMenu* page, int first) {
    qDeleteAll(page->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    page->clear();
    if (!frmViewer)
        return;
    const std::vector<TNoteRow>& rows = frmViewer->Notes->Rows();
    const int count = int(rows.size());
    const int pageSize = SendToPageSize();
    const int last = std::min(count, first + pageSize);
    const QIcon icon = ThemeIcon(QStringLiteral("text-x-generic"), QStringLiteral("N"));
    for (int i = first; i < last; ++i) {
        const QString id = rows[size_t(i)].Cell(cellId);
        QString caption = ShownText(rows[size_t(i)].Caption());
        caption.replace(QLatin1Char('&'), QStringLiteral("&&")); // no mnemonics from titles
        QAction* item = page->addAction(icon, caption);
        item->setToolTip(id);
        connect(item, &QAction::triggered, this, [this, id] {
            m_guard->RunOrQueue([this, id] { mnuSendToItemClick(id); },
                                QStringLiteral("send to clipboard"));
        });
    }
    if (last < count) {
        page->addSeparator();
        QMenu* more = page->addMenu(QStringLiteral("More\u2026 (%1 to %2 of %3)")
                                        .arg(last + 1)
                                        .arg(std::min(count, last + pageSize))
                                        .arg(count));
        more->setObjectName(QStringLiteral("mnuSendToMore"));
        connect(more, &QMenu::aboutToShow, this,
                [this, more, last] { FillSendToPage(more, last); });
    }
}

void TfrmMain::mnuRecentItemClick(const QString& path) {
    if (!QFileInfo::exists(path) || path == DocumentFile)
        return;
    if (AppOptions.MRUStyle == 0)
        OpenDocumentFile(path);
    else
        // Jotwell itself, as a new start: the desktop's opener may not know the file type.
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {path});
}

void TfrmMain::mnuSendToItemClick(const QString& noteId) {
    if (!NoteDocument)
        return;
    QApplication::clipboard()->setText(NoteBodyText(*NoteDocument, noteId));
}
