#pragma once

// The main form: never shown, alive for the whole run. It owns the tray icon and menu, the
// single-instance service, the global hot keys, the open document and the option records.

#include "document/JotwellHost.h"
#include "document/NoteRecord.h"
#include "document/Options.h"
#include "platform/SingleInstance.h"
#include "platform/TrayIcon.h"
#include "storage/uBigIni.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTimer;
class IGlobalKeys;
class TCommandGuard;
class TCopyQueue;
class TDocumentWatch;
class TfrmNote;
class TfrmViewer;

class TfrmMain : public QWidget, public IJotwellHost {
    Q_OBJECT
public:
    // unique: the single-instance service this process serves with (nullptr when "Unique" is
    // off or the service could not start).
    explicit TfrmMain(std::unique_ptr<TUniqueInstance> unique = nullptr);
    ~TfrmMain() override;

    // Start-up: folders, settings, the start document (first argument, else the last one).
    void FormCreate(const QStringList& arguments);
    // Shutdown: the document's pending changes, the settings, the hot keys. Runs once.
    void FormClose();
    // The session ends (SIGTERM, SIGHUP: logout): a note in an open editor is stored, every
    // dialog closes, nothing is asked (a change on disk is kept as a copy, with a notice),
    // and the program ends the orderly way (uMainSession.cpp).
    void EndSession();

    // Document lifecycle.
    bool OpenDocumentFile(const QString& path);
    void NewDocument(const QString& path);
    void SaveDocumentAs();

    // Tray and capture.
    void actNoteAddExecute();
    void actNoteAddFromClipboardExecute();
    void actViewEditorExecute();
    void actApplicationExitExecute();
    void actFileNewExecute();
    void actFileOpenExecute();
    // The settings dialog: on OK the application's options and the two master lists go to
    // the settings file (uMainSettings.cpp).
    void actApplicationSettingsExecute();
    // The help pages in the help window, or a warning when there are none; the about
    // dialog, which checks for a new version as it opens.
    void actHelpContentsExecute();
    void actHelpAboutExecute();
    void DrawTrayIcon();
    void popMainPopup();
    // Fills one page of "Send to Clipboard" with the viewer's rows from the first on.
    void FillSendToPage(QMenu* page, int first);
    int SendToPageSize() const;
    void HotKeyMessage(int id);
    // A later start's arguments: run once no command is in progress.
    void sysUniqueOtherInstance(const QStringList& arguments);

    // What the windows use (IJotwellHost).
    TBigIniFile& Document() override { return *NoteDocument; }
    QString DocumentPath() const override { return DocumentFile; }
    const rOptions& DocumentOptions() const override { return DocOptions; }
    bool DocumentIsForeign() const override { return m_foreign; }
    bool ConfirmDocumentWrite() override;
    bool WriteDocumentChange(const std::function<void(TBigIniFile&)>& apply,
                             const QStringList& sections = {}) override;
    // The note forms a document opens at most when it is opened; the rest open from the
    // viewer.
    static constexpr qsizetype MaxNoteFormsAtStart = 100;
    const rOptions& ApplicationOptions() const override { return AppOptions; }
    QString SettingsFile() const override { return ConfigFileName; }
    QString BlackBoxFolder() const override { return BlackBoxDir; }
    QString LastFolder() const override { return LastDir; }
    void SetLastFolder(const QString& folder) override { LastDir = folder; }
    void AddNote(bool fromClipboard) override { RunCapture(fromClipboard); }
    void NewDocumentCommand() override { actFileNewExecute(); }
    void OpenDocumentCommand() override { actFileOpenExecute(); }
    void SaveDocumentAsCommand() override { SaveDocumentAs(); }
    void ApplicationSettingsCommand() override { actApplicationSettingsExecute(); }
    QString DocumentInitials() const override { return Initials; }
    void ApplyDocumentOptions(const rOptions& options, const QString& initials) override;
    bool IsNoteFormOpen(const QString& id) override;
    void OpenNoteForm(const QString& id) override;
    void CloseNoteForms(const QStringList& ids) override;
    void RefreshNoteForms() override;
    void NoteFormEditEnded(const QString& id, bool stored) override;
    void ShowNotice(const QString& text) override;
    void CopyToBlackBox() override;
    void RestoreFromBackupCommand() override;
    void MergeConflictCopiesCommand() override;
    void HelpContentsCommand() override { actHelpContentsExecute(); }
    void HelpAboutCommand() override { actHelpAboutExecute(); }

    // The hourly backup check (the timer's, and at every open and new).
    void tmrBackupTimer();
    // What the program last said in a balloon (also when no tray could show it).
    struct TNotice {
        QString Title;
        QString Text;
    };
    const TNotice& LastNotice() const { return m_lastNotice; }
    // The backup and black-box copies run on a thread of their own: waits until they are
    // made and reported.
    void WaitForCopies();

