#include "editing/WebClip.h"

#include "dialogs/Download.h"
#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uWarning.h"
#include "document/CommandGuard.h"
#include "document/HtmlText.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"
#include "storage/Errors.h"

#include <QDir>
#include <QEventLoop>
#include <QException>
#include <QFile>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTreeWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

QByteArray charsetOf(const QByteArray& contentType) {
    static const QRegularExpression pattern(
        QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(contentType));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

// The text's lines (split at CR LF, CR or LF) trimmed of blanks and control characters, with
// no two empty lines in a row and none at the start or the end. One pass, no copies of the
// lines beyond the list itself.
QStringList keptLines(const QString& text) {
    QStringList kept;
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    for (qsizetype start = 0; start <= n;) {
        qsizetype end = start;
        while (end < n && data[end] != QLatin1Char('\r') && data[end] != QLatin1Char('\n'))
            ++end;
        qsizetype from = start;
        qsizetype to = end;
        while (from < to && data[from].unicode() < 33)
            ++from;
        while (to > from && data[to - 1].unicode() < 33)
            --to;
        if (to > from)
            kept << text.sliced(from, to - from);
        else if (!kept.isEmpty() && !kept.last().isEmpty())
            kept << QString();
        if (end == n)
            break;
        start = end +
                (data[end] == QLatin1Char('\r') && end + 1 < n && data[end + 1] == QLatin1Char('\n')
                     ? 2
                     : 1);
    }
    while (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();
    return kept;
}

// A large page is taken apart on a pool thread while a busy dialog keeps the program
// answering; a small one at once.
QStringList clipLinesAlive(const QByteArray& bytes, const QByteArray& contentType, TClipText form,
                           QWidget* owner) {
    if (bytes.size() < (1 << 20))
        return ClipLines(bytes, contentType, form);
    QProgressDialog progress(QStringLiteral("Reading the page\u2026"), QString(), 0, 0, owner);
    progress.setWindowTitle(QStringLiteral("Jotwell"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
    QEventLoop loop;
    QFutureWatcher<QStringList> worker;
    QObject::connect(&worker, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    worker.setFuture(QtConcurrent::run(
        [&bytes, &contentType, form] { return ClipLines(bytes, contentType, form); }));
    {
        const TCommandScope waiting;
        loop.exec();
    }
    worker.waitForFinished(); // the loop may have ended early: the program is quitting
    progress.close();
    // What went wrong there (no memory for a huge page) is the command's, as it was thrown.
    try {
        return worker.result();
    } catch (const QUnhandledException& failure) {
        if (failure.exception())
            std::rethrow_exception(failure.exception());
        throw;
    }
}

// Both clips; interactive: the editor's button (messages and the question), else AutoClip.
void clipPage(TfrmDLGEditor& editor, bool interactive) {
    const QString url = editor.FieldText(editor.txtURL);
    const QString lower = url.toLower();
    const auto warn = [&](const QString& message) {
        if (interactive)
            ShowWarning(QStringLiteral("Jotwell"), message);
    };
    if (lower == QLatin1String("http://") || url.trimmed().isEmpty()) {
        warn(QStringLiteral("Cannot clip empty URL!"));
        return;
    }
    if (!lower.contains(QLatin1String("http:")) && !lower.contains(QLatin1String("https:"))) {
        warn(QStringLiteral("Can only download from HTTP(s)!"));
        return;
    }
    // A file only this user can open, under a name no one can guess; gone at the end.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/jotwell-clip-XXXXXX.html"));
    TDownloadResult download;
    try {
        if (!file.open())
            throw EInOutError(file.errorString());
        file.close();
        download = DownloadURLToFile(url, file.fileName(), &editor);
    } catch (const EJotwellError&) {
        warn(QStringLiteral("Failed to download URL!"));
        return;
    }
    // A download that failed has said why (or the user stopped it): the note stays as it is.
    if (download.Cancelled || !download.Ok)
        return;
    QFile page(file.fileName());
    if (!page.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("Failed to download URL!"));
        return;
    }
    const TConveniences& conveniences = editor.Conveniences();
    const QStringList lines = clipLinesAlive(
        page.readAll(), download.ContentType,
        conveniences.ReadableClips ? TClipText::Readable : TClipText::AsWritten, &editor);
    page.close();
    // A page without text is asked about as any other: Yes leaves an empty body.
    if (interactive &&
        AskYesNo(QStringLiteral("This will overwrite note's contents, okay to continue?"),
                 DestructiveDefault(conveniences.CautiousQuestions)) != mrYes)
        return;
    editor.PresetBody(lines);
    editor.tvSelector->setCurrentItem(editor.tvSelector->topLevelItem(0));
    editor.nbSelector->setCurrentIndex(0);
    if (editor.FieldText(editor.txtRemarks).trimmed().isEmpty())
        editor.SetFieldText(editor.txtRemarks, QStringLiteral("Note Clipped from [") + url +
                                                   QStringLiteral("] on (") + NowText() +
                                                   QLatin1Char(')'));
}

} // namespace

QString PageText(const QByteArray& bytes, const QByteArray& contentType) {
    QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty()) {
        // <meta charset="..."> or <meta http-equiv="Content-Type" content="...; charset=...">
        static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = meta.match(QString::fromLatin1(bytes.left(8192)));
        if (m.hasMatch())
            charset = charsetOf(m.captured(0).toLatin1());
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

QStringList ClipLines(const QByteArray& bytes, const QByteArray& contentType, TClipText form) {
    const QString page = PageText(bytes, contentType);
    return keptLines(form == TClipText::Readable ? HTMLToReadableText(page) : HTMLToText(page));
}

void AutoClipPage(TfrmDLGEditor& editor) {
    clipPage(editor, false);
}

void TfrmDLGEditor::btnClipToNotesClick() {
    clipPage(*this, true);
}
