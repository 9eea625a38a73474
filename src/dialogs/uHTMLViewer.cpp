#include "dialogs/uHTMLViewer.h"

#include "BuildInfo.h"
#include "dialogs/ModalResults.h"
#include "platform/DesktopOpen.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString& helpIndexOverride() {
    static QString path;
    return path;
}

// Web and mail links go to the desktop, as written.
bool isExternalLink(const QString& link) {
    const QString lower = link.toLower();
    for (const char* scheme : {"http:", "https:", "ftp:", "mailto:"})
        if (lower.contains(QLatin1String(scheme)))
            return true;
    return false;
}

// An address as the page wrote it, with its %-escapes undone (a backslash comes back as one).
QString addressOf(const QUrl& url) {
    return QUrl::fromPercentEncoding(url.toEncoded());
}

} // namespace

THTMLPanel::THTMLPanel(TfrmDLGHTMLViewer* owner, QWidget* parent)
    : QTextBrowser(parent), m_owner(owner) {}

QVariant THTMLPanel::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource) {
        const QImage image = m_owner->HTMLGetImageX(name);
        return image.isNull() ? QVariant() : QVariant(image);
    }
    if (type == QTextDocument::StyleSheetResource) {
        QFile file(m_owner->ResolveAddress(addressOf(name)));
        if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.read(1 << 20));
        return QVariant();
    }
    return QVariant(); // pages are opened by the window, never by the browser itself
}

TfrmDLGHTMLViewer::TfrmDLGHTMLViewer(QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDLGHTMLViewer"));
    setWindowTitle(QStringLiteral("HTML Viewer"));
    htmViewer = new THTMLPanel(this, this);
    htmViewer->setObjectName(QStringLiteral("htmViewer"));
    htmViewer->setOpenLinks(false);
    htmViewer->setOpenExternalLinks(false);
    QFont face = htmViewer->font();
    face.setPointSize(12);
    htmViewer->document()->setDefaultFont(face);
    QPalette p = htmViewer->palette();
    p.setColor(QPalette::Link, QColor(0x8C, 0xC8, 0xFF));
    p.setColor(QPalette::LinkVisited, QColor(0xC8, 0xA0, 0xFF));
    htmViewer->setPalette(p);
    connect(htmViewer, &QTextBrowser::anchorClicked, this, &TfrmDLGHTMLViewer::htmViewerHotClick);

    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Close, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(htmViewer, 1);
    layout->addWidget(ButtonPanel1);
    ButtonPanel1->setContentsMargins(0, 0, 6, 0);
    resize(800, 608);
}

QString TfrmDLGHTMLViewer::ResolveAddress(const QString& address) const {
    QString path = address;
    const QUrl url(address);
    if (url.isLocalFile())
        path = url.toLocalFile();
    else if (url.scheme().size() > 1) // "c:" is a drive, not a scheme
        return QString();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // Taken in the page's folder: the program's current folder is not changed for it.
    return QDir::cleanPath(QFileInfo(m_pagePath).absoluteDir().filePath(path));
}

void TfrmDLGHTMLViewer::OpenFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return;
    m_pagePath = QFileInfo(path).absoluteFilePath();
    QFile file(m_pagePath);
    if (!file.open(QIODevice::ReadOnly))
        return; // the panel keeps what it showed
    const QByteArray bytes = file.read(16 << 20);
    htmViewer->document()->setBaseUrl(
        QUrl::fromLocalFile(QFileInfo(m_pagePath).absolutePath() + QLatin1Char('/')));
    htmViewer->setHtml(QString::fromUtf8(bytes));
}

QImage TfrmDLGHTMLViewer::HTMLGetImageX(const QUrl& url) const {
    const QString path = ResolveAddress(addressOf(url));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    QImageReader reader(path);
    reader.setAllocationLimit(256); // megabytes: a broken or hostile picture is no picture
    return reader.read();
}

void TfrmDLGHTMLViewer::htmViewerHotClick(const QUrl& link) {
    const QString target = link.toString();
    if (isExternalLink(target)) {
        OpenWithDesktop(QUrl::fromUserInput(target));
        return;
    }
    const QString page = ResolveAddress(addressOf(link.adjusted(QUrl::RemoveFragment)));
    if (!page.isEmpty() && page != m_pagePath)
        OpenFile(page);
    if (link.hasFragment())
        htmViewer->scrollToAnchor(link.fragment());
    else if (!page.isEmpty())
        htmViewer->moveCursor(QTextCursor::Start);
}

void ShowHTMLFile(QWidget* owner, const QString& path, const QString& caption) {
    TfrmDLGHTMLViewer viewer(owner);
    viewer.setWindowTitle(caption);
    viewer.OpenFile(path);
    viewer.setWindowState(Qt::WindowMaximized);
    viewer.exec();
}

QString HelpIndexPath() {
    if (!helpIndexOverride().isEmpty())
        return QFileInfo(helpIndexOverride()).isFile() ? helpIndexOverride() : QString();
    const QString beside = QCoreApplication::applicationDirPath();
    for (const QString& path : {beside + QStringLiteral("/Help/index.html"),
                                beside + QStringLiteral("/../share/jotwell/Help/index.html"),
                                QStringLiteral(JOTWELL_INSTALLED_HELP "/index.html")})
        if (QFileInfo(path).isFile())
            return QDir::cleanPath(path);
    return QString();
}

void SetHelpIndexForTesting(const QString& path) {
    helpIndexOverride() = path;
}
