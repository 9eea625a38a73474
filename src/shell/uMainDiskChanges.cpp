// Changes other programs make to the open document's file: a sync tool, another Jotwell on
// another machine, an editor. Every write of the document asks first when the file is not
// the one Jotwell loaded or last wrote; a file that went missing is written again.

#include "shell/uMain.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uDLGDiskChange.h"
#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/Backups.h"
#include "document/RegionalFormats.h"
#include "editing/uNote.h"
#include "viewer/uVIewer.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

bool TfrmMain::CheckDocumentOnDisk(bool leaving, bool reapplied) {
    if (!NoteDocument || DocumentFile.isEmpty())
        return true;
    switch (NoteDocument->DiskChange()) {
    case TDiskChange::None:
        return true;
    case TDiskChange::Missing:
        return RecreateDocument();
    case TDiskChange::Changed:
        break;
    }
    // A folder, a pipe or a device in the document's place: nothing to read, nothing to
    // keep a copy of. Said once; the notes wait in memory and in the recovery file.
    if (const TFileSight sight = SightOf(DocumentFile); sight.Exists && !sight.Regular) {
        if (!m_notRegularSaid) {
            m_notRegularSaid = true;
            ShowWarning(QStringLiteral("Jotwell"),
                        QStringLiteral("\u201C%1\u201D is no longer a file: another program put "
                                       "something else in its place. Jotwell keeps its notes and "
                                       "writes them once the document is a file again.")
                            .arg(QFileInfo(DocumentFile).fileName()));
        }
        HoldPendingChanges(QString());
        return false;
    }
    m_notRegularSaid = false;
    const TBigIniFile* asked = NoteDocument.get();
    std::unique_ptr<TBigIniFile> version = ReadSettledVersion();
    if (!version)
        return false; // held until the file is whole
    // Nothing here waits to be written: the other program's version is simply taken in.
    if (!NoteDocument->Modified() && !m_foreign)
        return AdoptVersion(std::move(version));
    // What waits here touches notes the other version left as they were: both come together
    // note by note, and nobody is asked.
    if (!m_foreign && PendingKnown() && !PendingConflicts(*version))
        return MergePendingInto(std::move(version));
    // Nobody is there to answer while the session ends: this version is kept as a copy.
    TfrmDLGDiskChange::TAnswer answer = TfrmDLGDiskChange::KeepBoth;
    if (!m_ending)
        answer = AskDiskChange(QFileInfo(DocumentFile).fileName());
    if (NoteDocument.get() != asked) // the session ended while the question was open
        return false;
    switch (answer) {
    case TfrmDLGDiskChange::Overwrite:
        NoteDocument->AcceptDiskChange();
        return true;
    case TfrmDLGDiskChange::KeepBoth:
        if (!KeepVersionAsCopy())
            return false;
        break;
    case TfrmDLGDiskChange::Reload:
        if (NoteDocument->Modified() && !reapplied && !PendingKnown() &&
            AskYesNo(QStringLiteral("Changes made here since the document was last saved are "
                                    "not in the file. Keep them in a copy beside it?")) == mrYes &&
            !KeepVersionAsCopy())
            return false;
        break;
    }
    if (NoteDocument.get() != asked)
        return false;
    if (leaving) { // the document is left anyway: nothing of this version is written over it
        NoteDocument->DiscardChanges();
        return false;
    }
    // The version read before the question may have moved on meanwhile: read again.
    if (NoteDocument->DiskChange() == TDiskChange::Changed) {
        version = ReadSettledVersion();
        if (!version)
            return false;
    }
    // The change that waits is one the caller or the journal applies again.
    if (NoteDocument->Modified() && PendingKnown())
        return MergePendingInto(std::move(version));
    return ReloadDocument(false, version.get());
}

