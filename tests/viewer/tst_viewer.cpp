#include "document/AppFolders.h"
#include "document/NoteRows.h"
#include "platform/FileDialogs.h"
#include "platform/RibbonBar.h"
#include "shell/uMain.h"
#include "storage/uHelpers.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "support/ViewerSession.h"
#include "viewer/NoteListModel.h"
#include "viewer/NoteTableView.h"
#include "viewer/SortKeys.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <numeric>
#include <set>

namespace {

// Four notes: complete, bare, missing from the sections, and with colours that do not read.
const QByteArray Fixture =
    "[Options]\r\nColumn2=77\r\n\r\n"
    "[Content]\r\nCount=4\r\n1={A}\r\n2={B}\r\n3={GONE}\r\n4={BAD}\r\n\r\n"
    "[{A}]\r\nTitle=banana\r\nSubject=s2\r\nTags=red, Blue\r\nFore=clBlack\r\n"
    "Back=clYellow\r\nFontName=DejaVu Sans\r\n\r\n"
    "[{B}]\r\nTitle=Apple\r\nSubject=s1\r\nTags=blue,green,party\r\n\r\n"
    "[{BAD}]\r\nTitle=cherry\r\nSubject=S3\r\nTags=art\r\nFore=nonsense\r\n"
    "Back=12abc\r\n\r\n";

QList<QPair<QString, QString>> tagRows(QTreeWidget* tags) {
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < tags->topLevelItemCount(); ++i)
        rows << qMakePair(tags->topLevelItem(i)->text(0), tags->topLevelItem(i)->text(1));
    return rows;
}

} // namespace

class TestViewer : public QObject {
    Q_OBJECT

private:
    TViewerSession m_session;
    TfrmViewer* viewer() { return m_session.Viewer(); }

private slots:
    void initTestCase() { SilencePlatformNoise(); }
    void init() {
        m_session.Begin(QStringLiteral("notes.Jotwell"));
        m_session.Start(Fixture);
    }
    void cleanup() { m_session.End(); }

