// Changes that wait to be written while another program has the document's file: a version
// on disk is taken in only once it is settled and whole, and what waits here goes into it
// note by note where the two did not touch the same notes.

#include "shell/uMain.h"

#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uErrors.h"
#include "document/CommandGuard.h"
#include "document/DocumentWatch.h"
#include "document/Recovery.h"
#include "document/RegionalFormats.h"
#include "document/WholeDocument.h"
#include "viewer/uVIewer.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <sys/stat.h>

namespace {

const QString Content = QStringLiteral("Content");

QStringList linesOf(TBigIniFile& doc, const QString& section) {
    QStringList lines;
    doc.ReadSectionValues(section, lines);
    return lines;
}

bool lists(const QStringList& ids, const QString& id) {
    for (const QString& listed : ids)
        if (listed.compare(id, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TfrmMain::TFileSight TfrmMain::SightOf(const QString& path) {
    TFileSight sight;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return sight;
    sight.Exists = true;
    sight.Regular = S_ISREG(st.st_mode);
    sight.Device = quint64(st.st_dev);
    sight.Inode = quint64(st.st_ino);
    sight.Size = qint64(st.st_size);
    sight.Modified = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    sight.Changed = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return sight;
}

std::unique_ptr<TBigIniFile> TfrmMain::ReadSettledVersion() {
    // A program that holds the file open for writing has not finished it.
    // Where writers may go unseen (a network file system), a file written in place (the same
    // inode) that changed within the settle time may still be growing; one replaced by a
    // rename is whole as it came.
    const TFileSight sight = SightOf(DocumentFile);
    const qint64 age = ClockNowNs() - sight.Modified;
    const bool inPlace =
        sight.Inode == NoteDocument->Stamp().Inode && sight.Device == NoteDocument->Stamp().Device;
    const bool unseen = !m_follow || !m_follow->SeesEveryWriter();
    if ((m_follow && m_follow->BeingWritten()) ||
        (unseen && inPlace && age >= 0 && age < qint64(FollowSettleMs) * 1'000'000)) {
        HoldPendingChanges(QString());
        return nullptr;
    }
    std::unique_ptr<TBigIniFile> version;
    try {
        version = std::make_unique<TBigIniFile>(DocumentFile);
    } catch (const EJotwellError& e) {
        HoldPendingChanges(e.Message());
        return nullptr;
    }
    if (!IsWholeDocument(*version, NoteDocument.get())) {
        version->DiscardChanges();
        HoldPendingChanges(QString());
        return nullptr;
    }
    return version;
}

bool TfrmMain::AdoptVersion(std::unique_ptr<TBigIniFile> version) {
    if (!ReloadDocument(true, version.get()))
        return false;
    // Said once the command in progress is done, so that its own status text does not cover
    // this one.
    const QString text = QFileInfo(DocumentFile).fileName() +
                         QStringLiteral(" - Jotwell - Reloaded @ ") + NowText() +
                         QStringLiteral(" (changed by another program)");
    if (frmViewer)
        frmViewer->SetStatusText(text);
    QTimer::singleShot(0, this, [this, text] {
        if (frmViewer)
            frmViewer->SetStatusText(text);
    });
    return true;
}

void TfrmMain::HoldPendingChanges(const QString& why) {
    const bool first = !m_waitingForWhole;
    m_waitingForWhole = true;
    if (first) {
        m_incompleteAsked = false;
        if (tmrIncomplete)
            tmrIncomplete->start();
    }
    QString text = QFileInfo(DocumentFile).fileName() +
                   QStringLiteral(" is being changed by another program: Jotwell shows the "
                                  "version read last");
    if (NoteDocument && NoteDocument->Modified())
        text += QStringLiteral(" and writes the changes made here once the file is complete");
    if (!why.isEmpty())
        text += QStringLiteral(" (") + why + QLatin1Char(')');
    if (frmViewer)
        frmViewer->SetStatusText(text);
    KeepPendingForRecovery();
    // Looked at again while it is being written: its closing, or its times standing still,
    // tells when.
    if (tmrFollow && !tmrFollow->isActive())
        tmrFollow->start(FollowRetryMs);
}

void TfrmMain::EndWaitingForWhole() {
    m_waitingForWhole = false;
    m_incompleteAsked = false;
    if (tmrIncomplete)
        tmrIncomplete->stop();
}

// A file that stays incomplete may have been left so by a program that stopped halfway.
void TfrmMain::AskAboutIncompleteDocument() {
    if (!m_waitingForWhole || m_incompleteAsked || m_closed || !NoteDocument)
        return;
    m_incompleteAsked = true;
    const QString name = QFileInfo(DocumentFile).fileName();
    // Short enough for the question's three lines.
    if (AskYesNo(QStringLiteral("%1 has been incomplete for a minute: another program may have "
                                "stopped writing it halfway. Keep Jotwell's notes in a copy "
                                "beside it?")
                     .arg(name)) == mrYes)
        KeepVersionAsCopy();
}

void TfrmMain::WritePendingChanges() {
    if (!NoteDocument || !NoteDocument->Modified() || m_foreign)
        return;
    try {
        NoteDocument->UpdateFile();
    } catch (const EDiskChangeError&) {
        return; // changed again meanwhile: the next look takes it
    } catch (const EJotwellError& e) {
        ShowErrorMessage(e.Message() +
                         QStringLiteral("\n\nThe changes are kept and saved with the next one."));
        return;
    }
    PendingWritten();
    const QString text = QStringLiteral("File Saved @ ") + NowText();
    if (frmViewer)
        frmViewer->SetStatusText(text);
    ShowNotice(text);
    CopyToBlackBox();
}

void TfrmMain::RecordPending(const QStringList& sections) {
    if (!NoteDocument->Modified()) {
        m_pending.clear();
        m_pendingUnknown = false;
    } else if (m_pendingRevision != NoteDocument->Revision()) {
        m_pendingUnknown = true; // changed some other way since: not told note by note
    }
    if (sections.isEmpty())
        m_pendingUnknown = true;
    for (const QString& section : sections) {
        const QString key = section.toUpper();
        if (m_pending.contains(key))
            continue;
        TPendingSection entry;
        entry.Section = section;
        entry.Existed = NoteDocument->HasSection(section.toUtf8());
        if (entry.Existed)
            entry.Base = linesOf(*NoteDocument, section);
        m_pending.insert(key, entry);
    }
}

bool TfrmMain::PendingKnown() const {
    if (!NoteDocument || !NoteDocument->Modified())
        return true;
    return !m_pendingUnknown && !m_pending.isEmpty() &&
           m_pendingRevision == NoteDocument->Revision();
}

// The other version changed a note that waits here too.
bool TfrmMain::PendingConflicts(TBigIniFile& version) {
    for (const TPendingSection& entry : std::as_const(m_pending)) {
        const bool there = version.HasSection(entry.Section.toUtf8());
        if (there != entry.Existed || (there && linesOf(version, entry.Section) != entry.Base))
            return true;
    }
    return false;
}

bool TfrmMain::MergePendingInto(std::unique_ptr<TBigIniFile> version) {
    // What waits, as in memory now.
    struct TMine {
        TPendingSection* Entry;
        bool Present;
        QStringList Lines;
        bool Listed;
    };
    QStringList ours;
    NoteDocument->ReadList(Content, ours, QString());
    std::vector<TMine> mine;
    for (TPendingSection& entry : m_pending) {
        const bool present = NoteDocument->HasSection(entry.Section.toUtf8());
        mine.push_back({&entry, present,
                        present ? linesOf(*NoteDocument, entry.Section) : QStringList(),
                        lists(ours, entry.Section)});
    }
    QStringList theirs;
    version->ReadList(Content, theirs, QString());
    QStringList added;
    for (TMine& m : mine) {
        const QString& section = m.Entry->Section;
        // The other version's lines are what later changes are told against.
        m.Entry->Existed = version->HasSection(section.toUtf8());
        m.Entry->Base = m.Entry->Existed ? linesOf(*version, section) : QStringList();
        version->EraseSection(section);
        for (const QString& line : std::as_const(m.Lines))
            if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0)
                version->WriteString(section, line.left(equals), line.mid(equals + 1));
        if (m.Present && m.Listed && !lists(theirs, section))
            added << section;
    }
    if (!added.isEmpty())
        version->WriteList(Content, theirs + added);
    // Taken in with the changes that wait: the next write puts both together.
    if (!ReloadDocument(true, version.get()))
        return false;
    m_pendingRevision = NoteDocument->Revision();
    ++m_pendingMerges;
    return true;
}

void TfrmMain::PendingWritten() {
    m_pending.clear();
    m_pendingUnknown = false;
    m_copyKeptFor = TFileSight{};
    EndWaitingForWhole();
    ForgetHeldRecovery();
}

// The notes among the pending sections, as in memory.
QStringList TfrmMain::PendingNotes() {
    QStringList ids;
    QStringList listed;
    NoteDocument->ReadList(Content, listed, QString());
    for (const TPendingSection& entry : std::as_const(m_pending))
        if (lists(listed, entry.Section) && NoteDocument->HasSection(entry.Section.toUtf8()))
            ids << entry.Section;
    return ids;
}

void TfrmMain::KeepPendingForRecovery() {
    if (!NoteDocument || !NoteDocument->Modified() || m_foreign ||
        m_heldRevision == NoteDocument->Revision())
        return;
    m_heldRevision = NoteDocument->Revision();
    const TNoteDefaults defaults = ViewerNoteDefaults();
    for (const QString& id : PendingNotes()) {
        NoteRecord note = ReadNote(*NoteDocument, id, defaults);
        try {
            KeepForRecovery(note, RecoveryFileName());
        } catch (const EJotwellError& e) {
            ShowErrorMessage(e.Message());
            return;
        }
        if (!lists(m_heldInRecovery, id))
            m_heldInRecovery << id;
    }
}

// The notes kept in the recovery file while the document could not be written are in the
// document now.
void TfrmMain::ForgetHeldRecovery() {
    if (m_heldInRecovery.isEmpty())
        return;
    const QStringList ids = std::exchange(m_heldInRecovery, {});
    m_heldRevision = 0;
    const QString path = RecoveryFileName();
    if (!QFileInfo(path).isFile())
        return;
    try {
        TBigIniFile recovery(path);
        QStringList listed;
        recovery.ReadList(Content, listed, QString());
        QStringList left;
        for (const QString& id : std::as_const(listed))
            if (!lists(ids, id))
                left << id;
        if (left.isEmpty()) {
            recovery.DiscardChanges();
            QFile::remove(path);
            return;
        }
        for (const QString& id : ids)
            recovery.EraseSection(id);
        recovery.WriteList(Content, left);
        recovery.UpdateFile();
    } catch (const EJotwellError&) {
        // offered again at the next start, where the same notes replace themselves
    }
}
