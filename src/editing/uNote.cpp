#include "editing/uNote.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/JotwellHost.h"
#include "document/NoteRecord.h"
#include "editing/NoteEditing.h"
#include "editing/uDLGEditor.h"
#include "platform/ColorConvert.h"
#include "platform/DesktopOpen.h"
#include "platform/Display.h"
#include "platform/Look.h"
#include "platform/ScreenPlace.h"
#include "platform/WindowPlacement.h"
#include "storage/uHelpers.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int StripHeight = 24;

// The strip's two buttons are drawn in the note's own text colour, so that they show on
// whatever background the note has. Forms of one colour share their icons: an icon drawn
// anew for every form would leave its pictures in the application's pixmap cache.
QIcon strokeIcon(bool close, const QColor& colour) {
    static QHash<QPair<bool, QRgb>, QIcon> made;
    const QPair<bool, QRgb> key(close, colour.rgba());
    if (const auto found = made.constFind(key); found != made.constEnd())
        return *found;
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
    if (close) {
        painter.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        painter.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    } else {
        for (const double y : {4.5, 8.0, 11.5})
            painter.drawLine(QPointF(3.5, y), QPointF(12.5, y));
    }
    painter.end();
    if (made.size() > 64) // the colours of a few notes at a time, not of every note ever shown
        made.clear();
    return made.insert(key, QIcon(picture)).value();
}

} // namespace