    // A selection that replaces another is told in parts; the parts, applied in order, must
    // leave exactly the new selection, so that a view repaints every row that changed.
    void selectionReplacedInParts() {
        TNoteListModel model;
        std::vector<TNoteRow> rows(60);
        model.SetRows(rows);
        TNoteSelectionModel selection(&model);
        QSet<int> told;
        connect(&selection, &QItemSelectionModel::selectionChanged,
                [&](const QItemSelection& selected, const QItemSelection& deselected) {
                    for (const QItemSelectionRange& r : deselected)
                        for (int row = r.top(); row <= r.bottom(); ++row)
                            told.remove(row);
                    for (const QItemSelectionRange& r : selected)
                        for (int row = r.top(); row <= r.bottom(); ++row)
                            told.insert(row);
                });
        const auto rowsOf = [&](std::initializer_list<int> list) {
            QItemSelection s;
            for (int row : list)
                s.select(model.index(row, 0), model.index(row, TNoteListModel::ColumnCount - 1));
            return s;
        };
        const auto selectedRows = [&] {
            QSet<int> rows;
            for (const QModelIndex& index : selection.selectedRows())
                rows.insert(index.row());
            return rows;
        };
        const QItemSelectionModel::SelectionFlags replace =
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        selection.select(rowsOf({1, 3, 5, 7, 20}), replace);
        QCOMPARE(selectedRows(), (QSet<int>{1, 3, 5, 7, 20}));
        selection.select(rowsOf({2, 3, 4, 30, 31}), replace);
        QCOMPARE(selectedRows(), (QSet<int>{2, 3, 4, 30, 31}));
        QCOMPARE(told, selectedRows());
        selection.select(rowsOf({4, 40}), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        QCOMPARE(selectedRows(), (QSet<int>{2, 3, 30, 31, 40}));
        QCOMPARE(told, selectedRows());
        selection.select(QItemSelection(model.index(0, 0), model.index(59, 8)), replace);
        QCOMPARE(selectedRows().size(), 60);
        QCOMPARE(told, selectedRows());
        selection.select(rowsOf({9}), replace | QItemSelectionModel::Current);
        QCOMPARE(selectedRows(), (QSet<int>{9}));
        QCOMPARE(told, selectedRows());
        selection.clearSelection();
        QCOMPARE(told, QSet<int>());
    }

    // A large scattered selection repaints the rows it shows, exactly as Qt's own table would,
    // and nothing when none of them is on screen; the header sees no selection.
    void largeSelectionRepaintsRowsOnScreen() {
        struct Table : TNoteTableView {
            QRegion Ours(const QItemSelection& s) const { return visualRegionForSelection(s); }
            QRegion Qts(const QItemSelection& s) const {
                return QTableView::visualRegionForSelection(s);
            }
        };
        TNoteListModel model;
        model.SetRows(std::vector<TNoteRow>(2000));
        Table table;
        table.setModel(&model);
        table.setSelectionModel(new TNoteSelectionModel(&model, &table));
        table.resize(500, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int last = TNoteListModel::ColumnCount - 1;
        const auto everyOther = [&](int from, int to) {
            QItemSelection s;
            for (int row = from; row < to; row += 2)
                s.append(QItemSelectionRange(model.index(row, 0), model.index(row, last)));
            return s;
        };
        const QItemSelection onScreen = everyOther(0, 2000);
        QVERIFY(!table.Ours(onScreen).isEmpty());
        QCOMPARE(table.Ours(onScreen), table.Qts(onScreen));
        QCOMPARE(table.Ours(everyOther(1000, 2000)), QRegion());
        table.scrollTo(model.index(1500, 0));
        QCOMPARE(table.Ours(onScreen), table.Qts(onScreen));
        table.selectionModel()->select(onScreen, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(table.selectionModel()->selectedRows().size(), 1000);
        QVERIFY(!table.horizontalHeader()->selectionModel()->hasSelection());
    }

    // A long list is looked through in parts: a tag's click still selects exactly the rows
    // whose tags hold it, in order.
    void longListTagClick() {
        TfrmViewer* v = viewer();
        std::vector<TNoteRow> rows;
        QList<int> expected;
        for (int i = 0; i < 50000; ++i) {
            std::array<QString, NoteCellCount> cells;
            cells[cellTags] = i % 7 == 0   ? QStringLiteral("work, Art")
                              : i % 5 == 0 ? QString()
                                           : QStringLiteral("home");
            if (i % 7 == 0 || i == 49999)
                expected << i;
            if (i == 49999)
                cells[cellTags] = QStringLiteral("last, art");
            rows.emplace_back(QStringLiteral("note %1").arg(i), cells);
        }
        v->Notes->SetRows(std::move(rows));
        v->RefreshTagList();
        const QList<QTreeWidgetItem*> art =
            v->lvTags->findItems(QStringLiteral("ART"), Qt::MatchExactly, 0);
        QCOMPARE(art.size(), 1);
        v->lvTags->setCurrentItem(art.first());
        v->lvTagsClick();
        QCOMPARE(v->SelectedRows(), expected);
    }

    // Loading and saving put every tag of the rows into the master tag list, once each
    // (ignoring case), in the order the notes first have them, after those it had.
    void tagsHarvestedInOrder() {
        const QString settings = m_session.Main->SettingsFile();
        {
            TBigIniFile file(settings);
            file.WriteList(QStringLiteral("Tags"), {QStringLiteral("blue"), QStringLiteral("Zed")});
            file.UpdateFile();
        }
        const auto master = [&] {
            QStringList tags;
            TBigIniFile(settings).ReadList(QStringLiteral("Tags"), tags, QString());
            return tags;
        };
        viewer()->LoadDocument();
        QCOMPARE(master(), (QStringList{"blue", "Zed", "RED", "GREEN", "PARTY", "ART"}));
        m_session.Main->Document().WriteString(QStringLiteral("{B}"), QStringLiteral("Tags"),
                                               QStringLiteral("party, New ,red"));
        viewer()->NoteChanged(QStringLiteral("{B}"));
        QVERIFY(viewer()->SaveDocument());
        QCOMPARE(master(), (QStringList{"blue", "Zed", "RED", "GREEN", "PARTY", "ART", "NEW"}));
        QCOMPARE(tagRows(viewer()->lvTags).size(), 5); // ART, BLUE, NEW, PARTY, RED
    }

    // A large selection is painted exactly as Qt's own table paints it, cell for cell: with
    // the viewer's delegate and look, with and without the grid and alternating rows, with
    // and without the focus, scrolled, and with a range of a few columns only.
    void largeSelectionPaintsAsQtDoes_data() {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("alternating");
        QTest::addColumn<bool>("focus");
        QTest::newRow("as the viewer has it") << true << false << false;
        QTest::newRow("with the focus") << true << false << true;
        QTest::newRow("alternating rows, no grid") << false << true << false;
        QTest::newRow("alternating rows, grid, focus") << true << true << true;
    }
    void largeSelectionPaintsAsQtDoes() {
        QFETCH(bool, grid);
        QFETCH(bool, alternating);
        QFETCH(bool, focus);
        struct QtPainted : TNoteTableView {
            using TNoteTableView::TNoteTableView;
            void paintEvent(QPaintEvent* event) override { QTableView::paintEvent(event); }
        };
        TNoteListModel model;
        std::vector<TNoteRow> rows;
        for (int i = 0; i < 3000; ++i) {
            std::array<QString, NoteCellCount> cells;
            cells[cellSubject] = QStringLiteral("subject %1").arg(i);
            cells[cellTags] = i % 4 ? QStringLiteral("WORK") : QString();
            rows.emplace_back(QStringLiteral("note %1").arg(i), cells);
        }
        model.SetRows(std::move(rows));
        const TNoteTableView& shown = *static_cast<TNoteTableView*>(viewer()->lvNotes);
        QWidget window;
        TNoteTableView* ours = new TNoteTableView(&window);
        TNoteTableView* qts = new QtPainted(&window);
        QItemSelection scattered;
        for (int row = 1200; row < 1600; row += 3)
            scattered.append(QItemSelectionRange(
                model.index(row, 0), model.index(row, TNoteListModel::ColumnCount - 1)));
        scattered.append(QItemSelectionRange(model.index(1301, 1), model.index(1302, 2)));
        for (TNoteTableView* table : {ours, qts}) {
            table->setModel(&model);
            table->setSelectionModel(new TNoteSelectionModel(&model, table));
            table->setItemDelegate(shown.itemDelegate());
            table->setStyleSheet(shown.styleSheet());
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->setShowGrid(grid);
            table->setAlternatingRowColors(alternating);
            table->setWordWrap(false);
            table->verticalHeader()->hide();
            table->verticalHeader()->setDefaultSectionSize(
                shown.verticalHeader()->defaultSectionSize());
            table->resize(700, 400);
            table->selectionModel()->setCurrentIndex(model.index(1300, 2),
                                                     QItemSelectionModel::NoUpdate);
            table->selectionModel()->select(scattered, QItemSelectionModel::ClearAndSelect);
            table->scrollTo(model.index(1290, 0), QAbstractItemView::PositionAtTop);
        }
        qts->move(0, 400);
        window.resize(700, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(ours->selectionModel()->selection().size() > 100); // painted by the list itself
        QImage pictures[2];
        for (int i = 0; i < 2; ++i) {
            TNoteTableView* table = i == 0 ? ours : qts;
            if (focus) {
                table->setFocus();
                QTRY_VERIFY(table->hasFocus());
            }
            QCoreApplication::processEvents();
            pictures[i] = table->grab().toImage();
        }
        const QImage& mine = pictures[0];
        const QImage& theirs = pictures[1];
        QCOMPARE(mine.size(), theirs.size());
        QVERIFY(mine == theirs);
    }

    // The focus leaving the list and coming back repaints what shows it: what is on screen
    // then is what the list paints afresh, with a palette whose inactive colours are the active
    // ones (only the current row and the frame change) and with one where they differ.
    void focusChangeLeavesNothingStale_data() {
        QTest::addColumn<bool>("inactiveDiffers");
        QTest::newRow("inactive colours as the active ones") << false;
        QTest::newRow("inactive colours of their own") << true;
    }
    void focusChangeLeavesNothingStale() {
        QFETCH(bool, inactiveDiffers);
        TNoteListModel model;
        std::vector<TNoteRow> rows;
        for (int i = 0; i < 400; ++i) {
            std::array<QString, NoteCellCount> cells;
            cells[cellSubject] = QStringLiteral("subject %1").arg(i);
            rows.emplace_back(QStringLiteral("note %1").arg(i), cells);
        }
        model.SetRows(std::move(rows));
        QWidget window;
        auto* table = new TNoteTableView(&window);
        auto* other = new QLineEdit(&window);
        table->setModel(&model);
        table->setSelectionModel(new TNoteSelectionModel(&model, table));
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setGeometry(0, 0, 500, 300);
        other->setGeometry(0, 310, 200, 30);
        QPalette palette = table->palette();
        for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
        if (inactiveDiffers)
            palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 40, 40));
        table->setPalette(palette);
        window.resize(500, 350);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QItemSelection scattered; // far more ranges than the list walks for a repaint
        for (int row = 0; row < 400; row += 3)
            scattered.append(QItemSelectionRange(
                model.index(row, 0), model.index(row, TNoteListModel::ColumnCount - 1)));
        table->selectionModel()->setCurrentIndex(model.index(3, 1), QItemSelectionModel::NoUpdate);
        table->selectionModel()->select(scattered, QItemSelectionModel::ClearAndSelect);
        const auto onScreenIsFresh = [&] {
            QCoreApplication::processEvents();
            const QImage shown = window.screen()
                                     ->grabWindow(window.winId(), 0, 0, 500, 300)
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            const QImage fresh = table->grab().toImage().convertToFormat(QImage::Format_RGB32);
            return shown == fresh;
        };
        table->setFocus();
        QVERIFY(table->hasFocus());
        QVERIFY(onScreenIsFresh());
        other->setFocus();
        QVERIFY(!table->hasFocus());
        QVERIFY(onScreenIsFresh());
        table->setFocus();
        QVERIFY(onScreenIsFresh());
    }

    // Start-up reads the rows into the hidden viewer; the first show finds them current and
    // does not read them again. Rows reordered since, or a document written since, are read
    // again, and the list shows in the document's order.
    void showReadsRowsOnlyWhenStale() {
        TfrmViewer* v = viewer();
        v->hide(); // shown at once where there is no notification area, as here
        QSignalSpy reads(v->Notes, &QAbstractItemModel::modelReset);
        m_session.Main->actViewEditorExecute();
        QVERIFY(v->isVisible());
        QCOMPARE(reads.count(), 0);
        QCOMPARE(RowIds(v), (QStringList{"{A}", "{B}", "{GONE}", "{BAD}"}));

        v->hide(); // left as read: shown again, nothing is read and nothing stays selected
        v->SelectRows({1});
        m_session.Main->actViewEditorExecute();
        QCOMPARE(reads.count(), 0);
        QVERIFY(!v->lvNotes->selectionModel()->hasSelection());

        v->SortByColumn(1);
        QVERIFY(RowIds(v) != (QStringList{"{A}", "{B}", "{GONE}", "{BAD}"}));
        v->hide();
        m_session.Main->actViewEditorExecute();
        QCOMPARE(reads.count(), 1);
        QCOMPARE(RowIds(v), (QStringList{"{A}", "{B}", "{GONE}", "{BAD}"}));

        v->hide();
        m_session.Main->Document().WriteString(QStringLiteral("{B}"), QStringLiteral("Title"),
                                               QStringLiteral("written behind it"));
        m_session.Main->actViewEditorExecute();
        QCOMPARE(reads.count(), 2);
        QCOMPARE(v->Notes->Row(1).Caption(), QStringLiteral("written behind it"));
    }

    // A list long enough to be ranked in parts on several threads sorts as one collator and
    // one stable sort over the whole list do: ties (equal but for case) keep their order,
    // both ways.
    void longListSortsAsOneCollatorDoes() {
        const QStringList words = {QStringLiteral("apple"),
                                   QStringLiteral("Apple"),
                                   QStringLiteral("\u00e9t\u00e9"),
                                   QStringLiteral("zebra"),
                                   QStringLiteral("a b"),
                                   QStringLiteral("10"),
                                   QStringLiteral("9"),
                                   QString()};
        std::vector<TNoteRow> rows;
        QStringList captions;
        for (int i = 0; i < 20000; ++i) {
            const QString caption =
                words[(i * 7) % words.size()] + QString::number((i * 7919) % 97) + words[i % 3];
            std::array<QString, NoteCellCount> cells;
            cells[cellId] = QString::number(i);
            rows.emplace_back(caption, cells);
            captions << caption;
        }
        TNoteListModel model;
        model.SetRows(rows);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<int> expected(rows.size());
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            return collator.compare(captions[a].toCaseFolded(), captions[b].toCaseFolded()) < 0;
        });
        const auto ids = [&] {
            std::vector<int> shown;
            for (const TNoteRow& row : model.Rows())
                shown.push_back(row.Cell(cellId).toInt());
            return shown;
        };
        model.SortRows(0, Qt::AscendingOrder);
        QVERIFY(ids() == expected);
        // Descending from the ascending order: ties stay as they stand.
        std::vector<int> descending = expected;
        std::stable_sort(descending.begin(), descending.end(), [&](int a, int b) {
            return collator.compare(captions[a].toCaseFolded(), captions[b].toCaseFolded()) > 0;
        });
        model.SortRows(0, Qt::DescendingOrder);
        QVERIFY(ids() == descending);
    }

