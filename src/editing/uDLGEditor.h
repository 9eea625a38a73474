#pragma once

// The note editor: the one dialog in which a note is typed or changed. The dialog never reads
// or writes the document: its caller presets it from a NoteRecord, shows it, and reads the
// record back after OK. Its own state is the category list it offers, which lives in the
// settings file.

#include "document/NoteRecord.h"
#include "document/Options.h"

#include "editing/LongFields.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTimeEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TColorButton;
class TFileNameEdit;

class TfrmDLGEditor : public QDialog {
    Q_OBJECT
public:
    // configFile: the settings file holding the category list; by default Jotwell's own.
    explicit TfrmDLGEditor(QWidget* owner = nullptr, const QString& configFile = QString());

    // --- the caller's interface ---------------------------------------------------------
    // Puts a note's fields into the controls (all four callers go through this).
    void PresetNote(const NoteRecord& note);
    // A note's fields put in afresh while the editor shows (the clipboard's text that came
    // only once the editor had the focus), when the user has not typed into it yet. False
    // when the user had.
    bool RepresetIfUntouched(const NoteRecord& note);
    // The body alone, as PresetNote sets it; and the body's lines as they stand now.
    void PresetBody(const QStringList& body);
    QStringList BodyLines() const;
    // A one-line field's whole value, and setting it (a long value is shown shortened).
    QString FieldText(const QLineEdit* edit) const { return m_long.Text(edit); }
    void SetFieldText(QLineEdit* edit, const QString& text) { m_long.Set(edit, text); }
    // The clip button: the page at the URL, flattened to text, replaces the body after a
    // question, and a remark says where it came from (WebClip.cpp).
    void btnClipToNotesClick();
    // Reads the controls back into a record: the body's own lines (not the wrapped ones on
    // screen), colours as stored values, meta rows in list order. The NoteId is the caller's.
    NoteRecord ReadNote();
    // An edit: "Show Note Form" ticked when the note's form is open already, and disabled
    // either way.
    void SetNoteFormOpen(bool open);
    // The note an edit is for; empty for a new note.
    void SetEditedNoteId(const QString& id) { m_editedId = id; }
    QString EditedNoteId() const { return m_editedId; }
    bool ShowNoteFormRequested() const;
    // The body's font: the name when it is installed, else "Courier New"; 11 points.
    void SetBodyFont(const QString& name);
    // The body's face only, as a note form's edit sets it: "Courier New" for no name.
    void SetBodyFace(const QString& name);
    // Whether OK is allowed now: a title and a body that are not blank.
    bool CanAccept() const;
    // The conveniences the user ticked: read from the settings file when the editor is made,
    // so that every caller's editor has them; a caller that holds the application's options
    // hands them in (they hold also while the settings live in memory only).
    const TConveniences& Conveniences() const { return m_conveniences; }
    void SetConveniences(const TConveniences& conveniences) { m_conveniences = conveniences; }

    // --- components -----------------------------------------------------------------------
    QTreeWidget* tvSelector;
    QStackedWidget* nbSelector;
    QWidget* pgNote;
    QWidget* pgProperties;
    QWidget* pgStyle;
    QWidget* Page4;
    QWidget* pgDateTime;
    QWidget* pgMeta;

    QLineEdit* txtTitle;
    QToolBar* tbNote;
    QPlainTextEdit* memNote;
    QLineEdit* txtRemarks;
    QLineEdit* txtTags;
    QLineEdit* txtSubject;
    QComboBox* cboCategory;
    QComboBox* cboSubCategory;
    QLineEdit* txtURL;
    QToolButton* btnClipToNotes;
    TFileNameEdit* feFile;
    QToolButton* btnLaunchFileDir;
    QToolButton* btnLaunchFile;
    QLineEdit* txtComment;
    QLineEdit* txtKeywords;
    TColorButton* cbFore;
    TColorButton* cbBack;
    QComboBox* cboFont;
    QCheckBox* chkShowNoteForm;
    QDateEdit* deCreated;
    QTimeEdit* teCreated;
    QDateEdit* deModified;
    QTimeEdit* teModified;
    // In place of the date and time edits, a stamp's texts as stored, when they read as no
    // one moment (another region's format that this one cannot tell apart).
    QLineEdit* txtCreatedDate;
    QLineEdit* txtCreatedTime;
    QLineEdit* txtModifiedDate;
    QLineEdit* txtModifiedTime;
    QLabel* lblAdvanced;
    QToolBar* ToolBar1;
    QTreeWidget* lvMeta;
    QDialogButtonBox* ButtonPanel1;
    QTimer* tmrUpdate;

    QAction* actNoteNew;
    QAction* actNoteOpen;
    QAction* actNoteSaveAs;
    QAction* actEditCut;
    QAction* actEditCopy;
    QAction* actEditPaste;
    QAction* actMetaAdd;
    QAction* actMetaEdit;
    QAction* actMetaDelete;
    QAction* actTagsButton;
    QAction* actURLButton;
    QAction* actKeywordsButton;

    void done(int result) override;
    // Escape and the close box close the editor as Cancel does; with AskBeforeDiscard, a title
    // or body changed since the editor opened is only thrown away when the user says so.
    void reject() override;
    // What tmrUpdate runs: OK is enabled for a title and a body that are not blank.
    void tmrUpdateTimer();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildNotePage();
    void BuildPropertiesPage();
    void BuildStylePage();
    void BuildOptionsPage();
    void BuildDateTimePage();
    void BuildMetaPage();
    void BuildActions();
    void FormCreate();

    void tvSelectorClick();
    void btnNewClick();
    void btnOpenClick();
    void btnSaveAsClick();
    void btnCutClick();
    void btnCopyClick();
    void btnPasteClick();
    void btnAddVarClick();
    void btnEditVarClick();
    void btnDeleteVarClick();
    void btnLaunchFileClick();
    void btnLaunchFileDirClick();
    void txtURLButtonClick();
    void txtTagsClick();
    void txtKeywordsButtonClick();
    // A stamp as preset: read back as it came (its stored keys kept) unless its controls
    // were changed.
    struct TShownStamp {
        QDateTime Moment;
        TStampKeys Keys;
        QDate Date; // what the controls were given
        QTime Time;
    };
    struct TStampControls {
        QDateEdit* Date;
        QTimeEdit* Time;
        QLineEdit* DateText;
        QLineEdit* TimeText;
    };
    void PresetStamp(TShownStamp& shown, const TStampControls& controls, const QDateTime& moment,
                     const TStampKeys& keys);
    QDateTime ReadStamp(const TShownStamp& shown, const TStampControls& controls) const;
    TStampControls CreatedControls() const;
    TStampControls ModifiedControls() const;
    void AddMetaRow(const QString& name, const QString& contents);
    void SetMetaRow(QTreeWidgetItem* row, const QString& name, const QString& contents);

    QString m_configFile;
    TConveniences m_conveniences;
    QString m_editedId;
    TShownStamp m_created;
    TShownStamp m_modified;
    TLongFields m_long;
    // The body as preset, kept exactly (a line separator U+2028 stays inside its line)
    // until anything changes the memo.
    QStringList m_presetBody;
    bool m_bodyIsPreset = false;
    bool m_bodyPending = false; // preset, not yet in the memo (it goes in when shown)
    bool m_shown = false;       // title and body as first shown are below
    QString m_shownTitle;
    QStringList m_shownBody;
    mutable bool m_bodyChecked = false;
    mutable bool m_bodyHasText = false;
};