TfrmNote::TfrmNote(QWidget* owner, IJotwellHost& host)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), m_host(host) {
    setObjectName(QStringLiteral("frmNote"));
    setWindowTitle(QStringLiteral("Jotwell"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setProperty("Tag", NoteFormTag);
    resize(274, 235);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(StripHeight);
    auto* strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    stCaption = new QLabel(QStringLiteral("Note"), Panel1);
    stCaption->setObjectName(QStringLiteral("stCaption"));
    stCaption->setFrameShape(QFrame::Box);
    stCaption->setLineWidth(1);
    stCaption->setIndent(4);
    stCaption->setToolTip(QStringLiteral("Click and Hold to Drag"));
    stCaption->setCursor(Qt::SizeAllCursor);
    stCaption->setContextMenuPolicy(Qt::CustomContextMenu);
    stCaption->installEventFilter(this);
    // A title of any length is cut at the form's edge: it never widens the form.
    stCaption->setSizePolicy(QSizePolicy::Ignored, stCaption->sizePolicy().verticalPolicy());
    stCaption->setMinimumWidth(0);
    const auto stripButton = [this](const char* name, const QString& hint) {
        auto* button = new QToolButton(Panel1);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        button->setAutoRaise(true);
        button->setFixedSize(23, StripHeight);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    btnMenu = stripButton("btnMenu", QStringLiteral("Menu"));
    btnClose = stripButton("btnClose", QStringLiteral("Close Note"));
    strip->addWidget(stCaption, 1);
    strip->addWidget(btnMenu);
    strip->addWidget(btnClose);
    layout->addWidget(Panel1);

    memNote = new QPlainTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    memNote->setReadOnly(true);
    memNote->setFrameShape(QFrame::NoFrame);
    memNote->setTabChangesFocus(false);
    memNote->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(memNote, 1);

    BuildActions();
    connect(btnMenu, &QToolButton::clicked, this, &TfrmNote::btnMenuClick);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    for (QWidget* w : {static_cast<QWidget*>(stCaption), static_cast<QWidget*>(memNote)})
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { popMenu->popup(w->mapToGlobal(at)); });

    // The design look until the form is filled: white on blue.
    ShowNote(QStringLiteral("Note"), {}, font().family(), 0xFF6262, clWhite);
}

void TfrmNote::BuildActions() {
    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    const auto add = [this](QAction*& action, const char* name, const QString& caption,
                            const QKeySequence& keys, const QString& icon, const QString& glyph) {
        action = new QAction(ThemeIcon(icon, glyph), caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        addAction(action); // the shortcuts work wherever the focus is in the form
        popMenu->addAction(action);
    };
    add(mnuEdit, "mnuEdit", QStringLiteral("&Edit"), QKeySequence(QStringLiteral("Ctrl+E")),
        QStringLiteral("document-edit"), QStringLiteral("E"));
    popMenu->addSeparator();
    add(MenuItem2, "MenuItem2", QStringLiteral("Associated URL"),
        QKeySequence(QStringLiteral("Ctrl+U")), QStringLiteral("applications-internet"),
        QStringLiteral("U"));
    add(MenuItem1, "MenuItem1", QStringLiteral("Associated File"),
        QKeySequence(QStringLiteral("Ctrl+F")), QStringLiteral("document-open"),
        QStringLiteral("F"));
    popMenu->addSeparator();
    add(mnuStayOnTop, "mnuStayOnTop", QStringLiteral("Stay On Top"),
        QKeySequence(QStringLiteral("F8")), QStringLiteral("go-top"), QStringLiteral("T"));
    mnuStayOnTop->setCheckable(true);
    popMenu->addSeparator();
    add(mnuClose, "mnuClose", QStringLiteral("&Close"), QKeySequence(QStringLiteral("Ctrl+F4")),
        QStringLiteral("window-close"), QStringLiteral("X"));
    connect(mnuEdit, &QAction::triggered, this, &TfrmNote::mnuEditClick);
    connect(MenuItem2, &QAction::triggered, this, &TfrmNote::btnLinkClick);
    connect(MenuItem1, &QAction::triggered, this, &TfrmNote::btnFileLinkClick);
    connect(mnuStayOnTop, &QAction::triggered, this, &TfrmNote::mnuStayOnTopClick);
    connect(mnuClose, &QAction::triggered, this, &QWidget::close);
}

void TfrmNote::ShowNote(const QString& title, const QStringList& lines, const QString& fontName,
                        TColor fore, TColor back) {
    const QColor foreColour = ToQColor(fore);
    const QColor backColour = ToQColor(back);
    QPalette p = palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, backColour);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, foreColour);
    setPalette(p);
    setAutoFillBackground(true);
    Panel1->setAutoFillBackground(true);
    stCaption->setAutoFillBackground(true);

    QFont face = font();
    face.setFamily(fontName);
    setFont(face);
    QFont captionFont = face;
    captionFont.setPointSize(10);
    stCaption->setFont(captionFont);
    QFont memoFont = face;
    memoFont.setPointSize(12);
    memNote->setFont(memoFont);

    stCaption->setText(title);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Jotwell") : title);
    btnMenu->setIcon(strokeIcon(false, foreColour));
    btnClose->setIcon(strokeIcon(true, foreColour));
    if (memNote->toPlainText() != lines.join(QLatin1Char('\n')))
        memNote->setPlainText(lines.join(QLatin1Char('\n')));
}

// --- place and stay on top ------------------------------------------------------------

void TfrmNote::PlaceAt(const QPoint& place) {
    m_place = place;
    MoveOnScreen(NearestVisiblePlace(place, size(), StripHeight));
}

void TfrmNote::MoveOnScreen(const QPoint& shownAt) {
    m_shownAt = shownAt;
    move(shownAt);
}

// A frameless window may report the corner of the screen as its place just after it was
// mapped, and the manager may have put it elsewhere: it goes where it belongs once it shows.
void TfrmNote::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (pos() != m_shownAt && !m_dragging)
            move(m_shownAt);
    });
}

bool TfrmNote::StaysOnTop() const {
    return ::StaysOnTop(this);
}

void TfrmNote::SetStayOnTop(bool onTop) {
    SetStaysOnTop(this, onTop);
    mnuStayOnTop->setChecked(onTop);
}

// Nothing is written: the registry keeps the state with the places.
void TfrmNote::mnuStayOnTopClick() {
    SetStayOnTop(!StaysOnTop());
}

// --- dragging by the caption strip ----------------------------------------------------