    void titlesAlikeAsFarAsShown_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("unit");
        for (const char* locale : {"C", "en_US"}) {
            const QByteArray name(locale);
            QTest::newRow(name + ", ASCII") << QString::fromLatin1(locale) << QStringLiteral("x");
            QTest::newRow(name + ", two UTF-8 bytes a character")
                << QString::fromLatin1(locale) << QStringLiteral("\u00e9");
            QTest::newRow(name + ", three")
                << QString::fromLatin1(locale) << QStringLiteral("\u6771");
        }
    }
    // Titles the same for their first 5000 characters (more than a cell shows) and different
    // after: the first sort by the column orders them by the whole title, case ignored; ties
    // keep their order, both ways.
    void titlesAlikeAsFarAsShown() {
        QFETCH(QString, locale);
        QFETCH(QString, unit);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        const QString same = unit.repeated(5000);
        const QStringList titles = {same + QStringLiteral("b"), same + QStringLiteral("a"), same,
                                    same + QStringLiteral("B")};
        std::vector<TNoteRow> rows;
        for (int i = 0; i < titles.size(); ++i) {
            std::array<QString, NoteCellCount> cells;
            cells[cellId] = QString::number(i);
            rows.emplace_back(titles[i], cells);
        }
        TNoteListModel model;
        model.SetRows(rows);
        const auto ids = [&] {
            QList<int> shown;
            for (const TNoteRow& row : model.Rows())
                shown << row.Cell(cellId).toInt();
            return shown;
        };
        model.SortRows(0, Qt::AscendingOrder);
        QCOMPARE(ids(), (QList<int>{2, 1, 0, 3}));
        model.SortRows(0, Qt::DescendingOrder);
        QCOMPARE(ids(), (QList<int>{0, 3, 1, 2}));
    }

    // The keys made straight from the bytes (ASCII, and characters of two UTF-8 bytes, folded
    // from a table) order as the collator's keys of the decoded, folded text do, for every
    // pair of texts, across the parts a long list is cut into; equal texts share a rank and
    // the ranks have no gaps.
    void sortRanksOrderAsCollatorKeys() {
        const QByteArray longAscii = QByteArray(5000, 'b') + "A";
        const QList<QByteArray> texts = {"",
                                         "a",
                                         "A",
                                         "ab",
                                         "Ab",
                                         "a b",
                                         "a\tb",
                                         "Zebra",
                                         "zebra",
                                         "9",
                                         "10",
                                         "_x",
                                         "~",
                                         "\xc3\xa9t\xc3\xa9", // été
                                         "\xc3\x89T\xc3\x89", // ÉTÉ
                                         "e",
                                         "f",
                                         "\xc3\x9f", // ß
                                         "ss",
                                         "\xc4\xb0x", // İ, which folds to two characters
                                         "ix",
                                         "\xce\xa3\xce\xb1", // Σα
                                         "\xcf\x83\xce\xb1", // σα
                                         "\xe2\x82\xac",     // €, three bytes
                                         "\xf0\x9f\x98\x80", // an emoji, four bytes
                                         "\xef\xbb\xbf"
                                         "a", // a byte-order mark first
                                         "\xc0\x80",
                                         "\x80",
                                         "a\xc3",
                                         "\xff\xfe", // not UTF-8
                                         longAscii,
                                         QByteArray(5000, 'b') + "a",
                                         QByteArray(5000, 'b') + "c",
                                         QByteArray(5000, 'b'),
                                         QByteArray(2047, 'b') + "\xc3\xa9" + QByteArray(3000, 'z'),
                                         QByteArray(2047, 'b') + "\xc3\xa9" +
                                             QByteArray(3000, 'a')};
        std::vector<int> pick(40000);
        for (size_t i = 0; i < pick.size(); ++i)
            pick[i] = int((i * 7919) % size_t(texts.size()));
        const std::vector<quint32> ranks =
            SortRanks(pick.size(), [&](size_t i) { return QByteArrayView(texts[pick[i]]); });
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        for (const QByteArray& text : texts)
            keys.push_back(collator.sortKey(IniText(text).toCaseFolded()));
        std::vector<qint64> rankOf(size_t(texts.size()), -1);
        for (size_t i = 0; i < pick.size(); ++i) {
            qint64& rank = rankOf[size_t(pick[i])];
            QVERIFY(rank == -1 || rank == qint64(ranks[i]));
            rank = qint64(ranks[i]);
        }
        const auto sign = [](qint64 v) {
            return v < 0 ? -1 : v > 0 ? 1 : 0;
        };
        for (int a = 0; a < texts.size(); ++a)
            for (int b = 0; b < texts.size(); ++b)
                QVERIFY2(sign(rankOf[size_t(a)] - rankOf[size_t(b)]) ==
                             sign(keys[size_t(a)].compare(keys[size_t(b)])),
                         qPrintable(QStringLiteral("%1 / %2").arg(a).arg(b)));
        std::set<quint32> distinct(ranks.begin(), ranks.end());
        QCOMPARE(qsizetype(*distinct.rbegin()) + 1, qsizetype(distinct.size()));
    }

    void rowsAndCells() {
        TfrmViewer* v = viewer();
        QCOMPARE(v->Notes->rowCount(), 4);
        QCOMPARE(RowIds(v), (QStringList{"{A}", "{B}", "{GONE}", "{BAD}"}));
        const TNoteRow& bare = v->Notes->Row(1);
        QCOMPARE(bare.Cell(cellFore), QStringLiteral("clWhite"));
        QCOMPARE(bare.Cell(cellBack), QStringLiteral("clGray"));
        QCOMPARE(bare.Cell(cellFontName), QStringLiteral("Times New Roman"));
        const TNoteRow& gone = v->Notes->Row(2);
        QCOMPARE(gone.Caption(), QString());
        QCOMPARE(v->Notes->data(v->Notes->index(2, 1), Qt::DisplayRole).toString(),
                 QStringLiteral("{GONE}"));
        QCOMPARE(v->Notes->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Comments"));
        for (int i = 0; i < TNoteListModel::ColumnCount; ++i)
            QCOMPARE(v->lvNotes->columnWidth(i), i == 2 ? 77 : 150);
        QCOMPARE(v->windowTitle(), QStringLiteral("notes.Jotwell - Jotwell"));
        QVERIFY(v->StatusText().startsWith(QLatin1String("notes.Jotwell - Jotwell - Loaded @ ")));
    }

    // Each row in its own colours; unreadable colours draw as the defaults; a selected row
    // in the highlight colour.
    void rowDrawing() {
        TfrmViewer* v = viewer();
        v->resize(1000, 600);
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v));
        const auto pixelOfRow = [v](int row) {
            const QRect cell = v->lvNotes->visualRect(v->Notes->index(row, 2));
            const QImage image = v->lvNotes->viewport()->grab().toImage();
            return QColor(image.pixel(cell.right() - 3, cell.center().y()));
        };
        QCOMPARE(pixelOfRow(0), QColor(255, 255, 0));      // clYellow
        QCOMPARE(pixelOfRow(1), QColor(0x80, 0x80, 0x80)); // clGray by default
        QCOMPARE(pixelOfRow(3), QColor(0x80, 0x80, 0x80)); // "12abc" is no colour
        v->SelectRows({0});
        QCOMPARE(pixelOfRow(0), v->lvNotes->palette().color(QPalette::Highlight));
    }

    // The list starts sorted ascending by title: the first title click sorts descending.
    void sortingAndSave() {
        TfrmViewer* v = viewer();
        QHeaderView* header = v->lvNotes->horizontalHeader();
        emit header->sectionClicked(0);
        QCOMPARE(v->Notes->Row(0).Caption(), QStringLiteral("cherry"));
        QCOMPARE(v->Notes->Row(3).Caption(), QString());
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        emit header->sectionClicked(2); // Subject, ascending, ignoring case
        QCOMPARE(RowIds(v), (QStringList{"{GONE}", "{B}", "{A}", "{BAD}"}));
        emit header->sectionClicked(2);
        QCOMPARE(RowIds(v), (QStringList{"{BAD}", "{A}", "{B}", "{GONE}"}));
        QCOMPARE(header->sortIndicatorSection(), 2);

        v->SaveDocument();
        QVERIFY(v->StatusText().startsWith(QLatin1String("notes.Jotwell - Jotwell - Saved @ ")));
        TBigIniFile stored(m_session.Doc);
        QStringList content;
        stored.ReadList(QStringLiteral("Content"), content, QString());
        QCOMPARE(content, RowIds(v));
        v->LoadDocument();
        QCOMPARE(RowIds(v), content);

        // The keys a sort made follow their rows through other sorts, and a changed row is
        // sorted by what it says now.
        emit header->sectionClicked(0); // Title, descending (the column sorted already)
        emit header->sectionClicked(2);
        emit header->sectionClicked(0);
        QCOMPARE(RowIds(v), (QStringList{"{GONE}", "{B}", "{A}", "{BAD}"}));
        TNoteRow renamed = v->Notes->Row(1);
        renamed.SetCaption(QStringLiteral("zucchini"));
        v->Notes->UpdateRow(1, renamed);
        emit header->sectionClicked(0);
        QCOMPARE(RowIds(v), (QStringList{"{B}", "{BAD}", "{A}", "{GONE}"}));
    }

    // The tags in the order they first occur in the notes; by name when the user ticked
    // "Sort the tag pane by name" (the pane follows the settings at once).
    void tagPane() {
        TfrmViewer* v = viewer();
        QCOMPARE(tagRows(v->lvTags),
                 (QList<QPair<QString, QString>>{
                     {"RED", "1"}, {"BLUE", "2"}, {"GREEN", "1"}, {"PARTY", "1"}, {"ART", "1"}}));
        rOptions options = m_session.Main->ApplicationOptions();
        options.Conveniences.SortTagPane = true;
        m_session.Main->SetApplicationOptions(options);
        v->RefreshTagListIfChanged();
        QCOMPARE(tagRows(v->lvTags),
                 (QList<QPair<QString, QString>>{
                     {"ART", "1"}, {"BLUE", "2"}, {"GREEN", "1"}, {"PARTY", "1"}, {"RED", "1"}}));
        // A click selects every note whose tags hold the tag, in one selection change.
        QSignalSpy changes(v->lvNotes->selectionModel(), &QItemSelectionModel::selectionChanged);
        v->lvTags->setCurrentItem(v->lvTags->topLevelItem(0)); // ART
        v->lvTagsClick();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(v->SelectedRows(), (QList<int>{1, 3})); // "party" and "art"

        // Hidden pane: stored, and restored with the action unticked.
        QVERIFY(v->actViewTagSelector->isChecked());
        v->actViewTagSelector->trigger();
        QVERIFY(v->lvTags->isHidden());
        QVERIFY(!v->actViewTagSelector->isChecked());
        v->SaveDocument();
        QCOMPARE(TBigIniFile(m_session.Doc)
                     .ReadString(QStringLiteral("Options"), QStringLiteral("TagViewer"), {}),
                 QStringLiteral("0"));
        m_session.Restart();
        QVERIFY(viewer()->lvTags->isHidden());
        QVERIFY(!viewer()->actViewTagSelector->isChecked());
        QCOMPARE(tagRows(viewer()->lvTags).first().first, QStringLiteral("RED")); // not kept
    }

    void countTags_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first occurrence order")
            << QStringList{"red, Blue", "blue,green"} << QStringList{"RED=1", "BLUE=2", "GREEN=1"};
        QTest::newRow("occurrences, not notes")
            << QStringList{"Work, work"} << QStringList{"WORK=2"};
        QTest::newRow("trailing comma") << QStringList{"a,", ""} << QStringList{"A=1"};
        QTest::newRow("empty pieces")
            << QStringList{"a, ,b", ",a"} << QStringList{"A=2", "=2", "B=1"};
    }
    void countTags() {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, expected);
        std::vector<TNoteRow> rows;
        for (const QString& tag : tags) {
            std::array<QString, NoteCellCount> cells;
            cells[cellTags] = tag;
            rows.emplace_back(QString(), cells);
        }
        QStringList counted;
        for (const TTagCount& t : CountTags(rows))
            counted << t.Tag + QLatin1Char('=') + QString::number(t.Count);
        QCOMPARE(counted, expected);
    }

    // A long list is counted in parts: the texts still come in the order they first occur in
    // the whole list, each with all its occurrences, also texts that first occur late.
    void longListCountsTagsInOrderOfFirstOccurrence() {
        std::vector<TNoteRow> rows;
        QList<std::pair<QString, qint64>> expected;
        const auto add = [&](const QString& tags) {
            std::array<QString, NoteCellCount> cells;
            cells[cellTags] = tags;
            rows.emplace_back(QString(), cells);
            if (tags.isEmpty())
                return;
            const auto it = std::find_if(expected.begin(), expected.end(),
                                         [&](const auto& text) { return text.first == tags; });
            if (it != expected.end())
                ++it->second;
            else
                expected.append({tags, 1});
        };
        const int n = 90000;
        for (int i = 0; i < n; ++i) {
            add(i % 5 == 0 ? QString() : QStringLiteral("common %1").arg(i % 3));
            if (i == n - 7)
                add(QStringLiteral("late, \u00e9t\u00e9")); // only in the last part
            if (i % 20011 == 0)
                add(QStringLiteral("part %1").arg(i / 20011 % 2)); // again in later parts
        }
        const TTagTexts counted = DistinctTagTexts(rows);
        QCOMPARE(counted, expected);
        QCOMPARE(counted.size(), 6);
    }

    void closeStoresGeometry() {
        TfrmViewer* v = viewer();
        v->SetKeepReachable(false); // as on a desktop with a notification area
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v));
        v->resize(900, 500);
        v->move(40, 50);
        v->close();
        QVERIFY(v->isHidden()); // closing hides
        TBigIniFile stored(m_session.Doc);
        QCOMPARE(stored.ReadInteger(QStringLiteral("Options"), QStringLiteral("ViewerWidth"), 0),
                 900);
        QCOMPARE(stored.ReadInteger(QStringLiteral("Options"), QStringLiteral("ViewerHeight"), 0),
                 500);
        // The inside's place: the same whatever frame a window manager puts around it.
        QCOMPARE(stored.ReadInteger(QStringLiteral("Options"), QStringLiteral("ViewerLeft"), 0),
                 v->geometry().x());
        v->resize(300, 300);
        v->LoadDocument();
        QCOMPARE(v->size(), QSize(900, 500));
    }

    // Save As copies the file as it stands, saves the viewer's state into the old file, then
    // opens the copy.
    void saveAs() {
        TfrmViewer* v = viewer();
        emit v->lvNotes->horizontalHeader()->sectionClicked(0); // an unsaved reorder
        const QString copy = m_session.Home->filePath(QStringLiteral("copy.Jotwell"));
        SetFileDialogAnswerForTesting(
            [&](const FileDialogRequest& r) { return r.Save ? copy : QString(); });
        v->actFileSaveAs->trigger();
        SetFileDialogAnswerForTesting({});
        QCOMPARE(m_session.Main->DocumentPath(), copy);
        QCOMPARE(RowIds(v), (QStringList{"{A}", "{B}", "{GONE}", "{BAD}"})); // the copy's order
        QStringList old;
        TBigIniFile(m_session.Doc).ReadList(QStringLiteral("Content"), old, QString());
        QCOMPARE(old, (QStringList{"{BAD}", "{A}", "{B}", "{GONE}"})); // the viewer's order
        QCOMPARE(v->windowTitle(), QStringLiteral("copy.Jotwell - Jotwell"));
    }

    void actionsAndRibbon() {
        TfrmViewer* v = viewer();
        // Each command's first key (the one its menu item shows), and the second key that
        // reaches it where the first is the desktop's or another command's.
        const QList<QPair<QAction*, QString>> keys = {
            {v->actSearchMetaData, QStringLiteral("Ctrl+Alt+F")},
            {v->actSearchKeywords, QStringLiteral("Ctrl+Alt+F; Ctrl+Alt+K")},
            {v->actViewAssociatedFile, QStringLiteral("Ctrl+Alt+F; Ctrl+Shift+F")},
            {v->actViewURL, QStringLiteral("Ctrl+U")},
            {v->actFileExportToUDF, QStringLiteral("Ctrl+U; Ctrl+Shift+U")},
            {v->actNoteDelete, QStringLiteral("Ctrl+Alt+Del; Del")},
            {v->actFileExportToNoteCards, QStringLiteral("Ctrl+Alt+F12; Ctrl+Alt+H")},
            {v->actFileExportToSummary, QStringLiteral("Ctrl+Shift+F12")},
            {v->actFileExport, QStringLiteral("Ctrl+Shift+F12")},
            {v->actFileSave, QStringLiteral("Ctrl+S")},
            {v->actViewTagSelector, QStringLiteral("F6")},
            {v->actApplicationClose, QStringLiteral("Ctrl+F4")}};
        for (const auto& [action, key] : keys)
            QCOMPARE(action->shortcuts(), QKeySequence::listFromString(key));
        QVERIFY(!v->actFileExport->isVisible());
        QCOMPARE(v->spkViewer->TabCount(), 6);
        QStringList tabs;
        for (int i = 0; i < v->spkViewer->TabCount(); ++i)
            tabs << v->spkViewer->Tabs->tabText(i);
        QCOMPARE(tabs,
                 (QStringList{"General", "File", "Content", "Selection/Search", "View", "Tools"}));
        v->actSelectAll->trigger();
        QCOMPARE(v->SelectedRows().size(), 4);
        v->SelectRows({1, 2});
        v->actSelectInvert->trigger();
        QCOMPARE(v->SelectedRows(), (QList<int>{0, 3}));
        v->actSelectNone->trigger();
        QVERIFY(v->SelectedRows().isEmpty());
    }
};

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