bool TfrmMain::WriteDocumentChange(const std::function<void(TBigIniFile&)>& apply,
                                   const QStringList& sections) {
    if (m_closed) {
        // The session ended while the command waited: its notes are kept for the next start.
        apply(*NoteDocument);
        const TNoteDefaults defaults = ViewerNoteDefaults();
        for (const QString& id : sections)
            if (NoteDocument->HasSection(id.toUtf8()) &&
                !NoteDocument->ReadString(id, QStringLiteral("Title"), QString()).isEmpty())
                KeepNoteForRecovery(ReadNote(*NoteDocument, id, defaults));
        NoteDocument->DiscardChanges();
        return false;
    }
    const bool onlyThis = !NoteDocument->Modified();
    RecordPending(sections);
    apply(*NoteDocument);
    m_pendingRevision = NoteDocument->Revision();
    for (int round = 0;; ++round) {
        try {
            NoteDocument->UpdateFile();
            PendingWritten();
            return true;
        } catch (const EDiskChangeError&) {
            if (round == 3)
                throw; // a file changing under every write: said, and kept for the next one
        }
        const TBigIniFile* asked = NoteDocument.get();
        const quint64 reads = m_documentReads;
        const quint64 merges = m_pendingMerges;
        if (!CheckDocumentOnDisk(false, onlyThis) || NoteDocument.get() != asked)
            return false;
        if (m_documentReads != reads && m_pendingMerges == merges) {
            apply(*NoteDocument); // the document was read again: the change goes into it
            m_pendingRevision = NoteDocument->Revision();
        }
    }
}

// The file another program deleted or moved is written again, folder and all, and the user
// is told: a document that vanishes under a sync tool comes back with every note.
bool TfrmMain::RecreateDocument() {
    QDir().mkpath(QFileInfo(DocumentFile).absolutePath());
    NoteDocument->AcceptDiskChange();
    m_foreign = false; // whatever the file was, it is gone: nothing of it can be lost now
    try {
        NoteDocument->UpdateFile();
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
        return false;
    }
    const QString text =
        QFileInfo(DocumentFile).fileName() +
        QStringLiteral(" was deleted or moved by another program - Saved again @ ") + NowText();
    // Said once the command that wrote it is done, so that its own status text does not
    // cover this one.
    QTimer::singleShot(0, this, [this, text] {
        if (frmViewer)
            frmViewer->SetStatusText(text);
    });
    Notify(text);
    CopyToBlackBox();
    return true;
}

// This version of the document, as in memory, goes to a file of its own beside it.
bool TfrmMain::KeepVersionAsCopy() {
    if (!NoteDocument || DocumentFile.isEmpty())
        return false;
    // One copy for each version another program wrote: asked again about the same change
    // (another write, another instance), the copy made for it stands.
    const TFileSight onDisk = SightOf(DocumentFile);
    if (onDisk.Exists && onDisk == m_copyKeptFor)
        return true;
    const QString path = KeptCopyName(DocumentFile, CurrentDateTime());
    try {
        NoteDocument->SaveCopy(path);
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message() + QStringLiteral("\n\nThe document was left as it is."));
        return false;
    }
    m_copyKeptFor = onDisk;
    const QString text =
        QStringLiteral("This version of %1 was saved as a copy:\n\n%2")
            .arg(QFileInfo(DocumentFile).fileName(), QDir::toNativeSeparators(path));
    if (m_ending)
        Notify(text); // the warning below goes to standard error then
    ShowWarning(QStringLiteral("Jotwell"), text);
    return true;
}

// The document is read again from its file; the windows show what it holds now and stay
// where they are.
bool TfrmMain::ReloadDocument(bool placesFromFile, TBigIniFile* version) {
    try {
        if (version)
            NoteDocument->Reload(*version);
        else
            NoteDocument->Reload();
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
        return false;
    }
    ++m_documentReads;
    EndWaitingForWhole();
    m_foreign = NoteDocument->LooksForeign();
    DocOptions = ReadDocumentOptions(*NoteDocument);
    Initials = ReadDocumentInitials(*NoteDocument, QFileInfo(DocumentFile).fileName());
    SetTrayHint();
    for (TfrmNote* form : NoteForms()) {
        if (NoteDocument->ReadString(form->NoteId(), QStringLiteral("Title"), QString())
                .isEmpty()) {
            form->close(); // its note was deleted there
            continue;
        }
        const QPoint place = form->Place();
        try {
            FillNoteForm(*form, *NoteDocument, form->NoteId());
        } catch (const EJotwellError&) {
            // it shows the note as it was
        }
        if (!placesFromFile)
            form->PlaceAt(place);
    }
    if (frmViewer)
        frmViewer->ReloadDocument();
    CopyToBlackBox();
    DrawTrayIcon();
    return true;
}
