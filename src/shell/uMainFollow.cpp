// Following the open document's file while Jotwell runs: a sync tool (or another Jotwell)
// that changes it is read in at once, and the conflict copies sync tools leave beside it are
// merged back into it on the user's word.

#include "shell/uMain.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uDLGMerge.h"
#include "dialogs/uErrors.h"
#include "document/CommandGuard.h"
#include "document/DocumentWatch.h"
#include "document/Merge.h"
#include "document/RegionalFormats.h"
#include "document/WholeDocument.h"
#include "storage/Errors.h"
#include "storage/uHelpers.h"
#include "viewer/uVIewer.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <memory>

void TfrmMain::WatchDocument() {
    if (!m_follow) {
        m_follow = new TDocumentWatch(this);
        tmrFollow = new QTimer(this);
        tmrFollow->setObjectName(QStringLiteral("tmrFollow"));
        tmrFollow->setSingleShot(true);
        tmrFollow->setInterval(FollowSettleMs);
        tmrIncomplete = new QTimer(this);
        tmrIncomplete->setObjectName(QStringLiteral("tmrIncomplete"));
        tmrIncomplete->setSingleShot(true);
        tmrIncomplete->setInterval(IncompleteLimitMs);
        connect(tmrIncomplete, &QTimer::timeout, this, [this] {
            m_guard->RunOrQueue([this] { AskAboutIncompleteDocument(); },
                                QStringLiteral("incomplete"));
        });
        // A sync tool writes a temporary file, renames it over the document and sets its
        // times; another writes the file in place: one look once it is done.
        connect(m_follow, &TDocumentWatch::Changed, this, [this] {
            m_sight = SightOf(DocumentFile);
            tmrFollow->start(FollowSettleMs);
        });
        connect(tmrFollow, &QTimer::timeout, this, [this] {
            if (m_closed || !NoteDocument || DocumentFile.isEmpty())
                return;
            if (m_follow->Lost() && QFileInfo(QFileInfo(DocumentFile).absolutePath()).isDir())
                m_follow->Watch(DocumentFile);
            LookForConflictCopies(); // only lists the folder: also under a dialog
            // Still being written, or its size or times moved since the last look: not yet.
            const TFileSight sight = SightOf(DocumentFile);
            if (m_follow->BeingWritten() || sight != m_sight) {
                m_sight = sight;
                if (NoteDocument->DiskChange() == TDiskChange::Changed)
                    HoldPendingChanges(QString());
                tmrFollow->start(FollowRetryMs);
                return;
            }
            if (!NoteDocument->Modified())
                ForgetHeldRecovery(); // written meanwhile by another command
            if (NoteDocument->DiskChange() == TDiskChange::Changed)
                m_guard->RunOrQueue([this] { FollowDocument(); }, QStringLiteral("follow"));
        });
    }
    m_reportedCopies.clear();
    EndWaitingForWhole();
    m_follow->Watch(DocumentFile);
    m_sight = SightOf(DocumentFile);
    if (DocumentFile.isEmpty())
        return;
    QTimer::singleShot(0, this, &TfrmMain::LookForConflictCopies);
}

void TfrmMain::FollowDocument() {
    if (m_closed || !NoteDocument || DocumentFile.isEmpty())
        return;
    // Jotwell's own writes leave the file as it knows it: nothing to do for them.
    if (NoteDocument->DiskChange() != TDiskChange::Changed)
        return;
    // Read in quietly when nothing waits here; otherwise what waits goes into it note by
    // note, or the user is asked now, not at the next write; either way it is written then.
    if (CheckDocumentOnDisk() && NoteDocument && NoteDocument->Modified())
        WritePendingChanges();
}

void TfrmMain::LookForConflictCopies() {
    if (m_closed || DocumentFile.isEmpty())
        return;
    const QStringList copies = ConflictCopies(DocumentFile);
    bool news = false;
    for (const QString& copy : copies)
        news = news || !m_reportedCopies.contains(copy);
    m_reportedCopies = copies;
    if (!news)
        return;
    const QString text =
        QStringLiteral("%1 conflict %2 of %3 beside it: \u201CMerge conflict copies\u2026\u201D "
                       "brings %4 notes into the document.")
            .arg(copies.size())
            .arg(copies.size() == 1 ? QStringLiteral("copy") : QStringLiteral("copies"),
                 QFileInfo(DocumentFile).fileName(),
                 copies.size() == 1 ? QStringLiteral("its") : QStringLiteral("their"));
    Notify(text);
    if (frmViewer)
        frmViewer->SetStatusText(text);
}