    // The note-form registry: the open note forms are this form's TfrmNote windows, in the
    // order they were opened. Places are written into the document in memory; the caller
    // writes the file.
    QList<TfrmNote*> NoteForms() const;
    // Each open form's place and stay-on-top state into its "Form_" section; the ids go to
    // the end of list.
    void SaveNoteFormPlaces(QStringList& list);
    // Stores every open form's place and state, closes them all and returns their ids.
    QStringList CloseAllNoteForms();
    // Closes the open form of the note with this id (ASCII letters compared in capitals), its
    // place left unwritten; none open for it: nothing happens.
    void CloseNoteForm(const QString& id);

    // The options a settings or properties change puts in place.
    void SetDocumentOptions(const rOptions& options) { DocOptions = options; }
    void SetApplicationOptions(const rOptions& options) { AppOptions = options; }
    TfrmViewer* Viewer() const { return frmViewer; }
    // One command at a time: what arrives while a command waits for the user runs after it.
    TCommandGuard* CommandGuard() const { return m_guard; }

    TTrayIcon* sysTray;
    QMenu* popMain;
    QAction* mnuCurrent;
    QMenu* mnuRecent;
    QMenu* mnuSendToClip;
    QAction* actFileNew;
    QAction* actFileOpen;
    QAction* actNoteAdd;
    QAction* actNoteAddFromClipboard;
    QAction* actViewEditor;
    QAction* actFileProperties;
    QAction* actFileMergeConflictCopies;
    QAction* actApplicationSettings;
    QAction* actHelpContents;
    QAction* actHelpAbout;
    QAction* actApplicationExit;
    QAction* actNoteEdit;
    QAction* actNoteDelete;
    QTimer* tmrBackup;
    QTimer* tmrFollow = nullptr; // a burst of changes to the document's file settles first
    // A document that stays incomplete this long is asked about.
    QTimer* tmrIncomplete = nullptr;
    static constexpr int FollowSettleMs = 400;
    static constexpr int FollowRetryMs = 1000;
    static constexpr int IncompleteLimitMs = 60000;

    static constexpr int HotKeyAddNote = 111005;
    static constexpr int HotKeyAddFromClipboard = 111006;

private:
    // State.
    QString ConfigFileName;
    QString DocumentFile;
    QString AppDataDir;
    QString BlackBoxDir;
    QString LastDir;
    QStringList HotKeyTexts; // add note, add from clipboard: key-sequence texts
    std::unique_ptr<TBigIniFile> NoteDocument;
    rOptions DocOptions;
    rOptions AppOptions;
    QString Initials;
    qint32 LastBackupHour = -1;
    bool UniqueEnabled = true;
    TfrmViewer* frmViewer = nullptr;

