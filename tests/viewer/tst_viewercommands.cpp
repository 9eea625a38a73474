// The viewer's commands on notes, and documents never rewritten behind the user's back.

#include "dialogs/uAsk.h"
#include "dialogs/uWarning.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"
#include "platform/DesktopOpen.h"
#include "platform/FileDialogs.h"
#include "shell/uMain.h"
#include "support/AskAnswers.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "support/ViewerSession.h"
#include "viewer/NoteListModel.h"
#include "viewer/uVIewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QByteArray Fixture =
    "[Options]\r\nDefaultForeColor=clWhite\r\n\r\n"
    "[Content]\r\nCount=4\r\n1={A}\r\n2={B}\r\n3={C}\r\n4={D}\r\n\r\n"
    "[{A}]\r\nTitle=alpha\r\nNoteCount=2\r\nNoteLine0=first line\r\nNoteLine1=last line\r\n"
    "Tags=ONE\r\nAssociatedFile=/tmp/some file.txt\r\nURL=https://example.org/a\r\n"
    "CreatedDate=3/5/2026\r\nCreatedTime=9:05:07 PM\r\nMetaCount=3\r\nVarName0=v0\r\n"
    "VarContents0=c0\r\nVarName1=v1\r\nVarContents1=c1\r\nVarName2=v2\r\nVarContents2=c2\r\n\r\n"
    "[Form_{A}]\r\nTop=10\r\nLeft=20\r\nStayOnTop=0\r\n\r\n"
    "[{B}]\r\nTitle=beta\r\nURL=file:///usr/bin/xterm\r\n\r\n"
    "[{C}]\r\nTitle=gamma\r\n\r\n"
    "[{D}]\r\nTitle=delta\r\n\r\n";

QDateTime fixedClock() {
    return QDateTime(QDate(2026, 12, 15), QTime(21, 5, 7));
}

// The bytes of one section as the file holds them.
QByteArray sectionBytes(const QByteArray& file, const QByteArray& name) {
    const qsizetype start = file.indexOf("[" + name + "]\r\n");
    if (start < 0)
        return "<no section>";
    const qsizetype end = file.indexOf("\r\n\r\n", start);
    return file.mid(start, end - start + 2);
}

// What the viewer shows: every row's caption and cells in list order, the sort indicator,
// the tag pane's names and counts, and the status text.
QStringList shownState(TfrmViewer* v) {
    QStringList state;
    for (const TNoteRow& row : v->Notes->Rows()) {
        QString shown = row.Caption();
        for (int cell = 0; cell < NoteCellCount; ++cell)
            shown += QLatin1Char('|') + row.Cell(TNoteCell(cell));
        state << shown;
    }
    state << QStringLiteral("sort %1 %2").arg(v->SortColumn()).arg(int(v->SortOrder()));
    for (int i = 0; i < v->lvTags->topLevelItemCount(); ++i)
        state << QStringLiteral("tag ") + v->lvTags->topLevelItem(i)->text(0) + QLatin1Char(' ') +
                     v->lvTags->topLevelItem(i)->text(1);
    state << v->StatusText();
    return state;
}

} // namespace