void TfrmMain::MergeConflictCopiesCommand() {
    if (DocumentFile.isEmpty() || !NoteDocument)
        return;
    QList<TConflictCopy> copies;
    for (const QString& path : ConflictCopies(DocumentFile)) {
        TConflictCopy copy{path, QFileInfo(path).lastModified(), -1};
        try {
            TBigIniFile other(path);
            other.DiscardChanges();
            copy.Notes = CountNotes(other); // what the merge would take
            copy.Incomplete = !IsWholeDocument(other);
        } catch (const EJotwellError&) {
            // listed as unreadable, never merged
        }
        copies << copy;
    }
    const QString document = DocumentFile;
    TfrmDLGMerge dialog(frmViewer && frmViewer->isVisible() ? frmViewer : nullptr,
                        QFileInfo(DocumentFile).fileName(), copies);
    if (dialog.exec() != mrOK || DocumentFile != document) // another document opened meanwhile
        return;
    const QStringList chosen = dialog.ChosenCopies();
    if (chosen.isEmpty())
        return;
    const QString said = MergeCopies(chosen);
    if (!said.isEmpty())
        Notify(said);
}

QString TfrmMain::MergeCopies(const QStringList& copies) {
    std::vector<std::unique_ptr<TBigIniFile>> others;
    QStringList merged, itself, empty, incomplete;
    for (const QString& path : copies) {
        // Told apart by what the files are: a link to the document is the document.
        if (IsSameFile(path, DocumentFile)) {
            itself << QFileInfo(path).fileName();
            continue;
        }
        bool twice = false; // the same copy chosen twice, through another path
        for (const QString& seen : std::as_const(merged))
            twice = twice || IsSameFile(seen, path);
        if (twice)
            continue;
        try {
            auto other = std::make_unique<TBigIniFile>(path);
            other->DiscardChanges();
            if (CountNotes(*other) == 0) {
                empty << QFileInfo(path).fileName();
                continue;
            }
            // A copy a sync tool made of a file still being written holds only its start.
            if (!IsWholeDocument(*other)) {
                incomplete << QFileInfo(path).fileName();
                continue;
            }
            others.push_back(std::move(other));
            merged << path;
        } catch (const EJotwellError& e) {
            ShowErrorMessage(e.Message());
        }
    }
    // What was left where it is, and why.
    QString left;
    if (!itself.isEmpty())
        left += QStringLiteral(" Not merged, as it is the document itself: ") +
                itself.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!incomplete.isEmpty())
        left += (incomplete.size() == 1
                     ? QStringLiteral(" Left where it is, as it is incomplete: ")
                     : QStringLiteral(" Left where they are, as they are incomplete: ")) +
                incomplete.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!empty.isEmpty())
        left += (empty.size() == 1 ? QStringLiteral(" Left where it is, as it holds no notes: ")
                                   : QStringLiteral(" Left where they are, as they hold no "
                                                    "notes: ")) +
                empty.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (others.empty()) {
        if (left.isEmpty())
            return QString();
        const QString text = QStringLiteral("No copy merged.") + left;
        if (frmViewer)
            frmViewer->SetStatusText(text);
        return text;
    }
    if (!ConfirmDocumentWrite())
        return QString();
    TMergeReport total;
    try {
        // Applied again to the document as read again, should the file change meanwhile.
        if (!WriteDocumentChange([&others, &total](TBigIniFile& doc) {
                total = {};
                for (const auto& other : others) {
                    const TMergeReport one = MergeDocument(doc, *other);
                    total.Same += one.Same;
                    total.Added += one.Added;
                    total.Conflicts += one.Conflicts;
                }
            }))
            return QString();
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message() +
                         QStringLiteral("\n\nThe merged notes are kept and saved with the next "
                                        "change; the copies stay where they are."));
        return QString();
    }
    QStringList kept;
    for (const QString& path : std::as_const(merged))
        if (!MoveToTrash(path))
            kept << QFileInfo(path).fileName();
    m_reportedCopies = ConflictCopies(DocumentFile);
    if (frmViewer)
        frmViewer->ReloadDocument();
    RefreshNoteForms();
    QString text = QStringLiteral("%1 merged: %2 notes added, %3 kept twice as conflicts, %4 "
                                  "the same on both sides.")
                       .arg(merged.size() == 1 ? QStringLiteral("1 copy")
                                               : QStringLiteral("%1 copies").arg(merged.size()))
                       .arg(total.Added)
                       .arg(total.Conflicts)
                       .arg(total.Same);
    text += kept.isEmpty() ? QStringLiteral(" The copies are in the trash.")
                           : QStringLiteral(" These could not be moved to the trash: ") +
                                 kept.join(QStringLiteral(", "));
    text += left;
    if (frmViewer)
        frmViewer->SetStatusText(text);
    return text;
}
