#pragma once

// What Jotwell's windows need of the application, in two halves: the open document (its
// file, its options, its writes) and the application with the few commands the windows hand
// back. The main form provides both and hands them to the viewer and the note forms; no
// window reaches the main form itself.

#include "document/Options.h"
#include "storage/uBigIni.h"

#include <QString>

#include <functional>

// The open document.
class IDocumentHost {
public:
    virtual ~IDocumentHost() = default;

    virtual TBigIniFile& Document() = 0;
    virtual QString DocumentPath() const = 0;
    virtual const rOptions& DocumentOptions() const = 0;
    // The open file had lines but no section: no automatic save ever writes it.
    virtual bool DocumentIsForeign() const = 0;
    // Before a change the user makes: true when the document may be written. For a foreign
    // file the user is asked first; when they decline, Save As is offered and false returned
    // (the open document may then be a new one).
    virtual bool ConfirmDocumentWrite() = 0;
    // Applies a change to the document and writes it. When another program wrote the file
    // between the check and the write, the user is asked as for any such change, and the
    // change is applied again to the document their answer leaves. False when it was not
    // written: a failed write throws EInOutError; either way the change stays in memory.
    // sections: the note sections (ids, "Form_" sections) the change writes, when known: a
    // version another program wrote meanwhile then takes the change note by note, unasked,
    // where it did not change those notes itself.
    virtual bool WriteDocumentChange(const std::function<void(TBigIniFile&)>& apply,
                                     const QStringList& sections = {}) = 0;
};

// The application and the commands the windows hand back to it.
class IWindowCommands {
public:
    virtual ~IWindowCommands() = default;

    // --- the application ----------------------------------------------------------------
    virtual const rOptions& ApplicationOptions() const = 0;
    // The settings file; empty while settings are kept in memory only.
    virtual QString SettingsFile() const = 0;
    virtual QString BlackBoxFolder() const = 0;
    // The folder files were last exported to, ending in "/"; kept in the settings.
    virtual QString LastFolder() const = 0;
    virtual void SetLastFolder(const QString& folder) = 0;
    // --- commands handed back -----------------------------------------------------------
    virtual void AddNote(bool fromClipboard) = 0;
    virtual void NewDocumentCommand() = 0;
    virtual void OpenDocumentCommand() = 0;
    virtual void SaveDocumentAsCommand() = 0;
    virtual void ApplicationSettingsCommand() = 0;
    // The open document's options and tray-icon initials changed (its properties dialog):
    // the application takes them over and redraws the tray icon.
    virtual QString DocumentInitials() const = 0;
    virtual void ApplyDocumentOptions(const rOptions& options, const QString& initials) = 0;
    // --- notices and copies ---------------------------------------------------------------
    // A short notice in the tray's balloon, when the document's notifier option is on.
    virtual void ShowNotice(const QString& text) = 0;
    // The document file as saved, copied into the black-box folder.
    virtual void CopyToBlackBox() = 0;
    // Lists the backups and black-box copies of the document and restores the chosen one
    // under a new name.
    virtual void RestoreFromBackupCommand() = 0;
    // Lists the conflict copies of the document beside it (sync tools', Keep both's) and
    // merges the chosen ones into it, note by note.
    virtual void MergeConflictCopiesCommand() = 0;
    // The help pages and the about dialog.
    virtual void HelpContentsCommand() = 0;
    virtual void HelpAboutCommand() = 0;
    // --- the note forms on the desktop ----------------------------------------------------
    // Whether id's note form is open (it comes to the front when it is).
    virtual bool IsNoteFormOpen(const QString& id) = 0;
    virtual void OpenNoteForm(const QString& id) = 0;
    // Closes the note forms of these notes, if open.
    virtual void CloseNoteForms(const QStringList& ids) = 0;
    // Every open note form reads its note again.
    virtual void RefreshNoteForms() = 0;
    // A note form's edit ended (stored: it wrote the note): the master tag list takes in the
    // document's tags, and the viewer shows the stored change and counts its tags again.
    virtual void NoteFormEditEnded(const QString& id, bool stored) = 0;
};

// Both halves, as the windows are handed them.
class IJotwellHost : public IDocumentHost, public IWindowCommands {};