    void BuildTray();
    void ShowTray();
    void sysTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void mnuRecentItemClick(const QString& path);
    void mnuSendToItemClick(const QString& noteId);
    void SetTrayHint();
    // The commands waiting for the open dialog, in the tray's tooltip and the viewer's
    // status line.
    void ShowWaitingCommands();
    QString m_waitingText;
    // The hour's backup copy, made while a dialog is open; the check itself waits for it.
    void BackupCopyNow();
    int m_backupCopiedHour = -1;
    void RequestBackupCopy(const QDateTime& now);
    void ReplaceDocument(const QString& path);
    bool ReleaseDocumentChanges();
    // A capture through the command guard; one of a kind waits at a time.
    void RunCapture(bool fromClipboard);
    void CaptureNow(bool fromClipboard);
    void HandOver(const QStringList& arguments);
    // The tray's commands run through the command guard.
    void ConnectGuarded(QAction* action, const QString& key, void (TfrmMain::*command)());
    // stored: the note is in the document (also when its save failed); formOf: the id whose
    // note form the editor asked for.
    // storedId: the id of the note stored (also when the save failed: it is in memory).
    void Capture(bool fromClipboard, QString& storedId, QString& formOf);
    void OpenDefaultDocument();
    void OpenListedNoteForms();
    void Notify(const QString& text);
    void ReportMissingHotKeys(const QStringList& keys);
    void SayWhereJotwellLives();
    // Takes the two hot keys of HotKeyTexts; says which could not be taken, and how else
    // to reach their command.
    QStringList BindHotKeys();
    void ReportCopyFailure(const QString& target, const QString& text);
    void CopyFinished(const QString& target, bool ok, const QString& reason);
    void StoreNoteFormsList();
    // Before a write of the document: when another program changed its file, the user
    // decides (keep both, reload, overwrite); a file that went missing is written again.
    // True when the write may go on; leaving: the document is about to be closed, so a
    // reload only forgets this version; reapplied: the only change in memory is one the
    // caller applies again after a reload, so nothing is offered as a copy for it.
    bool CheckDocumentOnDisk(bool leaving = false, bool reapplied = false);
    bool RecreateDocument();
    void StoreOpenEditors();
    void KeepNoteForRecovery(const NoteRecord& note);
    void KeepUnsavedNotesForRecovery();
    void KeepNotesForRecovery(const std::vector<NoteRecord>& notes);
    void OfferRecoveredNotes();
    void BackupCheck(bool viewerJustLoaded);
    bool KeepVersionAsCopy();
    // placesFromFile: the note forms go to the places the file holds (a change another
    // machine made); else they stay where they are.
    // version: the file read already (and found whole), taken over instead of reading it.
    bool ReloadDocument(bool placesFromFile = false, TBigIniFile* version = nullptr);
    // Following the open document's file: another program's change is read in quietly when
    // nothing is unsaved here, else the user is asked at once; conflict copies beside it are
    // reported once.
    void WatchDocument();
    void FollowDocument();
    // The version on disk, once it is settled (no program holds it open for writing, its
    // size and times stand still) and whole; nullptr while it is not, and then the change
    // in memory is held (see HoldPendingChanges).
    std::unique_ptr<TBigIniFile> ReadSettledVersion();
    // Takes in the version read from disk in place of the one in memory, quietly, and says
    // so in the viewer's status line.
    bool AdoptVersion(std::unique_ptr<TBigIniFile> version);
    // What waits to be written goes to the file once it is whole again: said in the status
    // line, and the notes kept in the recovery file meanwhile.
    void HoldPendingChanges(const QString& why);
    void EndWaitingForWhole();
    void AskAboutIncompleteDocument();
    void WritePendingChanges();
    // The note sections changes in memory touched since the last write, with what they held
    // before, so that a version another program wrote meanwhile can take them note by note.
    void RecordPending(const QStringList& sections);
    bool PendingKnown() const;
    bool PendingConflicts(TBigIniFile& version);
    // The pending sections as in memory go into version, which then becomes the document.
    bool MergePendingInto(std::unique_ptr<TBigIniFile> version);
    void PendingWritten();
    QStringList PendingNotes();
    void KeepPendingForRecovery();
    void ForgetHeldRecovery();
    void LookForConflictCopies();
    // Merges the copies into the open document with one write; the merged ones go to the
    // trash. What was done, for the user.
    QString MergeCopies(const QStringList& copies);

    std::unique_ptr<TUniqueInstance> m_unique;
    IGlobalKeys* m_hotKeys;
    QHash<int, QString> m_hotKeyLabels; // id: the keys and the command they stand for
    bool m_closed = false;
    bool m_ending = false;
    bool m_foreign = false;
    bool m_waylandFormsSaid = false;
    quint64 m_documentReads = 0; // the open document's file was read again this often
    TDocumentWatch* m_follow = nullptr;
    struct TFileSight {
        bool Exists = false;
        quint64 Device = 0, Inode = 0;
        qint64 Size = 0, Modified = 0, Changed = 0;
        bool Regular = true;
        bool operator==(const TFileSight&) const = default;
    };
    static TFileSight SightOf(const QString& path);
    TFileSight m_sight; // the document's file when a change was last seen
    bool m_waitingForWhole = false;
    bool m_incompleteAsked = false;
    bool m_notRegularSaid = false;
    struct TPendingSection {
        QString Section;
        bool Existed = false;
        QStringList Base; // its lines before the change
    };
    QHash<QString, TPendingSection> m_pending; // by upper-case name
    bool m_pendingUnknown = false;             // changes in memory no entry describes
    quint64 m_pendingRevision = 0;
    quint64 m_pendingMerges = 0;
    quint64 m_heldRevision = 0;
    QStringList m_heldInRecovery;   // ids kept in the recovery file while the file was not whole
    TFileSight m_copyKeptFor;       // the version on disk a copy was last kept for
    TFileSight m_backupCopiedSight; // the file when the hour's copy was made under a dialog
    QStringList m_reportedCopies;   // conflict copies the user has heard of
    TCommandGuard* m_guard;
    TNotice m_lastNotice;
    QStringList m_failedCopies; // reported once, until a copy there succeeds again
    struct TPendingBackup {
        int Hour = 0;
        QString Stamp; // "HH:MM", for the notice
        QString Document;
    };
    QHash<QString, TPendingBackup> m_pendingBackups; // by target
    TCopyQueue* m_copies;
};

// The 24 x 24 tray picture: two letters (the initials, else the file name; "Jw" when fewer
// than two) in white bold Courier New on 1E1E1E with a grey frame.
QPixmap DrawTrayIconPixmap(const QString& initials, const QString& fileName);
