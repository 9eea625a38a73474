// The note editor's choices the user makes in the settings: Escape and the close box close
// it as Cancel does unless the user wants to be asked, the questions that clear or delete take
// Enter as Yes unless the user wants No, and the URL button opens web addresses only, without
// a word about anything else.

#include "dialogs/ModalResults.h"
#include "document/AppFolders.h"
#include "document/Options.h"
#include "editing/uDLGEditor.h"
#include "platform/DesktopOpen.h"
#include "storage/uBigIni.h"
#include "support/AskAnswers.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace {

NoteRecord sampleNote() {
    NoteRecord n;
    n.Title = QStringLiteral("Groceries");
    n.Note = {QStringLiteral("milk"), QString(), QStringLiteral("bread")};
    n.URL = QStringLiteral("http://");
    n.Meta = {{QStringLiteral("beta"), QStringLiteral("2")},
              {QStringLiteral("Alpha"), QStringLiteral("1")}};
    return n;
}

} // namespace

class TestEditorChoices : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QList<QUrl> m_opened;

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        QVERIFY(QDir().mkpath(AppDataDir()));
        SetDesktopOpenerForTesting([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    void init() {
        QFile::remove(ConfigFileName());
        m_opened.clear();
    }

    // Escape closes the editor as Cancel does, typed or not, without a question. With "Ask
    // before discarding a typed note" ticked, a changed title or body asks first (Enter is
    // Yes unless questions that delete default to No); an editor left as it opened closes
    // at once.
    void escapeClosesLikeCancel_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("askBox");
        QTest::addColumn<bool>("cautious");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("nothing typed") << "" << false << false << 0 << true;
        QTest::newRow("body typed") << "body" << false << false << 0 << true;
        QTest::newRow("title typed, cautious questions") << "title" << false << true << 0 << true;
        QTest::newRow("asking, nothing typed") << "" << true << false << 0 << true;
        QTest::newRow("asking, body, Yes") << "body" << true << false << int(mrYes) << true;
        QTest::newRow("asking, body, No") << "body" << true << false << int(mrNo) << false;
        QTest::newRow("asking, body, Enter") << "body" << true << false << int(AskEnter) << true;
        QTest::newRow("asking, body, Enter, cautious")
            << "body" << true << true << int(AskEnter) << false;
        QTest::newRow("asking, title, Yes") << "title" << true << false << int(mrYes) << true;
    }
    void escapeClosesLikeCancel() {
        QFETCH(QString, change);
        QFETCH(bool, askBox);
        QFETCH(bool, cautious);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        TfrmDLGEditor editor;
        TConveniences conveniences;
        conveniences.AskBeforeDiscard = askBox;
        conveniences.CautiousQuestions = cautious;
        editor.SetConveniences(conveniences);
        editor.PresetNote(sampleNote());
        ModalDriver driver;
        QString question;
        const bool asks = askBox && !change.isEmpty();
        QTimer::singleShot(0, &editor, [&] {
            if (change == QLatin1String("body"))
                QTest::keyClicks(editor.memNote, QStringLiteral("typed"));
            else if (change == QLatin1String("title"))
                QTest::keyClicks(editor.txtTitle, QStringLiteral("typed"));
            if (asks)
                AnswerAsk(driver, answer, &question);
            driver.Forbid();
            QTest::keyClick(&editor, Qt::Key_Escape);
            if (editor.isVisible())
                editor.done(mrOK); // still open: left with OK
        });
        const int result = editor.exec();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(result != mrOK, closes);
        QCOMPARE(question, asks ? QStringLiteral("Discard this note?") : QString());
    }

    // The settings file's conveniences reach every editor made over it; a caller may hand
    // its own.
    void conveniencesFromTheSettings() {
        QTemporaryDir dir;
        const QString cfg = dir.filePath(QStringLiteral("settings.cfg"));
        {
            TBigIniFile settings(cfg);
            settings.WriteBool(QStringLiteral("Options"), QStringLiteral("AskBeforeDiscardingNote"),
                               true);
            settings.WriteBool(QStringLiteral("Options"), QStringLiteral("ClipReadableText"), true);
            settings.UpdateFile();
        }
        TfrmDLGEditor editor(nullptr, cfg);
        TConveniences expected;
        expected.AskBeforeDiscard = true;
        expected.ReadableClips = true;
        QVERIFY(editor.Conveniences() == expected);
        TfrmDLGEditor plain(nullptr, dir.filePath(QStringLiteral("none.cfg")));
        QVERIFY(plain.Conveniences() == TConveniences());
        plain.SetConveniences(expected);
        QVERIFY(plain.Conveniences() == expected);
    }

    // New and the meta page's Delete: Enter on their question is Yes, as on every question,
    // and No when the user ticked "Questions that delete or overwrite default to No".
    void destructiveQuestionsTakeEnter_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("cautious");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("done");
        QTest::newRow("New") << "new" << false << "This will clear the note, okay to continue?"
                             << true;
        QTest::newRow("New, cautious")
            << "new" << true << "This will clear the note, okay to continue?" << false;
        QTest::newRow("meta Delete")
            << "meta" << false << "Okay to continue, items will be deleted?" << true;
        QTest::newRow("meta Delete, cautious")
            << "meta" << true << "Okay to continue, items will be deleted?" << false;
    }
    void destructiveQuestionsTakeEnter() {
        QFETCH(QString, command);
        QFETCH(bool, cautious);
        QFETCH(QString, question);
        QFETCH(bool, done);
        TfrmDLGEditor editor;
        TConveniences conveniences;
        conveniences.CautiousQuestions = cautious;
        editor.SetConveniences(conveniences);
        editor.PresetNote(sampleNote());
        ModalDriver driver;
        QString asked;
        AnswerAsk(driver, AskEnter, &asked);
        driver.Forbid();
        if (command == QLatin1String("new")) {
            editor.actNoteNew->trigger();
            QCOMPARE(editor.memNote->toPlainText().isEmpty(), done);
        } else {
            editor.lvMeta->selectAll();
            editor.actMetaDelete->trigger();
            QCOMPARE(editor.lvMeta->topLevelItemCount(), done ? 0 : 2);
        }
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(asked, question);
    }

    // The URL button opens a text that reads as an http or https address as it stands
    // (blanks around it trimmed); any other text, ftp and mail addresses and text without a
    // scheme included, is left alone without a word.
    void urlButton_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QUrl>("opened"); // empty: nothing
        QTest::newRow("https, a blank inside")
            << "https://example.org/a b" << QUrl(QStringLiteral("https://example.org/a%20b"));
        QTest::newRow("http, blanks after")
            << "http://a.example  " << QUrl(QStringLiteral("http://a.example"));
        QTest::newRow("scheme in capitals")
            << "HTTP://caps.example/x" << QUrl(QStringLiteral("http://caps.example/x"));
        QTest::newRow("blank") << "   " << QUrl();
        QTest::newRow("placeholder") << "http://" << QUrl();
        QTest::newRow("ftp") << "ftp://x.example" << QUrl();
        QTest::newRow("mail") << "mailto:a@example.org" << QUrl();
        QTest::newRow("no scheme") << "www.example.org" << QUrl();
        QTest::newRow("http: after words") << "see http://x.example" << QUrl();
        QTest::newRow("local file naming http:") << "file:///etc/passwd?http:" << QUrl();
        QTest::newRow("local file, capitals") << "FILE:///etc/passwd#HTTPS:" << QUrl();
        QTest::newRow("script") << "javascript:alert('http:')" << QUrl();
    }
    void urlButton() {
        QFETCH(QString, text);
        QFETCH(QUrl, opened);
        TfrmDLGEditor editor;
        ModalDriver driver;
        driver.Forbid(); // never a message
        editor.txtURL->setText(text);
        editor.actURLButton->trigger();
        QVERIFY2(driver.Finish(), qPrintable(driver.Failure()));
        QCOMPARE(m_opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{opened});
    }
};

QTEST_MAIN(TestEditorChoices)
#include "tst_editorchoices.moc"