bool TfrmNote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stCaption) {
        const auto globalAt = [event] {
            return static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                stCaptionMouseDown(globalAt());
            break;
        case QEvent::MouseMove:
            stCaptionMouseMove(globalAt());
            break;
        case QEvent::MouseButtonRelease:
            stCaptionMouseUp();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmNote::stCaptionMouseDown(const QPoint& global) {
    // A Wayland client cannot place itself or learn where it is: the compositor moves the
    // form, and its stored place stays as it was.
    if (NativeWayland()) {
        if (QWindow* window = windowHandle())
            window->startSystemMove();
        return;
    }
    m_dragging = true;
    m_dragFrom = global;
    m_shownAtDragFrom = m_shownAt;
}

// Screen coordinates: the window moving under the mouse does not feed back into the move.
void TfrmNote::stCaptionMouseMove(const QPoint& global) {
    if (m_dragging)
        MoveOnScreen(m_shownAtDragFrom + (global - m_dragFrom));
}

// Where the user put the form is its place from now on, written at once. A click that moved
// nothing writes nothing: a form shown away from a lost screen keeps its stored place.
void TfrmNote::stCaptionMouseUp() {
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_shownAt == m_shownAtDragFrom || m_noteId.isEmpty())
        return;
    m_place = m_shownAt;
    // The document may be read again first (another program changed it); this form may then
    // be closed, its note gone there.
    if (!m_host.ConfirmDocumentWrite() || m_closing)
        return;
    const QString section = NoteFormPlaceSection(m_noteId);
    const QPoint place = m_place;
    try {
        m_host.WriteDocumentChange(
            [&section, place](TBigIniFile& doc) {
                doc.WriteInteger(section, QStringLiteral("Top"), place.y());
                doc.WriteInteger(section, QStringLiteral("Left"), place.x());
            },
            {section});
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message() +
                         QStringLiteral("\n\nThe place is kept and saved with the next change."));
    }
}

// --- the menu -------------------------------------------------------------------------

void TfrmNote::btnMenuClick() {
    popMenu->popup(QCursor::pos());
}

void TfrmNote::btnLinkClick() {
    OpenWebAddressOrWarn(m_host.Document().ReadString(m_noteId, QStringLiteral("URL"), QString()));
}

void TfrmNote::btnFileLinkClick() {
    const QString file =
        m_host.Document().ReadString(m_noteId, QStringLiteral("AssociatedFile"), QString());
    if (!file.isEmpty() && QFileInfo(file).isFile())
        OpenWithDesktop(QUrl::fromLocalFile(file));
}

// The note in the editor; on OK it is stored and shown here at once. Either way the tags
// are gathered and counted again. A form closed while its editor is open (another document
// was opened meanwhile) stores nothing: the document it belonged to is gone.
void TfrmNote::mnuEditClick() {
    if (m_noteId.isEmpty() || m_editing)
        return;
    const QString id = m_noteId;
    bool stored = false;
    m_editing = true;
    {
        TfrmDLGEditor editor(this, m_host.SettingsFile());
        FillEditorForEdit(editor, m_host, id, TBodyFont::FaceOnly);
        // A form above all windows would hide its own editor.
        if (StaysOnTop())
            editor.setWindowFlag(Qt::WindowStaysOnTopHint);
        QTimer::singleShot(0, &editor, [&editor] {
            editor.raise();
            editor.activateWindow();
        });
        if (editor.exec() == mrOK && !m_closing) {
            stored = StoreEditedNote(editor, m_host, id).has_value();
            if (stored)
                FillNoteForm(*this, m_host.Document(), id);
        }
    }
    m_editing = false;
    if (m_closing) {
        deleteLater();
        return;
    }
    m_host.NoteFormEditEnded(id, stored);
}

// --- closing --------------------------------------------------------------------------

void TfrmNote::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_closing)
        return;
    m_closing = true;
    if (!m_editing) // an open editor belongs to the form: it goes when the edit ends
        deleteLater();
}

QString NoteFormPlaceSection(const QString& noteId) {
    return QStringLiteral("Form_") + noteId;
}

// --- filling from the document --------------------------------------------------------

void FillNoteForm(TfrmNote& form, TBigIniFile& document, const QString& noteId) {
    const NoteRecord note = ReadNote(document, noteId, NoteFormNoteDefaults());
    form.ShowNote(note.Title, note.Note, note.FontName, note.Fore, note.Back);
    const QString place = NoteFormPlaceSection(noteId);
    const QPoint current = form.Place();
    form.PlaceAt({document.ReadInteger(place, QStringLiteral("Left"), current.x()),
                  document.ReadInteger(place, QStringLiteral("Top"), current.y())});
    if (document.ReadBool(place, QStringLiteral("StayOnTop"), false))
        form.SetStayOnTop(true);
    KeepOutOfTaskBar(&form);
}
