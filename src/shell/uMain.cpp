// Start-up, shutdown, settings, single instance and hot keys.

#include "shell/uMain.h"

#include "dialogs/uErrors.h"
#include "dialogs/uWarning.h"
#include "document/AppFolders.h"
#include "document/Autostart.h"
#include "document/CommandGuard.h"
#include "document/CopyQueue.h"
#include "document/Recovery.h"
#include "platform/GlobalKeys.h"
#include "platform/SingleInstance.h"
#include "storage/uHelpers.h"
#include "viewer/uVIewer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QThread>
#include <QTimer>

#include <cstdio>

TfrmMain::TfrmMain(std::unique_ptr<TUniqueInstance> unique)
    : QWidget(nullptr), m_unique(std::move(unique)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Jotwell"));
    setAttribute(Qt::WA_DontShowOnScreen);
    m_guard = new TCommandGuard([] { return QApplication::activeModalWidget() != nullptr; }, this);
    m_hotKeys = MakeGlobalKeys(this);
    connect(m_hotKeys, &IGlobalKeys::Activated, this, &TfrmMain::HotKeyMessage);
    // A route that binds later (the desktop portal may ask the user) reports refusals then.
    connect(m_hotKeys, &IGlobalKeys::Refused, this, [this](const QList<int>& ids) {
        QStringList keys;
        for (const int id : ids)
            keys << m_hotKeyLabels.value(id);
        ReportMissingHotKeys(keys);
    });
    if (m_unique)
        connect(m_unique.get(), &TUniqueInstance::OtherInstance, this,
                &TfrmMain::sysUniqueOtherInstance, Qt::QueuedConnection);
    BuildTray();
    connect(m_guard, &TCommandGuard::QueueChanged, this, &TfrmMain::ShowWaitingCommands);
    m_copies = new TCopyQueue(this);
    connect(m_copies, &TCopyQueue::Finished, this, &TfrmMain::CopyFinished);
    // A session that ends without "Exit" still stores the document and the settings.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TfrmMain::FormClose);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate(const QStringList& arguments) {
    // The data folder and the black-box folder below it, made when missing.
    AppDataDir = ::AppDataDir();
    BlackBoxDir = ::BlackBoxDir();
    QDir().mkpath(AppDataDir);
    QDir().mkpath(BlackBoxDir);
    // The settings, before anything that depends on them. A settings file that cannot be
    // read leaves the program with its defaults, kept in memory for this run; the file
    // itself is left alone.
    KeepSettingsInMemory(false);
    const bool firstStart = !QFileInfo::exists(::ConfigFileName());
    TAppSettings settings;
    try {
        settings = ReadAppSettings(::ConfigFileName(), DefaultDocumentName());
    } catch (const EJotwellError& e) {
        KeepSettingsInMemory(true);
        settings = ReadAppSettings(QString(), DefaultDocumentName());
        ShowWarning(QStringLiteral("Jotwell"),
                    e.Message() + QStringLiteral(".\n\nJotwell starts with its default settings "
                                                 "and does not change that file. Settings "
                                                 "changed now are not kept!"));
    }
    ConfigFileName = ::ConfigFileName();
    // The two global hot keys; a combination another program holds is no error, but the
    // user is told once how to get the command on a key all the same.
    HotKeyTexts = {settings.HotKeyAddNote, settings.HotKeyAddFromClipboard};
    const QStringList missingKeys = BindHotKeys();
    UniqueEnabled = settings.Unique;
    AppOptions = settings.Options;
    LastDir = settings.LastDir;
    // No document until the start document is open: an empty one with no file, so that the
    // windows made below have something to read.
    DocumentFile.clear();
    NoteDocument = std::make_unique<TBigIniFile>(QString());
    // The main form is never shown; the viewer is made hidden and reads the empty document,
    // and the backup hour is unknown until the first check.
    hide();
    frmViewer = new TfrmViewer(this, this);
    frmViewer->hide();
    frmViewer->LoadDocument();
    SetTrayHint();
    LastBackupHour = -1;
    // The note forms of the document open so far (the start document brings its own).
    OpenListedNoteForms();
    // The start document: the first argument, else the last document, else the default
    // one. Whatever fails is reported and start-up goes on.
    QStringList documents;
    for (const QString& argument : arguments)
        if (!argument.startsWith(QLatin1String("--")))
            documents << argument;
    try {
        if (!documents.isEmpty()) {
            if (!OpenDocumentFile(documents.first()))
                OpenDefaultDocument();
        } else if (!settings.HasLastDoc && !QFileInfo::exists(DefaultDocumentName()) &&
                   !QFileInfo(DefaultDocumentName()).isSymLink()) {
            // The very first start: the default document is not there yet. It is made, empty,
            // and the user hears of it once the program is up (the tray first).
            NewDocument(DefaultDocumentName());
            const QString text = QFileInfo(DefaultDocumentName()).fileName() +
                                 QStringLiteral(" - That file doesn't exist!");
            QTimer::singleShot(0, this, [this, text] {
                m_guard->RunOrQueue([text] { ShowWarning(QStringLiteral("Jotwell"), text); },
                                    QStringLiteral("first start"));
            });
        } else if (settings.LastDoc.contains(QChar(0))) {
            ShowWarning(QStringLiteral("Jotwell"),
                        QStringLiteral("The last document named in \u201C%1\u201D is not a "
                                       "valid file name! The default document is opened.")
                            .arg(ConfigFilePath()));
            OpenDefaultDocument();
        } else if (!settings.LastDoc.isEmpty()) {
            // The default document itself gone is made again; a folder or another file in
            // its place that cannot be opened was reported once and is left alone.
            const bool defaultGone = !QFileInfo::exists(DefaultDocumentName()) &&
                                     !QFileInfo(DefaultDocumentName()).isSymLink();
            if (!OpenDocumentFile(settings.LastDoc) &&
                (settings.LastDoc != DefaultDocumentName() || defaultGone))
                OpenDefaultDocument();
        } else {
            OpenDefaultDocument();
            DocOptions = AppOptions;
        }
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
    }
    // Only now the tray shows, with the document's name in its menu, and the hourly backup
    // timer starts: nothing reaches a half-made start.
    mnuCurrent->setText(QFileInfo(DocumentFile).fileName());
    ShowTray();
    tmrBackup->start();
    // A program that lives in the notification area says so once, or a new user sees
    // nothing happen: a balloon by its icon, beside the first start's warning.
    if (firstStart)
        QTimer::singleShot(0, this, &TfrmMain::SayWhereJotwellLives);
    if (QFileInfo(RecoveryFileName()).isFile())
        QTimer::singleShot(0, this, [this] {
            m_guard->RunOrQueue([this] { OfferRecoveredNotes(); },
                                QStringLiteral("recovered notes"));
        });
    ReportMissingHotKeys(missingKeys);
    // The command-line commands (for desktops where hot keys cannot be grabbed).
    for (const QString& argument : arguments)
        if (argument.startsWith(QLatin1String("--")))
            QTimer::singleShot(0, this, [this, argument] { sysUniqueOtherInstance({argument}); });
}

