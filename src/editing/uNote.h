#pragma once

// A note form: one note of the open document on the desktop, a small borderless window in
// the note's own colours and face. A caption strip to drag it by, with a menu button and a
// close button; below it the note's text, read-only. The registry of the main form opens,
// finds, refreshes and closes these forms; this is the window and how it is filled.

#include "storage/uBigIni.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class IJotwellHost;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

class TfrmNote : public QWidget {
    Q_OBJECT
public:
    // The mark by which the registry tells note forms from the program's other windows.
    static constexpr int NoteFormTag = 101010;

    TfrmNote(QWidget* owner, IJotwellHost& host);

    int Tag() const { return NoteFormTag; }
    const QString& NoteId() const { return m_noteId; }
    void SetNoteId(const QString& id) { m_noteId = id; }

    // The place the document keeps for the form ("Left", "Top"). It changes when the form is
    // placed from the document or dragged by the user, never from a position read back from
    // the window system. The form shows there, or at the nearest place on a screen when no
    // screen shows that place any more.
    QPoint Place() const { return m_place; }
    void PlaceAt(const QPoint& place);
    // Where the form was last put on the screen.
    QPoint ShownAt() const { return m_shownAt; }

    bool StaysOnTop() const;
    void SetStayOnTop(bool onTop);

    // The note's look: caption, lines, face and colours (stored colour values).
    void ShowNote(const QString& title, const QStringList& lines, const QString& fontName,
                  TColor fore, TColor back);

    // Closed, or closing: the registry no longer counts it.
    bool IsClosing() const { return m_closing; }

    // --- components -----------------------------------------------------------------------
    QWidget* Panel1;
    QLabel* stCaption;
    QToolButton* btnMenu;
    QToolButton* btnClose;
    QPlainTextEdit* memNote;
    QMenu* popMenu;
    QAction* mnuEdit;
    QAction* MenuItem2; // Associated URL
    QAction* MenuItem1; // Associated File
    QAction* mnuStayOnTop;
    QAction* mnuClose;

    void mnuEditClick();
    void btnLinkClick();
    void btnFileLinkClick();
    void mnuStayOnTopClick();
    void btnMenuClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildActions();
    void stCaptionMouseDown(const QPoint& global);
    void stCaptionMouseMove(const QPoint& global);
    void stCaptionMouseUp();
    void MoveOnScreen(const QPoint& shownAt);

    IJotwellHost& m_host;
    QString m_noteId;
    QPoint m_place;
    QPoint m_shownAt;
    bool m_dragging = false;
    QPoint m_dragFrom;        // the mouse, in screen coordinates, when the drag began
    QPoint m_shownAtDragFrom; // where the form stood then
    bool m_editing = false;
    bool m_closing = false;
};

// The section of the document that keeps a note form's place: "Form_" and the note's id.
QString NoteFormPlaceSection(const QString& noteId);

// Fills a note form with note noteId of document: caption, text, face and colours (black on
// white in Times New Roman, "Untitled", where the note has none, also for a colour that
// does not read), its place and stay-on-top state from the note's "Form_" section, and keeps
// it out of the task bar.
void FillNoteForm(TfrmNote& form, TBigIniFile& document, const QString& noteId);
