#include "editing/WebClip.h"

#include "dialogs/Download.h"
#include "dialogs/ModalResults.h"
#include "dialogs/uAsk.h"
#include "dialogs/uWarning.h"
#include "document/HtmlText.h"
#include "document/RegionalFormats.h"
#include "editing/uDLGEditor.h"
#include "storage/Errors.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTreeWidget>

namespace {

// Blanks and control characters (every character below 33) off both ends.
QString trimControls(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].unicode() < 33)
        ++from;
    while (to > from && text[to - 1].unicode() < 33)
        --to;
    return text.sliced(from, to - from);
}

QByteArray charsetOf(const QByteArray& contentType) {
    static const QRegularExpression pattern(
        QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(contentType));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

// The page's lines, flattened and trimmed, with no two empty lines in a row.
QStringList clippedLines(const QString& page) {
    QStringList lines = page.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const QString text = trimControls(HTMLToText(lines.join(QStringLiteral("\r\n"))));
    QStringList kept;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString trimmed = trimControls(line);
        if (trimmed.isEmpty() && !kept.isEmpty() && kept.last().isEmpty())
            continue;
        kept << trimmed;
    }
    return kept;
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
    if (download.Cancelled)
        return;
    QFile page(file.fileName());
    if (!page.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("Failed to download URL!"));
        return;
    }
    const QStringList lines = clippedLines(PageText(page.readAll(), download.ContentType));
    page.close();
    if (interactive &&
        AskYesNo(QStringLiteral("This will overwrite note's contents, okay to continue?")) != mrYes)
        return;
    QStringList body = lines;
    while (!body.isEmpty() && body.last().isEmpty())
        body.removeLast();
    editor.PresetBody(body);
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

void AutoClipPage(TfrmDLGEditor& editor) {
    clipPage(editor, false);
}

void TfrmDLGEditor::btnClipToNotesClick() {
    clipPage(*this, true);
}
