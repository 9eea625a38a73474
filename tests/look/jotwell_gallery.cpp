// Shows one of Jotwell's windows with the real look, for screenshots under Xvfb:
//   jotwell_gallery NAME     (warning, ask, input, tags, keywords, selector, tageditor,
//                             search, searchmeta, searchkeyword, ...)
//   jotwell_gallery viewerN|noteforms DOCUMENT

#include "dialogs/Download.h"
#include "dialogs/uAsk.h"
#include "dialogs/uDLFAddToUDF.h"
#include "dialogs/uDLGAbout.h"
#include "dialogs/uDLGDiskChange.h"
#include "dialogs/uDLGInputTXT.h"
#include "dialogs/uDLGOptions.h"
#include "dialogs/uDLGProperties.h"
#include "dialogs/uDLGRestore.h"
#include "dialogs/uDLGSearch.h"
#include "dialogs/uDLGSearchKeywords.h"
#include "dialogs/uDLGSearchMeta.h"
#include "dialogs/uDLGTagEditor.h"
#include "dialogs/uDLGTagSelector.h"
#include "dialogs/uDLGTags.h"
#include "dialogs/uDLGUDFExport.h"
#include "dialogs/uHTMLViewer.h"
#include "dialogs/uWarning.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"
#include "editing/uDLGMeta.h"
#include "platform/DialogPages.h"
#include "platform/FileNameEdit.h"
#include "platform/Look.h"
#include "platform/RibbonBar.h"
#include "platform/ScreenPlace.h"
#include "shell/uMain.h"
#include "storage/uBigIni.h"
#include "viewer/uVIewer.h"

#include <QTemporaryDir>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>