// A start document that is not there: the default document takes its place, so that the
// file, the document, its options and the tray all agree. When that cannot be opened either
// (it was reported), no document is open and capture says so.
void TfrmMain::OpenDefaultDocument() {
    const QString path = DefaultDocumentName();
    if (DocumentFile == path)
        return;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        OpenDocumentFile(path);
    else
        NewDocument(path);
}

void TfrmMain::FormClose() {
    if (m_closed)
        return;
    m_closed = true;
    // First nothing can start another command: no tray click or hot key during an error
    // box below reaches a document that is being let go.
    m_hotKeys->UnbindAll();
    sysTray->hide();
    tmrBackup->stop();
    if (frmViewer)
        frmViewer->tmrAutoSave->stop();
    // First the open note forms: their places and their list go into the document, and they
    // leave the screen before anything below may have to be reported. A list that says what
    // the document says already is not written: starting and ending rewrite no document.
    if (NoteDocument) {
        const QStringList open = CloseAllNoteForms();
        QStringList listed;
        NoteDocument->ReadList(QStringLiteral("NoteForms"), listed, QString());
        if (open != listed)
            NoteDocument->WriteList(QStringLiteral("NoteForms"), open);
    }
    // Then the document's pending changes.
    if (NoteDocument) {
        // The notes commands stored and the file does not hold yet (a question about another
        // program's change may still be open): kept for the next start unless written now.
        std::vector<NoteRecord> owed;
        // When every change waiting is known note by note, those notes are what is kept: the
        // file may be one another program is still writing, and told against it, every note
        // would look unsaved.
        const bool known = !m_foreign && NoteDocument->Modified() && PendingKnown();
        if (!m_foreign && NoteDocument->Modified()) {
            const TNoteDefaults defaults = ViewerNoteDefaults();
            for (const QString& id : PendingNotes())
                owed.push_back(ReadNote(*NoteDocument, id, defaults));
        }
        bool written = false;
        try {
            written = ReleaseDocumentChanges();
        } catch (const EJotwellError& e) {
            ShowErrorMessage(e.Message());
        }
        if (!written && !owed.empty())
            KeepNotesForRecovery(owed);
        if (!written && !known)
            KeepUnsavedNotesForRecovery(); // what could not be written is kept for the next start
        NoteDocument->DiscardChanges();    // reported above; the destructor must not try again
        // A document of no file takes its place: a command still waiting in a dialog when
        // the session ended finds something to read, and nothing it writes reaches a file.
        NoteDocument = std::make_unique<TBigIniFile>(QString());
    }
    // The copies asked for last land before the program ends.
    m_copies->WaitForDone();
    // Last the settings, which name the document open now.
    TAppSettings settings;
    settings.Options = AppOptions;
    settings.LastDoc = DocumentFile;
    settings.HasLastDoc = true;
    settings.Unique = UniqueEnabled;
    settings.LastDir = LastDir;
    settings.HotKeyAddNote = HotKeyTexts.value(0);
    settings.HotKeyAddFromClipboard = HotKeyTexts.value(1);
    try {
        WriteAppSettings(ConfigFileName, settings);
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message());
    }
}

