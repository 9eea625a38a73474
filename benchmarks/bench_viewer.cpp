// Measures the viewer on one document, each figure as a ratio to a floor of the machine
// measured in the same run (see BenchViewer.h):
//   bench_viewer FILE
// It ends with "ratio NAME X" lines for scripts.

#include "BenchViewer.h"

#include "document/NoteRecord.h"
#include "document/Search.h"
#include "editing/NoteEditing.h"
#include "editing/uDLGEditor.h"
#include "shell/uMain.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>

int main(int argc, char** argv) {
    QTemporaryDir home;
    UseScratchSession(home);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_viewer FILE\n");
        return 2;
    }
    TViewerBench bench(home, argv[1]);
    const QString& doc = bench.Doc;
    const double load = bench.Load;
    TfrmMain& main = bench.Main;
    TfrmViewer* viewer = bench.Viewer;
    // A load reads the rows again only when they no longer stand as read from the document:
    // emptied first, they do; the second figure is the show of rows that are current.
    const auto loadViewer = [&] {
        viewer->LoadDocument();
        QCoreApplication::processEvents(); // the view lays out and paints what it shows
    };
    const double loadDocument =
        BestOfAfter(3, [&] { viewer->Notes->SetRows({}); }, loadViewer);
    const double loadCurrent = BestOf(3, loadViewer);
    const double refresh = BestOf(3, [&] { viewer->RefreshTagList(); });
    // The first sort by a column makes its order; later clicks on it only sort.
    const auto clickTitle = [&] {
        emit viewer->lvNotes->horizontalHeader()->sectionClicked(0);
        QCoreApplication::processEvents();
    };
    const double sortFirst = BestOf(1, clickTitle);
    const double sort = BestOf(3, clickTitle);
    // The tag used by most notes, and the one used by the next most: each selects about a
    // tenth of the notes, scattered over the list. Every selection figure is a change from one
    // large selection to another, different one, as a user makes it.
    std::vector<int> byUse(size_t(viewer->lvTags->topLevelItemCount()));
    std::iota(byUse.begin(), byUse.end(), 0);
    std::sort(byUse.begin(), byUse.end(), [&](int a, int b) {
        return viewer->lvTags->topLevelItem(a)->text(1).toInt() >
               viewer->lvTags->topLevelItem(b)->text(1).toInt();
    });
    const int best = byUse.at(0);
    const auto clickTag = [&](int item) {
        viewer->lvTags->setCurrentItem(viewer->lvTags->topLevelItem(item));
        viewer->lvTagsClick();
        QCoreApplication::processEvents();
    };
    const double tagClick = BestOfAfter(
        3, [&] { clickTag(byUse.at(1)); }, [&] { clickTag(best); });
    const double selectAll = BestOfAfter(
        3, [&] { clickTag(best); },
        [&] {
            viewer->actSelectAll->trigger();
            QCoreApplication::processEvents();
        });
    const double invert = BestOfAfter(
        3, [&] { clickTag(best); },
        [&] {
            viewer->actSelectInvert->trigger();
            QCoreApplication::processEvents();
        });
    clickTag(best);
    const qsizetype selected = viewer->SelectedRows().size();
    double save = 1e300;
    for (int i = 0; i < 3; ++i) {
        emit viewer->lvNotes->horizontalHeader()->sectionClicked(2 + i % 2); // a reorder
        save = std::min(save, BestOf(1, [&] { viewer->SaveDocument(); }));
        main.WaitForCopies(); // the black-box copy runs apart, and not into the next save
    }

    // The checked copy into the black box that every load and save of the viewer ends with.
    // It runs on a thread of its own; this is how long that thread works on one. A copy that
    // is current already is left alone: the second figure.
    const QString box = main.BlackBoxFolder() + QFileInfo(doc).fileName();
    const double blackBox = BestOf(3, [&] {
        QFile::remove(box);
        main.CopyToBlackBox();
        main.WaitForCopies();
    });
    const double blackBoxCurrent = BestOf(3, [&] {
        main.CopyToBlackBox();
        main.WaitForCopies();
    });

    // The tray menu as it opens, then its "Send to Clipboard" sub-menu; twenty rounds of both
    // must leave no memory behind.
    const double trayMenu = BestOf(3, [&] { emit main.popMain->aboutToShow(); });
    const double sendTo = BestOf(3, [&] { emit main.mnuSendToClip->aboutToShow(); });
    const long residentBefore = ResidentBytes();
    for (int i = 0; i < 20; ++i) {
        emit main.popMain->aboutToShow();
        emit main.mnuSendToClip->aboutToShow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const long residentGrowth = ResidentBytes() - residentBefore;

    // The searches, applied as the viewer applies them (one selection change); the dialogs
    // are left out. A common word of the generated titles and bodies is the term.
    const std::vector<TNoteRow>& rows = viewer->Notes->Rows();
    TBigIniFile& document = main.Document();
    // Each search replaces the selection another term's search made.
    const QString term = QStringLiteral("review");
    const QString other = QStringLiteral("report");
    const auto apply = [&](const QList<int>& found) {
        viewer->SelectRows(found);
        QCoreApplication::processEvents();
    };
    double fieldWorst = 0;
    for (int type = fsTitle; type <= fsTags; ++type)
        fieldWorst = std::max(
            fieldWorst, BestOfAfter(
                            3, [&] { apply(FieldSearch(rows, document, type, other, false)); },
                            [&] { apply(FieldSearch(rows, document, type, term, false)); }));
    const qsizetype contentsFound = FieldSearch(rows, document, fsNoteContents, term, false).size();
    const double contents = BestOfAfter(
        3, [&] { apply(FieldSearch(rows, document, fsNoteContents, other, false)); },
        [&] { apply(FieldSearch(rows, document, fsNoteContents, term, false)); });
    const double meta = BestOfAfter(
        3,
        [&] { apply(MetaSearch(rows, document, QStringLiteral("e"), msAnyVariable, QString())); },
        [&] { apply(MetaSearch(rows, document, QStringLiteral("a"), msAnyVariable, QString())); });
    const double keywords = BestOfAfter(
        3, [&] { apply(KeywordSearch(rows, document, other, true)); },
        [&] { apply(KeywordSearch(rows, document, term, true)); });

    // Editing one note's title through the edit routine, without showing the editor and
    // without the write (the editor itself is made once, outside the timing).
    const int middle = viewer->Notes->rowCount() / 2;
    double edit = 0;
    {
        TfrmDLGEditor editor(nullptr, main.SettingsFile());
        edit = BestOf(3, [&] {
            const QString id = viewer->Notes->Row(middle).Cell(cellId);
            FillEditorForEdit(editor, main, id);
            editor.txtTitle->setText(QStringLiteral("an edited title"));
            NoteRecord note = editor.ReadNote();
            note.NoteId = id;
            ApplyNote(main.Document(), note, TStoreMode::Edit);
            TNoteRow row = viewer->Notes->Row(middle);
            row.SetCaption(note.Title);
            viewer->Notes->UpdateRow(middle, row);
        });
        main.Document().UpdateFile();
    }
    // Moving a note up (the file follows at the next save).
    viewer->SelectRows({middle});
    const double moveUp = BestOf(3, [&] { viewer->actNoteMoveUpExecute(); });
    // Deleting every tenth note, 10 % of the list, including the save; the question is
    // closed as soon as it is up, which counts as consent. The delete counts from that
    // answer; the question, from the command until it is answered, is a figure of its own.
    // Best of three, each on the document as it stood before the first (opened again from
    // a copy), with its selection on screen.
    const QString beforeDelete = home.filePath(QStringLiteral("before-delete.Jotwell"));
    main.Document().UpdateFile();
    QFile::copy(doc, beforeDelete);
    double remove = 1e300;
    double question = 1e300;
    qsizetype selectedToDelete = 0;
    for (int round = 0; round < 3; ++round) {
        if (round > 0) {
            const QString again = home.filePath(QStringLiteral("delete%1.Jotwell").arg(round));
            QFile::copy(beforeDelete, again);
            main.OpenDocumentFile(again);
            QCoreApplication::processEvents();
            main.WaitForCopies();
        }
        QList<int> tenth;
        for (int i = 0; i < viewer->Notes->rowCount(); i += 10)
            tenth << i;
        selectedToDelete = tenth.size();
        viewer->SelectRows(tenth);
        QCoreApplication::processEvents(); // the selection is on screen before the command
        QElapsedTimer clock;
        qint64 answered = 0;
        QTimer::singleShot(0, [&] {
            if (QWidget* asked = QApplication::activeModalWidget()) {
                asked->close();
                answered = clock.nsecsElapsed();
            }
        });
        clock.start();
        viewer->actNoteDeleteExecute();
        remove = std::min(remove, double(clock.nsecsElapsed() - answered) / 1e6);
        question = std::min(question, double(answered) / 1e6);
        main.WaitForCopies();
    }
    const qsizetype left = viewer->Notes->rowCount();

    std::printf("file %s: %lld notes, tag \"%s\" selects %lld rows, \"%s\" in %lld bodies\n",
                argv[1], qint64(rows.size()) + qint64(selectedToDelete),
                qPrintable(viewer->lvTags->topLevelItem(best)->text(0)), qint64(selected),
                qPrintable(term), qint64(contentsFound));
    const double F = bench.Floors.F;
    const double W = bench.Floors.W;
    PrintFigure("floor F: read + index", F);
    PrintFigure("floor W: write + fsync", W);
    PrintFigure("engine: load", load);
    // Each figure as a multiple of the floor its work stands on: F for what reads, W for
    // what writes.
    struct Figure {
        const char* Name;
        const char* Ratio;
        double Ms;
        double Floor;
    };
    const Figure figures[] = {
        {"viewer: LoadDocument", "loaddocument", loadDocument, F},
        {"viewer: LoadDocument, rows current", "loadcurrent", loadCurrent, F},
        {"viewer: RefreshTagList", "refreshtaglist", refresh, F},
        {"viewer: sort by Title, first", "sortfirst", sortFirst, F},
        {"viewer: sort by Title", "sort", sort, F},
        {"viewer: tag click over another tag's", "tagclick", tagClick, F},
        {"viewer: select all over a tag's", "selectall", selectAll, F},
        {"viewer: invert a tag's selection", "invert", invert, F},
        {"viewer: SaveDocument after a reorder", "savedocument", save, W},
        {"black box: checked copy", "blackbox", blackBox, W},
        {"black box: copy already current", "blackboxcurrent", blackBoxCurrent, F},
        {"tray: menu opens", "traymenu", trayMenu, F},
        {"tray: Send to Clipboard opens", "sendto", sendTo, F},
        {"search: slowest field on the rows", "searchfield", fieldWorst, F},
        {"search: note contents", "searchcontents", contents, F},
        {"search: meta data (any variable)", "searchmeta", meta, F},
        {"search: keywords", "searchkeywords", keywords, F},
        {"viewer: edit one title (no dialog, no save)", "edit", edit, F},
        {"viewer: move a note up", "moveup", moveUp, F},
        {"viewer: delete's question shown and answered", "deletequestion", question, F},
        {"viewer: delete with the save, from the answer", "delete", remove, W},
    };
    for (const Figure& f : figures)
        PrintFigure(f.Name, f.Ms);
    std::printf("(delete: %lld selected, %lld left)\n", qint64(selectedToDelete), qint64(left));
    std::printf("tray: resident memory after 20 more openings: %+.1f MB\n",
                double(residentGrowth) / (1024.0 * 1024.0));
    for (const Figure& f : figures)
        PrintRatio(f.Ratio, f.Ms / f.Floor);
    main.FormClose();
    return 0;
}