class TestViewerCommands : public QObject {
    Q_OBJECT

private:
    TViewerSession m_session;
    QList<QUrl> m_opened;
    TfrmViewer* viewer() { return m_session.Viewer(); }
    void start(const QByteArray& bytes) { m_session.Start(bytes); }

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        SetClockForTesting(&fixedClock);
        SetDesktopOpenerForTesting([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    void init() {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        m_session.Begin(QStringLiteral("notes.Jotwell"));
        m_opened.clear();
        start(Fixture);
    }
    void cleanup() {
        m_session.End();
        QLocale::setDefault(QLocale::c());
    }

    // A captured note reaches the list without every note being read again, and the viewer
    // then shows exactly what a full reload shows: in the document's order, and after the
    // list was sorted by another column.
    void captureShowsWhatAReloadShows_data() {
        QTest::addColumn<int>("sortBy");
        QTest::newRow("document order") << -1;
        QTest::newRow("sorted by title") << 0;
    }
    void captureShowsWhatAReloadShows() {
        QFETCH(int, sortBy);
        TfrmViewer* v = viewer();
        if (sortBy >= 0)
            v->SortByColumn(sortBy);
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->txtTitle->setText(QStringLiteral("captured"));
            editor->txtTags->setText(QStringLiteral("ONE, NEW"));
            ModalDriver::Type(editor, "memNote", QStringLiteral("body"));
            QTRY_VERIFY(editor->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
            ModalDriver::ClickButton(editor, QStringLiteral("OK"));
        });
        m_session.Main->actNoteAdd->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        const QStringList captured = shownState(v);
        QCOMPARE(v->Notes->rowCount(), 5);
        QCOMPARE(v->Notes->Row(4).Caption(), QStringLiteral("captured"));
        v->LoadDocument();
        QCOMPARE(captured, shownState(v));
    }

    // An edit that drops one of three variables: the section is written again in key order
    // (missing colours take the application defaults),
    // stamped with the moment the editor opened, and the row changes in place.
    void editDropsAVariable() {
        TfrmViewer* v = viewer();
        v->SelectRows({0});
        ModalDriver driver;
        QString title;
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            title = editor->txtTitle->text();
            QVERIFY(!editor->ShowNoteFormRequested());
            editor->txtTitle->setText(QStringLiteral("alpha 2"));
            editor->lvMeta->clearSelection();
            editor->lvMeta->topLevelItem(1)->setSelected(true);
            editor->actMetaDelete->trigger(); // asks; answered Yes below
            QCOMPARE(editor->lvMeta->topLevelItemCount(), 2);
            QTRY_VERIFY(editor->ButtonPanel1->button(QDialogButtonBox::Ok)->isEnabled());
            ModalDriver::ClickButton(editor, QStringLiteral("OK"));
        });
        AnswerAsk(driver, mrYes);
        v->actNoteEdit->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(title, QStringLiteral("alpha"));
        QCOMPARE(v->Notes->Row(0).Caption(), QStringLiteral("alpha 2"));
        QCOMPARE(RowIds(v), (QStringList{"{A}", "{B}", "{C}", "{D}"}));
        QCOMPARE(sectionBytes(ReadBytes(m_session.Doc), "{A}"),
                 QByteArray("[{A}]\r\nTitle=alpha 2\r\nNoteCount=2\r\nNoteLine0=first line\r\n"
                            "NoteLine1=last line\r\nSubject=\r\nCategory=\r\nSubCategory=\r\n"
                            "Tags=ONE\r\nFore=clBlack\r\nBack=clWhite\r\nFontName=Times New "
                            "Roman\r\nURL=https://example.org/a\r\nAssociatedFile=/tmp/some "
                            "file.txt\r\nCreatedDate=3/5/2026\r\nModifiedDate=12/15/2026\r\n"
                            "CreatedTime=9:05:07 PM\r\nModifiedTime=9:05:07 PM\r\nComment=\r\n"
                            "Remarks=\r\nKeywords=\r\nMetaCount=2\r\nVarName0=v0\r\n"
                            "VarContents0=c0\r\nVarName1=v2\r\nVarContents1=c2\r\n") +
                     "ModifiedISO=" +
                     MomentToIsoText(QDateTime(QDate(2026, 12, 15), QTime(21, 5, 7))).toLatin1() +
                     "\r\n");
    }

    // A title blanked (or cancelled): nothing written, no message.
    void editWithBlankTitleWritesNothing() {
        const QByteArray before = ReadBytes(m_session.Doc);
        TfrmViewer* v = viewer();
        v->SelectRows({1});
        ModalDriver driver;
        driver.Answer("TfrmDLGEditor", QString(), [](QWidget* w) {
            auto* editor = static_cast<TfrmDLGEditor*>(w);
            editor->txtTitle->setText(QStringLiteral("   "));
            editor->done(1); // OK, as if the button could be pressed
        });
        emit v->lvNotes->doubleClicked(v->Notes->index(1, 0));
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(ReadBytes(m_session.Doc), before);
        QCOMPARE(v->Notes->Row(1).Caption(), QStringLiteral("beta"));
    }

    // Only No stops a delete; Enter is Yes, as on every question, and No only when the user
    // ticked "Questions that delete or overwrite default to No"; the close box deletes. The
    // sections, the note-form places and the Content entries go in one write.
    void deleteAnsweredNoThenByTheCloseBox() {
        const QByteArray before = ReadBytes(m_session.Doc);
        TfrmViewer* v = viewer();
        v->SelectRows({0, 2});
        ModalDriver driver;
        QString question;
        AnswerAsk(driver, mrNo, &question);
        v->actNoteDelete->trigger();
        QCOMPARE(question, QStringLiteral("Are you sure?"));
        QCOMPARE(ReadBytes(m_session.Doc), before);
        rOptions options = m_session.Main->ApplicationOptions();
        options.Conveniences.CautiousQuestions = true;
        m_session.Main->SetApplicationOptions(options);
        AnswerAsk(driver, AskEnter);
        v->actNoteDelete->trigger();
        QCOMPARE(ReadBytes(m_session.Doc), before);
        options.Conveniences.CautiousQuestions = false;
        m_session.Main->SetApplicationOptions(options);
        AnswerAsk(driver, AskEnter);
        v->actNoteDelete->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(RowIds(v), (QStringList{"{B}", "{D}"}));
        TBigIniFile doc(m_session.Doc);
        QStringList content, sections;
        doc.ReadList(QStringLiteral("Content"), content, QString());
        QCOMPARE(content, (QStringList{"{B}", "{D}"}));
        doc.ReadSections(sections);
        QVERIFY(!sections.contains(QStringLiteral("{A}")));
        QVERIFY(!sections.contains(QStringLiteral("Form_{A}")));
        QVERIFY(!sections.contains(QStringLiteral("{C}")));
        v->SelectRows({0});
        AnswerAsk(driver, mrCancel);
        v->actNoteDelete->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(RowIds(v), QStringList{"{D}"});
    }

    // On the note list Enter edits the current note and Delete deletes the selected ones
    // (asking first); the note-card export has a key the desktop does not keep for itself.
    void keysOnTheNoteList() {
        TfrmViewer* v = viewer();
        v->show();
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v));
        v->lvNotes->setFocus();
        v->SelectRows({1});
        ModalDriver driver;
        QString edited;
        driver.Answer("TfrmDLGEditor", QString(), [&](QWidget* w) {
            edited = static_cast<TfrmDLGEditor*>(w)->txtTitle->text();
            static_cast<QDialog*>(w)->reject();
        });
        QString question;
        AnswerAsk(driver, mrNo, &question);
        driver.Forbid();
        QTest::keyClick(v->lvNotes, Qt::Key_Return);
        QCOMPARE(edited, QStringLiteral("beta"));
        v->activateWindow(); // shortcuts go to the active window
        QVERIFY(QTest::qWaitForWindowActive(v));
        QTest::keyClick(v->lvNotes, Qt::Key_Delete);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(question, QStringLiteral("Are you sure?"));
        QCOMPARE(v->actNoteDelete->shortcuts(),
                 QKeySequence::listFromString(QStringLiteral("Ctrl+Alt+Del; Del")));
        QCOMPARE(v->actFileExportToNoteCards->shortcuts(),
                 QKeySequence::listFromString(QStringLiteral("Ctrl+Alt+F12; Ctrl+Alt+H")));
    }

    // Each key reaches one command: a key that several commands show goes to the one that
    // had it alone, and the others are reached by their second key.
    void keysReachTheirCommands_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("dialog"); // what the command opens, closed again
        QTest::newRow("Ctrl+Alt+F") << "Ctrl+Alt+F"
                                    << "actSearchMetaData"
                                    << "TfrmDLGSearchMeta";
        QTest::newRow("Ctrl+Alt+K") << "Ctrl+Alt+K"
                                    << "actSearchKeywords"
                                    << "TfrmDLGSearchKeyword";
        QTest::newRow("Ctrl+Shift+F") << "Ctrl+Shift+F"
                                      << "actViewAssociatedFile"
                                      << "TfrmDLGWarning";
        QTest::newRow("Ctrl+U") << "Ctrl+U"
                                << "actViewURL"
                                << "TfrmDLGWarning";
        QTest::newRow("Ctrl+Shift+U") << "Ctrl+Shift+U"
                                      << "actFileExportToUDF"
                                      << "TfrmDLGExportUDF";
        QTest::newRow("Ctrl+Alt+Del") << "Ctrl+Alt+Del"
                                      << "actNoteDelete"
                                      << "TfrmAsk";
        QTest::newRow("Del") << "Del"
                             << "actNoteDelete"
                             << "TfrmAsk";
        QTest::newRow("Ctrl+Alt+F12") << "Ctrl+Alt+F12"
                                      << "actFileExportToNoteCards"
                                      << "";
        QTest::newRow("Ctrl+Alt+H") << "Ctrl+Alt+H"
                                    << "actFileExportToNoteCards"
                                    << "";
        QTest::newRow("Ctrl+Shift+F12") << "Ctrl+Shift+F12"
                                        << "actFileExportToSummary"
                                        << "";
    }
    void keysReachTheirCommands() {
        QFETCH(QString, key);
        QFETCH(QString, command);
        QFETCH(QString, dialog);
        TfrmViewer* v = viewer();
        v->show();
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v));
        v->lvNotes->setFocus();
        QStringList triggered;
        for (QAction* action : v->findChildren<QAction*>())
            if (!action->objectName().isEmpty())
                connect(action, &QAction::triggered, this,
                        [&triggered, action] { triggered << action->objectName(); });
        SetFileDialogAnswerForTesting([](const FileDialogRequest&) { return QString(); });
        ModalDriver driver;
        const QByteArray dialogClass = dialog.toLatin1(); // the driver keeps the name
        if (!dialog.isEmpty())
            driver.Answer(dialogClass.constData(), QString(),
                          [](QWidget* w) { ModalDriver::CloseBox(w); });
        driver.Forbid();
        const QKeySequence sequence(key);
        QTest::keySequence(v->lvNotes, sequence);
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        SetFileDialogAnswerForTesting({});
        QCOMPARE(triggered, QStringList{command});
    }

    // Only the first selected row moves; the first up and the last down stay.
    void moveUpAndDown() {
        TfrmViewer* v = viewer();
        v->SelectRows({0});
        v->actNoteMoveUp->trigger();
        QCOMPARE(RowIds(v), (QStringList{"{A}", "{B}", "{C}", "{D}"}));
        v->SelectRows({3});
        v->actNoteMoveDown->trigger();
        QCOMPARE(RowIds(v), (QStringList{"{A}", "{B}", "{C}", "{D}"}));
        v->SelectRows({0, 1, 2});
        v->actNoteMoveDown->trigger();
        QCOMPARE(RowIds(v), (QStringList{"{B}", "{A}", "{C}", "{D}"}));
        QCOMPARE(v->SelectedRows(), QList<int>{1});
        v->actNoteMoveUp->trigger();
        QCOMPARE(RowIds(v), (QStringList{"{A}", "{B}", "{C}", "{D}"}));
        QCOMPARE(v->SelectedRows(), QList<int>{0});
    }

    void copyContents() {
        TfrmViewer* v = viewer();
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        v->actNoteCopyToClipboard->trigger(); // nothing selected: nothing happens
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
        v->SelectRows({0});
        v->actNoteCopyToClipboard->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first line\r\nlast line\r\n"));
    }

    // The associated file after a question, the URL without one (web addresses only), the
    // warnings, and the black-box folder.
    void associatedFileUrlAndBlackBox() {
        TfrmViewer* v = viewer();
        ModalDriver driver;
        QStringList warnings;
        const auto warned = [&warnings](QWidget* w) {
            warnings << static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
            w->close();
        };
        driver.Answer("TfrmDLGWarning", QString(), warned);
        v->actViewAssociatedFile->trigger();
        driver.Answer("TfrmDLGWarning", QString(), warned);
        v->actViewURL->trigger();
        v->SelectRows({0});
        QString question;
        AnswerAsk(driver, mrNo, &question);
        v->actViewAssociatedFile->trigger();
        QVERIFY(m_opened.isEmpty()); // No: nothing opened
        AnswerAsk(driver, mrYes);
        v->actViewAssociatedFile->trigger();
        v->actViewURL->trigger();
        v->SelectRows({1});
        driver.Answer("TfrmDLGWarning", QString(), warned);
        v->actViewAssociatedFile->trigger();
        driver.Answer("TfrmDLGWarning", QString(), warned);
        v->actViewURL->trigger(); // a local program named as URL is not started
        v->SelectRows({2});
        driver.Answer("TfrmDLGWarning", QString(), warned);
        v->actViewURL->trigger();
        v->actToolsViewBlackBox->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(question,
                 QStringLiteral("This will shell association launch associated file, okay?"));
        QCOMPARE(warnings.mid(0, 3), (QStringList{"Nothing selected!", "Nothing selected!",
                                                  "That Note has no File Associated With It!"}));
        QVERIFY2(warnings[3].contains(QLatin1String("file:///usr/bin/xterm")),
                 qPrintable(warnings[3]));
        QCOMPARE(warnings[4], QStringLiteral("That Note has no URL Associated With It!"));
        QCOMPARE(m_opened.size(), 3);
        QCOMPARE(m_opened[0], QUrl::fromLocalFile(QStringLiteral("/tmp/some file.txt")));
        QCOMPARE(m_opened[1], QUrl(QStringLiteral("https://example.org/a")));
        QCOMPARE(m_opened[2], QUrl::fromLocalFile(m_session.Main->BlackBoxFolder()));
        QVERIFY(m_opened[2].toLocalFile().endsWith(QLatin1Char('/')));
    }

    // A text file opened by mistake is never rewritten by the auto-save or by closing the
    // viewer; the first change asks, No leaves it alone (and offers Save As), Yes makes it
    // a document.
    void textFileIsNotRewritten() {
        m_session.End();
        const QByteArray text = "Shopping\nmilk\neggs = 12\n";
        start(text);
        TfrmViewer* v = viewer();
        QVERIFY(m_session.Main->DocumentIsForeign());
        v->show();
        v->resize(700, 400);
        QMetaObject::invokeMethod(v->tmrAutoSave, "timeout"); // as the timer fires
        v->close();
        QCOMPARE(ReadBytes(m_session.Doc), text);

        ModalDriver driver;
        QString question;
        AnswerAsk(driver, mrNo, &question);
        bool offered = false;
        SetFileDialogAnswerForTesting([&offered](const FileDialogRequest& request) {
            offered = request.Save;
            return QString(); // and cancelled
        });
        v->actFileSave->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(question,
                 QStringLiteral("\u201Cnotes.Jotwell\u201D does not look like a Jotwell "
                                "document. Replace its contents with a Jotwell document?"));
        QVERIFY(offered);
        QCOMPARE(ReadBytes(m_session.Doc), text);
        // Nothing was written, and nothing says it was.
        QVERIFY2(v->StatusText().startsWith(QStringLiteral("File Not Saved @ ")),
                 qPrintable(v->StatusText()));
        QVERIFY(!m_session.Main->LastNotice().Text.startsWith(QStringLiteral("File Saved")));
        m_session.Main->FormClose();
        QCOMPARE(ReadBytes(m_session.Doc), text);

        m_session.End();
        start(text);
        AnswerAsk(driver, mrYes);
        viewer()->actFileSave->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        SetFileDialogAnswerForTesting({});
        TBigIniFile doc(m_session.Doc);
        QStringList sections;
        doc.ReadSections(sections);
        QVERIFY(sections.contains(QStringLiteral("Options")));
        QVERIFY(!m_session.Main->DocumentIsForeign());
    }

    // For a real document, an automatic save that would change no value writes nothing.
    void automaticSaveOnlyWhenSomethingDiffers() {
        TfrmViewer* v = viewer();
        v->actFileSave->trigger(); // everything stored once
        const QByteArray saved = ReadBytes(m_session.Doc);
        const QDateTime stamp = QFileInfo(m_session.Doc).lastModified();
        QMetaObject::invokeMethod(v->tmrAutoSave, "timeout"); // as the timer fires
        QCOMPARE(ReadBytes(m_session.Doc), saved);
        QCOMPARE(QFileInfo(m_session.Doc).lastModified(), stamp);
        v->SelectRows({1});
        v->actNoteMoveUp->trigger();
        QMetaObject::invokeMethod(v->tmrAutoSave, "timeout"); // as the timer fires
        QStringList content;
        TBigIniFile(m_session.Doc).ReadList(QStringLiteral("Content"), content, QString());
        QCOMPARE(content, (QStringList{"{B}", "{A}", "{C}", "{D}"}));
    }

    // Save As never removes the target first: a copy that fails leaves the target and the
    // open document as they were, and says why. New asks nothing about overwriting, nor does
    // Save As unless the user ticked "Ask before replacing an existing file".
    void saveAsThatFailsAndTheOverwriteQuestion() {
        const QString blocker = m_session.Home->filePath(QStringLiteral("plain file"));
        WriteBytes(blocker, "not a folder");
        const QString target = blocker + QStringLiteral("/copy.Jotwell"); // cannot be made
        QList<bool> asksOverwrite;
        SetFileDialogAnswerForTesting([&](const FileDialogRequest& request) {
            asksOverwrite << request.ConfirmOverwrite;
            return asksOverwrite.size() == 1 ? target : QString();
        });
        ModalDriver driver;
        QString warning;
        driver.Answer("TfrmDLGWarning", QString(), [&warning](QWidget* w) {
            warning = static_cast<TfrmDLGWarning*>(w)->memMSG->toPlainText();
            w->close();
        });
        const QByteArray before = ReadBytes(m_session.Doc);
        viewer()->actFileSaveAs->trigger();
        viewer()->actFileNew->trigger();
        SetFileDialogAnswerForTesting({});
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QVERIFY2(warning.startsWith(QLatin1String("There was a problem saving as...")),
                 qPrintable(warning));
        QVERIFY(warning.size() > 40); // and why
        QCOMPARE(m_session.Main->DocumentPath(), m_session.Doc);
        QCOMPARE(ReadBytes(m_session.Doc), before);
        QCOMPARE(ReadBytes(blocker), QByteArray("not a folder"));
        // Save As replaces a file without a question, unless the user wants to be asked.
        QCOMPARE(asksOverwrite, (QList<bool>{false, false}));
        rOptions options = m_session.Main->ApplicationOptions();
        options.Conveniences.AskBeforeReplace = true;
        m_session.Main->SetApplicationOptions(options);
        SetFileDialogAnswerForTesting([&](const FileDialogRequest& request) {
            asksOverwrite << request.ConfirmOverwrite;
            return QString();
        });
        viewer()->actFileSaveAs->trigger();
        viewer()->actFileNew->trigger();
        SetFileDialogAnswerForTesting({});
        QCOMPARE(asksOverwrite, (QList<bool>{false, false, true, false}));
    }
};

QTEST_MAIN(TestViewerCommands)
#include "tst_viewercommands.moc"
