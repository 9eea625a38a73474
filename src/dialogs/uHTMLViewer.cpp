#include "dialogs/uHTMLViewer.h"

#include "platform/Look.h"

#include "BuildInfo.h"
#include "dialogs/ModalResults.h"
#include "dialogs/uWarning.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include <sys/stat.h>

namespace {

QString& helpIndexOverride() {
    static QString path;
    return path;
}

// What the help reads: a page, a style sheet or a picture, each a regular file of at most
// this size below the help folder.
constexpr qint64 MaxPageBytes = 4 << 20;
constexpr qint64 MaxPictureBytes = 16 << 20;

// An address as the page wrote it, with its %-escapes undone (a backslash comes back as one).
QString addressOf(const QUrl& url) {
    return QUrl::fromPercentEncoding(url.toEncoded());
}

// How deep the page nests its containers (div, blockquote, lists, tables, spans, fonts): the
// layout's time grows with the square of it, and no help page needs more than a few levels.
int nestingDepth(const QByteArray& page) {
    static const QByteArrayList containers{"div", "blockquote", "ul",   "ol",
                                           "dl",  "table",      "span", "font"};
    int depth = 0;
    int deepest = 0;
    for (qsizetype at = page.indexOf('<'); at >= 0; at = page.indexOf('<', at + 1)) {
        const bool closing = at + 1 < page.size() && page[at + 1] == '/';
        qsizetype start = at + (closing ? 2 : 1);
        qsizetype end = start;
        while (end < page.size() && std::isalpha(static_cast<unsigned char>(page[end])))
            ++end;
        if (!containers.contains(page.mid(start, end - start).toLower()))
            continue;
        depth = closing ? std::max(0, depth - 1) : depth + 1;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}
constexpr int MaxNesting = 100;

} // namespace

THTMLPanel::THTMLPanel(TfrmDLGHTMLViewer* owner, QWidget* parent)
    : QTextBrowser(parent), m_owner(owner) {}

QVariant THTMLPanel::loadResource(int type, const QUrl& name) {
    // Never an empty answer: the document would then read the file itself, whatever it is.
    if (type == QTextDocument::ImageResource)
        return QVariant::fromValue(m_owner->HTMLGetImageX(name));
    if (type == QTextDocument::StyleSheetResource) {
        QFile file(m_owner->HelpFile(m_owner->ResolveAddress(addressOf(name)), MaxPageBytes));
        if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.read(MaxPageBytes));
        return QString();
    }
    return QString(); // pages are opened by the window, never by the browser itself
}

TfrmDLGHTMLViewer::TfrmDLGHTMLViewer(QWidget* owner, bool history)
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
    btnBack = nullptr;
    if (history) {
        btnBack = ButtonPanel1->addButton(QStringLiteral("&Back"), QDialogButtonBox::ActionRole);
        btnBack->setObjectName(QStringLiteral("btnBack"));
        btnBack->setIcon(ThemeIcon("go-previous", "\u2190"));
        btnBack->setToolTip(QStringLiteral("Back to the page before (Alt+Left)"));
        btnBack->setEnabled(false);
        connect(btnBack, &QPushButton::clicked, this, &TfrmDLGHTMLViewer::GoBack);
        auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
        connect(back, &QShortcut::activated, this, &TfrmDLGHTMLViewer::GoBack);
    }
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

QString TfrmDLGHTMLViewer::HelpFile(const QString& path, qint64 maxBytes) const {
    if (path.isEmpty() || m_root.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath(); // links resolved: where it really is
    if (real.isEmpty() || !real.startsWith(m_root))
        return QString();
    struct stat st {};
    if (::stat(QFile::encodeName(real).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > maxBytes)
        return QString();
    return real;
}

void TfrmDLGHTMLViewer::OpenFile(const QString& path) {
    // The first page opened names the help folder: nothing outside it is read.
    if (m_root.isEmpty()) {
        const QString folder = QFileInfo(path).absoluteDir().canonicalPath();
        if (folder.isEmpty())
            return;
        m_root = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    }
    const QString real = HelpFile(path, MaxPageBytes);
    if (real.isEmpty())
        return;
    QFile file(real);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return; // the panel keeps what it showed
    m_pagePath = QFileInfo(path).absoluteFilePath();
    const QByteArray bytes = file.read(MaxPageBytes);
    htmViewer->document()->setBaseUrl(
        QUrl::fromLocalFile(QFileInfo(m_pagePath).absolutePath() + QLatin1Char('/')));
    if (nestingDepth(bytes) > MaxNesting)
        htmViewer->setHtml(
            QStringLiteral("<p>This page nests its parts too deeply to be shown.</p>"));
    else
        htmViewer->setHtml(QString::fromUtf8(bytes));
}

QImage TfrmDLGHTMLViewer::HTMLGetImageX(const QUrl& url) const {
    const QString path = HelpFile(ResolveAddress(addressOf(url)), MaxPictureBytes);
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    reader.setAllocationLimit(256); // megabytes: a broken or hostile picture is no picture
    return reader.read();
}

void TfrmDLGHTMLViewer::htmViewerHotClick(const QUrl& link) {
    // A page of the help is shown here; anything else goes to the same opener as every
    // other link, which opens web and mail addresses only. A page of the help that is not
    // there does nothing.
    const QUrl bare = link.adjusted(QUrl::RemoveFragment);
    const QString page = bare.isEmpty() ? QString() : ResolveAddress(addressOf(bare));
    if (!bare.isEmpty() && HelpFile(page, MaxPageBytes).isEmpty()) {
        if (page.isEmpty())
            OpenWebAddressOrWarn(link.toString()); // web, mail or another scheme
        else if (!page.startsWith(m_root) || QFileInfo::exists(page))
            OpenWebAddressOrWarn(QUrl::fromLocalFile(page).toString()); // refused: a file
        return;
    }
    if (!page.isEmpty() && page != m_pagePath) {
        const QString left = m_pagePath;
        OpenFile(page);
        if (btnBack && m_pagePath != left) {
            m_previous << left;
            btnBack->setEnabled(true);
        }
    }
    if (link.hasFragment())
        htmViewer->scrollToAnchor(link.fragment());
    else if (!page.isEmpty())
        htmViewer->moveCursor(QTextCursor::Start);
}

void TfrmDLGHTMLViewer::GoBack() {
    if (!btnBack || m_previous.isEmpty())
        return;
    OpenFile(m_previous.takeLast());
    btnBack->setEnabled(!m_previous.isEmpty());
}

void ShowHTMLFile(QWidget* owner, const QString& path, const QString& caption, bool history) {
    TfrmDLGHTMLViewer viewer(owner, history);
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