// Where another program holds a combination (or the desktop lets no program grab keys), the
// same command can be bound as a desktop shortcut to the command line that runs it. The user
// hears of it only when they asked to; standard error always says it, for whoever looks.
void TfrmMain::ReportMissingHotKeys(const QStringList& keys) {
    if (keys.isEmpty())
        return;
    const bool one = keys.size() == 1;
    const QString text =
        QStringLiteral("The hot %1 %2 could not be registered: another program uses %3, or the "
                       "desktop does not let programs take keys. Bind the command in brackets "
                       "to a key in the desktop's keyboard shortcuts instead.")
            .arg(one ? QStringLiteral("key") : QStringLiteral("keys"),
                 keys.join(QStringLiteral(" and ")),
                 one ? QStringLiteral("it") : QStringLiteral("them"));
    std::fprintf(stderr, "Jotwell: %s\n", qPrintable(text));
    // A notice too where one can be shown; the settings dialog's General page says how keys
    // are taken.
    if (!AppOptions.Conveniences.ReportHotKeys)
        return;
    m_lastNotice = {QStringLiteral("Jotwell"), text};
    sysTray->Notify(m_lastNotice.Title, text, 15000);
}

QStringList TfrmMain::BindHotKeys() {
    m_hotKeys->UnbindAll();
    const QString verbs[] = {QStringLiteral("--add-note"), QStringLiteral("--add-from-clipboard")};
    const QString descriptions[] = {QStringLiteral("Add Note"),
                                    QStringLiteral("Add Note from Clipboard")};
    const int ids[] = {HotKeyAddNote, HotKeyAddFromClipboard};
    QList<TGlobalKey> keys;
    QStringList missing, labels;
    m_hotKeyLabels.clear();
    for (int i = 0; i < 2; ++i) {
        const QKeySequence sequence(HotKeyTexts[i], QKeySequence::PortableText);
        labels << ShownKeys(sequence) + QStringLiteral(" (jotwell ") + verbs[i] + QLatin1Char(')');
        m_hotKeyLabels.insert(ids[i], labels[i]);
        TGlobalKey key{};
        if (ToGlobalKey(sequence, ids[i], key)) {
            key.Description = descriptions[i];
            keys << key;
        } else if (!sequence.isEmpty())
            missing << labels[i];
    }
    const QList<int> unbound = m_hotKeys->Bind(keys);
    for (int i = 0; i < 2; ++i)
        if (unbound.contains(ids[i]))
            missing << labels[i];
    return missing;
}

// A notice as any other: not when the document's notices are off. It names the hot keys as
// they are set.
void TfrmMain::SayWhereJotwellLives() {
    if (!DocOptions.DoNotifier)
        return;
    const QKeySequence add(HotKeyTexts.value(0), QKeySequence::PortableText);
    const QKeySequence clip(HotKeyTexts.value(1), QKeySequence::PortableText);
    QString text = add.isEmpty()
                       ? QStringLiteral("Left click its icon for the viewer. Middle click it to "
                                        "add a note.")
                       : QStringLiteral("Left click its icon for the viewer. Middle click it, or "
                                        "press %1 anywhere, to add a note.")
                             .arg(ShownKeys(add));
    if (!clip.isEmpty())
        text += QStringLiteral(" %1 adds the clipboard as a note.").arg(ShownKeys(clip));
    m_lastNotice = {QStringLiteral("Jotwell runs in the notification area"), text};
    if (!sysTray->Notify(m_lastNotice.Title, m_lastNotice.Text, 15000))
        std::fprintf(stderr, "Jotwell: %s. %s\n", qPrintable(m_lastNotice.Title),
                     qPrintable(m_lastNotice.Text));
}

void TfrmMain::actApplicationExitExecute() {
    m_guard->Clear(); // nothing that waited runs on a closed document
    FormClose();
    // Not quit(): that asks every window first, and the viewer refuses to close (it hides).
    // Only a running event loop can be left; exit() outside one would end the next loop.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void TfrmMain::HotKeyMessage(int id) {
    if (id == HotKeyAddNote)
        RunCapture(false);
    else if (id == HotKeyAddFromClipboard)
        RunCapture(true);
}

// A later start handed its arguments over: commands run, documents open in order, once the
// command in progress (if any) has ended.
void TfrmMain::sysUniqueOtherInstance(const QStringList& arguments) {
    if (!m_closed)
        m_guard->RunOrQueue([this, arguments] { HandOver(arguments); });
}

void TfrmMain::HandOver(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--add-note"))
            CaptureNow(false);
        else if (argument == QLatin1String("--add-from-clipboard"))
            CaptureNow(true);
        else if (!argument.startsWith(QLatin1String("--")))
            OpenDocumentFile(ArgumentToPath(argument));
    }
}
