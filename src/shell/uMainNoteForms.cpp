// The note-form registry: opening, finding, refreshing, storing and closing the note forms
// of the open document.

#include "shell/uMain.h"

#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/Capture.h"
#include "document/CommandGuard.h"
#include "editing/uNote.h"
#include "platform/Display.h"
#include "storage/Errors.h"
#include "viewer/uVIewer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTimer>

namespace {

bool sameId(const QString& a, const QString& b) {
    return UpperAscii(a) == UpperAscii(b);
}

} // namespace

QList<TfrmNote*> TfrmMain::NoteForms() const {
    QList<TfrmNote*> forms;
    for (QObject* child : children()) // creation order, not stacking order
        if (auto* form = qobject_cast<TfrmNote*>(child))
            if (form->Tag() == TfrmNote::NoteFormTag && !form->IsClosing())
                forms << form;
    return forms;
}

bool TfrmMain::IsNoteFormOpen(const QString& id) {
    for (TfrmNote* form : NoteForms()) {
        if (sameId(form->NoteId(), id)) {
            form->show();
            form->raise();
            form->activateWindow();
            return true;
        }
    }
    return false;
}

// A note without a title (an erased one, an id of another document) gets no window.
void TfrmMain::OpenNoteForm(const QString& id) {
    if (!NoteDocument || NoteDocument->ReadString(id, QStringLiteral("Title"), QString()).isEmpty())
        return;
    if (IsNoteFormOpen(id))
        return;
    auto* form = new TfrmNote(this, *this);
    try {
        form->SetNoteId(id);
        // A note never placed opens near the middle of the screen, each next one a little
        // further down and right so that none hides another. Its stored place and its
        // stay-on-top state come with the filling.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const int step = 24 * int(NoteForms().size() % 8);
        form->PlaceAt(area.center() - QPoint(form->width() / 2, form->height() / 2) +
                      QPoint(step, step));
        FillNoteForm(*form, *NoteDocument, id);
        form->show();
    } catch (const EJotwellError&) {
        delete form;
        return;
    }
    // Wayland lets no program place its windows or keep them above others: said once a run,
    // with the way out.
    if (NativeWayland() && !m_waylandFormsSaid) {
        m_waylandFormsSaid = true;
        Notify(QStringLiteral("On a Wayland desktop note forms cannot keep their places or stay "
                              "on top: the desktop places them. Jotwell keeps both when it runs "
                              "on XWayland (start it without QT_QPA_PLATFORM=wayland)."));
    }
}

void TfrmMain::SaveNoteFormPlaces(QStringList& list) {
    for (TfrmNote* form : NoteForms()) {
        const QString place = NoteFormPlaceSection(form->NoteId());
        NoteDocument->WriteInteger(place, QStringLiteral("Top"), form->Place().y());
        NoteDocument->WriteInteger(place, QStringLiteral("Left"), form->Place().x());
        NoteDocument->WriteBool(place, QStringLiteral("StayOnTop"), form->StaysOnTop());
        list << form->NoteId();
    }
}

QStringList TfrmMain::CloseAllNoteForms() {
    QStringList ids;
    if (NoteDocument)
        SaveNoteFormPlaces(ids);
    for (TfrmNote* form : NoteForms())
        form->close();
    return ids;
}

void TfrmMain::RefreshNoteForms() {
    for (TfrmNote* form : NoteForms()) {
        try {
            FillNoteForm(*form, *NoteDocument, form->NoteId());
        } catch (const EJotwellError&) {
            // this form stays as it was; the others still read their notes
        }
    }
}

void TfrmMain::CloseNoteForm(const QString& id) {
    for (TfrmNote* form : NoteForms()) {
        if (!sameId(form->NoteId(), id))
            continue;
        try {
            form->close();
        } catch (const EJotwellError&) {
            // the note goes all the same
        }
        return; // one form a note
    }
}

// The ids of many deleted notes are looked up once; each open form among them closes as one.
void TfrmMain::CloseNoteForms(const QStringList& ids) {
    if (NoteForms().isEmpty())
        return; // nothing to look for among many ids
    QSet<QString> closing;
    for (const QString& id : ids)
        closing.insert(UpperAscii(id));
    QStringList open;
    for (TfrmNote* form : NoteForms())
        if (closing.contains(UpperAscii(form->NoteId())))
            open << form->NoteId();
    for (const QString& id : open)
        CloseNoteForm(id);
}

// The forms the document had open when it was last left, in that order.
void TfrmMain::OpenListedNoteForms() {
    if (!NoteDocument)
        return;
    QStringList ids;
    NoteDocument->ReadList(QStringLiteral("NoteForms"), ids, QString());
    // A desktop has room for so many; the rest stay closed and open from the viewer.
    qsizetype opened = 0;
    qsizetype left = 0;
    for (const QString& id : ids) {
        if (opened == MaxNoteFormsAtStart) {
            if (!NoteDocument->ReadString(id, QStringLiteral("Title"), QString()).isEmpty())
                ++left;
            continue;
        }
        const qsizetype before = NoteForms().size();
        OpenNoteForm(id);
        opened += NoteForms().size() - before;
    }
    if (left == 0)
        return;
    const QString text = QStringLiteral("%1 lists more note forms than a desktop has room for: "
                                        "the first %2 were opened, the other %3 stay closed. "
                                        "They open from the viewer as always.")
                             .arg(QFileInfo(DocumentFile).fileName())
                             .arg(MaxNoteFormsAtStart)
                             .arg(left);
    QTimer::singleShot(0, this, [this, text] {
        m_guard->RunOrQueue([text] { ShowWarning(QStringLiteral("Jotwell"), text); },
                            QStringLiteral("note forms left closed"));
    });
}

// The open forms become the document's "NoteForms" list, their places stored with them.
void TfrmMain::StoreNoteFormsList() {
    QStringList ids;
    SaveNoteFormPlaces(ids);
    NoteDocument->WriteList(QStringLiteral("NoteForms"), ids);
}

void TfrmMain::NoteFormEditEnded(const QString& id, bool stored) {
    WriteReportingFailure([this] { HarvestTags(*NoteDocument, ConfigFileName); });
    if (frmViewer) {
        if (stored)
            frmViewer->NoteChanged(id);
        frmViewer->RefreshTagList();
    }
}