// Builds one window, chosen by the first command line argument, fills it with sample data and
// keeps it up until it is closed. The look and the screen placement are set up before any window
// exists. Most branches leave their window in `dialog`, which the shared lines at the end show and
// run. The download branch and the viewer branch return by themselves, and an unmatched name
// prints the usage text. Digits at the end of some names select a page or tab. Data that an open
// window still uses is held in static objects, because the window outlives the branch that made
// it.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Jotwell"));
    ApplyJotwellLook(app);
    KeepWindowsOnScreen(app);
    // Without an argument the name is empty, matches no branch below and ends in the usage text.
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Stays null only in branches that return by themselves; a new branch must either set it or
    // return, since the end of main uses it unchecked.
    QDialog* dialog = nullptr;
    if (name == QLatin1String("warning")) {
        auto* d = new TfrmDLGWarning;
        d->setWindowTitle(QStringLiteral("Jotwell"));
        d->stTitle->setText(QStringLiteral("Jotwell"));
        d->memMSG->setPlainText(QStringLiteral(
            "/home/user/Notes.Jotwell - That file doesn't exist!\nA second line that is long "
            "enough to wrap inside the message memo of the warning dialog."));
        dialog = d;
    } else if (name == QLatin1String("ask")) {
        auto* d = new TfrmAsk;
        d->Memo1->setPlainText(QStringLiteral("Are you sure?"));
        dialog = d;
    } else if (name == QLatin1String("download")) {
        // download: the progress of a download from JOTWELL_GALLERY_URL (a server that
        // answers slowly).
        static QTemporaryDir folder;
        // The call has to finish its work before it returns, because no event loop is started
        // here. The page lands in a temporary folder that is removed at exit, and the exit code is
        // 0 whatever the download did.
        DownloadURLToFile(qEnvironmentVariable("JOTWELL_GALLERY_URL"),
                          folder.filePath(QStringLiteral("page.html")));
        return 0;
    } else if (name.startsWith(QLatin1String("options"))) {
        // optionsN: the settings dialog on page N, with lists filled.
        auto* d = new TfrmDLGOptions;
        d->lbCats->addItems(
            {QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Travel")});
        d->lbTags->addItems(
            {QStringLiteral("IDEAS"), QStringLiteral("LINUX"), QStringLiteral("TODO")});
        // "options" has 7 letters, so "options3" leaves "3" and picks the fourth top-level item.
        // Plain "options" leaves an empty text, which toInt() turns into 0, the first item.
        d->tvSelector->setCurrentItem(d->tvSelector->topLevelItem(name.mid(7).toInt()));
        dialog = d;
    } else if (name.startsWith(QLatin1String("properties"))) {
        // propertiesN: the document properties dialog on page N.
        static QTemporaryDir home;
        // The configuration path points into a new, empty folder, so the user's own settings stay
        // out of the picture. The folder is static because the dialog is still open after this
        // block ends, and a local one would be deleted at the closing brace.
        auto* d = new TfrmDLGProperties(nullptr, home.filePath(QStringLiteral("Jotwell.cfg")));
        d->setWindowTitle(QStringLiteral("Jotwell :: File Properties [Notes.Jotwell]"));
        d->txtTitle->setText(QStringLiteral("Notes"));
        d->txtURL->setText(QStringLiteral("http://"));
        d->txtAuthor->setText(QStringLiteral("ann"));
        d->txtWebsite->setText(QStringLiteral("http://"));
        d->memNotes->setPlainText(QStringLiteral("First line\n\tindented line"));
        d->txtInitials->setText(QStringLiteral("No"));
        // "properties" has 10 letters; the rest is the zero-based page, 0 if there is none.
        d->tvSelector->setCurrentItem(d->tvSelector->topLevelItem(name.mid(10).toInt()));
        dialog = d;
    } else if (name == QLatin1String("udf") || name == QLatin1String("addudf")) {
        // udf: the update-definition export dialog with a list; addudf: its add dialog.
        static QTemporaryDir home;
        // The export dialog is handed this object and runs after the block has ended, hence
        // static. Statics are destroyed in reverse order, so the document goes before the folder
        // that holds its path.
        static TBigIniFile doc(home.filePath(QStringLiteral("Release.Jotwell")));
        const QStringList titles{QStringLiteral("Faster start-up"),
                                 QStringLiteral("Fixed: tray icon after a theme change"),
                                 QStringLiteral("New: URL list export"),
                                 QStringLiteral("Translations updated")};
        if (name == QLatin1String("addudf")) {
            auto* d = new TfrmDLGAddToUDF(
                nullptr, ThemeIcon(QStringLiteral("text-x-generic"), QStringLiteral("N")));
            for (int i = 0; i < titles.size(); ++i)
                d->AddRow(titles[i], QStringLiteral("{%1}").arg(i));
            // Row 1 exists only once the loop above has added the titles, so this has to come
            // after it.
            d->lvUDF->item(1, 0)->setCheckState(Qt::Checked);
            dialog = d;
        } else {
            auto* d = new TfrmDLGExportUDF(
                nullptr, doc, ThemeIcon(QStringLiteral("text-x-generic"), QStringLiteral("N")));
            d->feUDFFilename->SetFileName(QStringLiteral("/home/ann/releases/Jotwell.corvaneUDF"));
            d->txtVersion->setText(QStringLiteral("1.0.0.0"));
            d->txtDownloadURL->setText(QStringLiteral("http://www.corvane.example"));
            d->txtInfoURL->setText(QStringLiteral("http://www.corvane.example"));
            d->txtTimeStamp->setText(NowText());
            d->memHeader->setPlainText(QStringLiteral("Jotwell 1.1\nWhat is new:"));
            for (int i = 0; i < titles.size(); ++i)
                d->AddExportRow(titles[i], QStringLiteral("{%1}").arg(i));
            dialog = d;
        }
    } else if (name.startsWith(QLatin1String("about"))) {
        // aboutN: the about dialog on page N of its tree (in tree order); no update check.
        SetUpdateDefinitionAddressForTesting(QStringLiteral("http://127.0.0.1:9/none"));
        // Created after the address has been replaced, so that a check started by the dialog
        // itself would already use the local address.
        auto* d = new TfrmDLGAbout;
        QList<QTreeWidgetItem*> nodes;
        // The iterator visits a parent before its children, so nested pages get numbers too. With
        // a first node that has one child, about1 is that child and about2 the next top-level
        // node.
        for (QTreeWidgetItemIterator it(d->tvAbout); *it; ++it)
            nodes << *it;
        // A number outside the list falls back to the first node. That fallback is evaluated on
        // every call, so the tree must hold at least one node.
        d->tvAbout->setCurrentItem(nodes.value(name.mid(5).toInt(), nodes.first()));
        dialog = d;
    } else if (name.startsWith(QLatin1String("help"))) {
        // help[:PAGE]: the help window on its first page, or on PAGE (from the build tree).
        auto* d = new TfrmDLGHTMLViewer;
        d->setWindowTitle(QStringLiteral("Jotwell Help"));
        QString index = HelpIndexPath();
        // With no help index reported, the path is taken relative to the program's own folder, not
        // the current directory.
        if (index.isEmpty())
            index =
                QCoreApplication::applicationDirPath() + QStringLiteral("/../src/Help/index.html");
        // Takes everything after the first colon: "help:tags.html" gives "tags.html", plain "help"
        // gives an empty text and so the index itself.
        const QString page = name.section(QLatin1Char(':'), 1);
        d->OpenFile(page.isEmpty() ? index
                                   : QFileInfo(index).absolutePath() + QLatin1Char('/') + page);
        dialog = d;
    } else if (name == QLatin1String("diskchange")) {
        dialog = new TfrmDLGDiskChange(QStringLiteral("Notes.Jotwell"));
    } else if (name == QLatin1String("input")) {
        auto* d = new TfrmDLGInput;
        d->setWindowTitle(QStringLiteral("Jotwell"));
        d->StaticText1->setText(QStringLiteral(" Edit Tag:   "));
        d->txtInput->setText(QStringLiteral("WORK"));
        dialog = d;
    } else if (name == QLatin1String("tags") || name == QLatin1String("keywords")) {
        auto* d = new TfrmDLGTags;
        d->lbTags->addItems(
            {QStringLiteral("WORK"), QStringLiteral("HOME"), QStringLiteral("IDEAS")});
        if (name == QLatin1String("keywords")) {
            d->setWindowTitle(QStringLiteral("Keywords Editor"));
            // A widget placed in a QToolBar is shown and hidden through its action; calling hide()
            // on the button would not last. The loop therefore looks for the action that carries
            // the button.
            for (QAction* a : d->tbTags->actions())
                if (d->tbTags->widgetForAction(a) == d->btnSelectFromCloud)
                    a->setVisible(false);
        }
        dialog = d;
    } else if (name == QLatin1String("selector")) {
        auto* d = new TfrmDLGTagSelector;
        for (const char* t : {"ART", "CODE", "FAMILY", "LINUX", "WORK"}) {
            // Passing the list as parent appends the item and gives the list ownership of it.
            auto* item = new QListWidgetItem(QString::fromLatin1(t), d->lbTags);
            // Only "LINUX" starts with L, so one tag is ticked. Setting a state, even Unchecked,
            // is what makes the check box appear.
            item->setCheckState(t[0] == 'L' ? Qt::Checked : Qt::Unchecked);
        }
        dialog = d;
    } else if (name == QLatin1String("tageditor")) {
        auto* d = new TfrmDLGTagEditor;
        d->lbTags->addItems(
            {QStringLiteral("ART"), QStringLiteral("CODE"), QStringLiteral("LINUX")});
        dialog = d;
    } else if (name.startsWith(QLatin1String("editor"))) {
        auto* d = new TfrmDLGEditor;
        NoteRecord note;
        note.Title = QStringLiteral("Note - ") + DateToText(QDate::currentDate());
        note.Note = {QStringLiteral("Buy milk and bread."),
                     QStringLiteral("Call the garage about the car.")};
        note.Subject = QStringLiteral("Errands");
        note.Category = QStringLiteral("Home");
        note.Tags = QStringLiteral("TODO,HOME");
        note.Fore = 0xFFFFFF;
        note.Back = 0x808080;
        note.FontName = QStringLiteral("DejaVu Sans");
        note.URL = QStringLiteral("http://");
        // Both fields take the same reading of the clock, so the note looks unmodified since its
        // creation. Pictures of this dialog differ from run to run.
        note.Created = note.Modified = QDateTime::currentDateTime();
        note.Meta = {{QStringLiteral("Shop"), QStringLiteral("Corner store")},
                     {QStringLiteral("Budget"), QStringLiteral("20")}};
        d->PresetNote(note);
        // "editor" has 6 letters: "editor2" opens the third top-level item, "editor" the first.
        const int node = name.mid(6).toInt();
        d->tvSelector->setCurrentItem(d->tvSelector->topLevelItem(node));
        dialog = d;
    } else if (name.startsWith(QLatin1String("viewer")) || name == QLatin1String("noteforms")) {
        // viewerN DOCUMENT: the viewer on a document, ribbon tab N; noteforms DOCUMENT: the
        // note forms the document lists, on their own.
        static QTemporaryDir home;
        // Set before TfrmMain is created, so that a lookup of the XDG data folder from then on
        // finds the temporary one and not the user's.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        auto* main = new TfrmMain;
        // The list always has one entry, which is empty when no document was given.
        main->FormCreate({argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString()});
        // For noteforms the viewer is not shown from here, which leaves the note forms alone on
        // the screen.
        if (name != QLatin1String("noteforms")) {
            main->Viewer()->spkViewer->SetCurrentTab(name.mid(6).toInt());
            main->Viewer()->show();
        }
        // Runs the event loop here because the main form is not stored in `dialog`, which is still
        // null.
        return app.exec();
    } else if (name == QLatin1String("restore")) {
        const QDateTime now = QDateTime::currentDateTime();
        // The labels are fixed text while the times follow the clock: "Backup 15:00" is dated 1200
        // seconds, or 20 minutes, before now, and "Backup 09:00" one day before. Only the first
        // entry sets the last flag; the others leave it at its default.
        dialog = new TfrmDLGRestore(
            nullptr, QStringLiteral("Notes.Jotwell"),
            {{QStringLiteral("/b/Notes.Jotwell"), QStringLiteral("Black box"), QString(), now, 412,
              true},
             {QStringLiteral("/b/15"), QStringLiteral("Backup 15:00"),
              QStringLiteral("/home/user/Notes.Jotwell"), now.addSecs(-1200), 411},
             {QStringLiteral("/b/09"), QStringLiteral("Backup 09:00"), QString(), now.addDays(-1),
              398}});
    } else if (name == QLatin1String("meta")) {
        auto* d = new TfrmDLGMeta;
        d->txtVariable->setText(QStringLiteral("Budget"));
        d->memContents->setPlainText(QStringLiteral("20"));
        dialog = d;
    } else if (name == QLatin1String("search")) {
        auto* d = new TfrmDLGSearch;
        d->txtSearch->setText(QStringLiteral("review"));
        d->SetSearchType(5);
        dialog = d;
    } else if (name == QLatin1String("searchmeta")) {
        auto* d = new TfrmDLGSearchMeta;
        d->txtVariable->setText(QStringLiteral("Colour"));
        d->SetSearchType(1);
        // Called by hand once the text and the search type are set, so that it works from these
        // values before the window is first shown.
        d->tmrUpdateTimer();
        dialog = d;
    } else if (name == QLatin1String("searchkeyword")) {
        auto* d = new TfrmDLGSearchKeyword;
        d->SetOptionTicked(true);
        dialog = d;
    } else {
        std::fprintf(stderr,
                     "usage: jotwell_gallery warning|ask|input|tags|keywords|selector|"
                     "tageditor|editor...|viewer...|noteforms|restore|meta|search|searchmeta|"
                     "searchkeyword\n");
        // Exit code 2 lets a screenshot script tell a wrong name from a window that was closed
        // normally.
        return 2;
    }
    // Shown without blocking; app.exec() then runs until the last window closes, which by Qt's
    // default ends the program.
    dialog->show();
    return app.exec();
}
