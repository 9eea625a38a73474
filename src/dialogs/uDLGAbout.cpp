#include "dialogs/uDLGAbout.h"

#include "BuildInfo.h"
#include "dialogs/Download.h"
#include "dialogs/ModalResults.h"
#include "dialogs/uWarning.h"
#include "document/UpdateCheck.h"
#include "platform/DesktopOpen.h"
#include "platform/DialogPages.h"
#include "platform/Look.h"
#include "storage/Errors.h"
#include "storage/uHelpers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One value for the whole process, created at the first call. It is returned by reference so that
// the setter below can assign through it.
QString& updateAddressOverride() {
    static QString address;
    return address;
}

const QString kNoAddressHint =
    QStringLiteral("Direct Download Link will appear here, if available.  Click button to launch");
const QString kLaunchHint =
    QStringLiteral("Click to directly launch the direct download URL in your default browser");

QLineEdit* readOnlyEdit(const char* name, QWidget* parent) {
    auto* edit = DialogLineEdit(name, QString(), parent);
    edit->setReadOnly(true);
    return edit;
}

// Works on a copy of the widget's palette, so its other colours stay as they were. The colour
// applies to the active, inactive and disabled states alike.
void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

} // namespace

void SetUpdateDefinitionAddressForTesting(const QString& address) {
    updateAddressOverride() = address;
}

// Looked up anew at each check, so a changed override also counts for a dialog that is already
// open.
QString TfrmDLGAbout::UpdateDefinitionAddress() {
    return updateAddressOverride().isEmpty() ? QStringLiteral(JOTWELL_UPDATE_DEFINITION_URL)
                                             : updateAddressOverride();
}

TfrmDLGAbout::TfrmDLGAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmDLGAbout"));
    PaintDialogBackground(this);

    auto* heading = new QLabel(QStringLiteral("About Jotwell"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont big = heading->font();
    big.setPixelSize(24);
    big.setBold(true);
    heading->setFont(big);
    heading->setContentsMargins(8, 4, 8, 4);

    tvAbout = DialogPageSelector(this, 270, 15, 30);
    tvAbout->setObjectName(QStringLiteral("tvAbout"));
    tvAbout->setToolTip(QString());
    tvAbout->setRootIsDecorated(false);
    tvAbout->setIndentation(18);
    const auto node = [this](QTreeWidgetItem* parent, const QString& text, const char* icon,
                             int page) {
        auto* item =
            parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tvAbout, {text});
        item->setIcon(0, ThemeIcon(QString::fromLatin1(icon), text.left(1)));
        item->setData(0, Qt::UserRole, page);
        return item;
    };
    QTreeWidgetItem* about = node(nullptr, QStringLiteral("About Jotwell"), "help-about", 0);
    node(about, QStringLiteral("About Corvane"), "user-home", 6);
    node(about, QStringLiteral("Other Corvane Software"), "applications-other", 7);
    node(about, QStringLiteral("Application Details"), "document-properties", 1);
    node(nullptr, QStringLiteral("Feedback"), "mail-message-new", 3);
    node(nullptr, QStringLiteral("With Thanks"), "emblem-favorite", 2);
    node(nullptr, QStringLiteral("Updates"), "system-software-update", 5);
    node(nullptr, QStringLiteral("Links"), "applications-internet", 4);
    node(nullptr, QStringLiteral("Donations"), "emblem-money", 8);
    tvAbout->expandAll();

    nbAbout = new QStackedWidget(this);
    nbAbout->setObjectName(QStringLiteral("nbAbout"));
    for (QWidget* page : {BuildAboutPage(), BuildDetailsPage(), BuildThanksPage(),
                          BuildFeedbackPage(), BuildLinksPage(), BuildUpdatesPage(),
                          BuildMakerPage(), BuildOtherSoftwarePage(), BuildDonationsPage()})
        nbAbout->addWidget(page);
    AlignDialogLabels(this);

    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    connect(ButtonPanel1, &QDialogButtonBox::accepted, this, [this] { done(mrOK); });
    auto* middle = new QHBoxLayout;
    middle->addWidget(tvAbout);
    middle->addWidget(nbAbout, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(heading);
    layout->addLayout(middle, 1);
    layout->addWidget(ButtonPanel1);

    connect(tvAbout, &QTreeWidget::currentItemChanged, this, &TfrmDLGAbout::tvAboutClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmDLGAbout::SpeedButton1Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TfrmDLGAbout::SpeedButton3Click);
    connect(btnDirectDownload, &QToolButton::clicked, this, &TfrmDLGAbout::btnDirectDownloadClick);
    connect(btnAppURL, &QToolButton::clicked, this, &TfrmDLGAbout::btnAppURLClick);
    connect(btnDownload, &QPushButton::clicked, this, &TfrmDLGAbout::btnDownloadClick);

    // 1024 by 768, not resizable; smaller on a screen that has not that much room.
    QSize size(1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(8, 32));
    setFixedSize(size);
    // At the screen's centre, wherever the command came from.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

// Needs the finished pages, because it writes into vlApp and txtCurrentVersion, which the builders
// create.
void TfrmDLGAbout::FormCreate() {
    const QString version = QStringLiteral(JOTWELL_FILE_VERSION);
    const QStringList values{version,
                             QStringLiteral(JOTWELL_PRODUCT_VERSION),
                             QStringLiteral(JOTWELL_DESCRIPTION),
                             QStringLiteral(JOTWELL_COMMENTS),
                             QStringLiteral(JOTWELL_COPYRIGHT),
                             GetLoginName(),
                             GetMachineName()};
    // Names and values are paired by position, so a new property needs its entry at the same place
    // in both lists. The loop below runs over the names and would read past the end of a shorter
    // list of values.
    const QStringList properties{QStringLiteral("Version"),      QStringLiteral("Product Version"),
                                 QStringLiteral("Description"),  QStringLiteral("Comments"),
                                 QStringLiteral("Copyright"),    QStringLiteral("Current Username"),
                                 QStringLiteral("Computer Name")};
    // Keeps a repeated call from listing the properties twice.
    vlApp->clear();
    for (int i = 0; i < properties.size(); ++i)
        new QTreeWidgetItem(vlApp, {properties[i], values[i]});
    txtCurrentVersion->setText(version);
    setWindowTitle(QStringLiteral("About Jotwell ") + version);
    // The tree signals only when its current item changes, so the page is also set directly on the
    // next line.
    tvAbout->setCurrentItem(tvAbout->topLevelItem(0));
    nbAbout->setCurrentIndex(0);
    // Arms the check for the next show event; another call of this method would arm it again.
    m_checkOnShow = true;
}

void TfrmDLGAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_checkOnShow)
        return;
    // Cleared before the check is queued, so later show events, such as those after the window was
    // hidden, do not start another one.
    m_checkOnShow = false;
    // Once the dialog is on the screen: a slow answer shows its progress above it.
    QTimer::singleShot(0, this, &TfrmDLGAbout::SpeedButton3Click);
}

// The node is null when the tree is left without a current item; the page in view then stays.
void TfrmDLGAbout::tvAboutClick(QTreeWidgetItem* node) {
    if (node)
        nbAbout->setCurrentIndex(node->data(0, Qt::UserRole).toInt());
}

// --- application details -----------------------------------------------------------------

QWidget* TfrmDLGAbout::BuildDetailsPage() {
    // DialogPage hands the page's layout back through this pointer, and the widgets made below are
    // added to it. The other builders work the same way.
    QVBoxLayout* body = nullptr;
    QWidget* page = DialogPage(
        "tsDetails", ThemeIcon(QStringLiteral("document-properties"), QStringLiteral("i")),
        QStringLiteral("Application Details"), nbAbout, &body);
    // Only the empty table is set up here; FormCreate adds its rows.
    vlApp = new QTreeWidget(page);
    vlApp->setObjectName(QStringLiteral("vlApp"));
    vlApp->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    vlApp->setRootIsDecorated(false);
    vlApp->setSelectionBehavior(QAbstractItemView::SelectRows);
    vlApp->setAlternatingRowColors(true);
    vlApp->header()->resizeSection(0, 200);
    body->addWidget(vlApp, 1);
    return page;
}

// --- feedback ----------------------------------------------------------------------------

QWidget* TfrmDLGAbout::BuildFeedbackPage() {
    QVBoxLayout* body = nullptr;
    QWidget* page =
        DialogPage("tsFeedback", ThemeIcon(QStringLiteral("mail-message-new"), QStringLiteral("@")),
                   QStringLiteral("Feedback"), nbAbout, &body);
    auto* note = new QLabel(
        QStringLiteral("Tell us what works for you, what does not, and what you miss. Your "
                       "message opens in your own e-mail program, where you can read it once "
                       "more before you send it; Jotwell sends nothing by itself."),
        page);
    note->setWordWrap(true);
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    body->addWidget(note);

    auto* subject = new QWidget(page);
    auto* subjectRow = new QHBoxLayout(subject);
    subjectRow->setContentsMargins(0, 0, 0, 0);
    subjectRow->addWidget(new QLabel(QStringLiteral("Feedback on Jotwell   "), subject));
    txtFeedbackSubject = DialogLineEdit("txtFeedbackSubject", QString(), subject);
    txtFeedbackSubject->setPlaceholderText(QStringLiteral("Enter your additional subject here"));
    subjectRow->addWidget(txtFeedbackSubject, 1);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Subject : "), page), subject);

    memMessage = new QPlainTextEdit(page);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    // The Tab key types a tab into the message instead of moving on to the next field.
    memMessage->setTabChangesFocus(false);
    DialogTallRow(body, DialogFieldLabel(QStringLiteral("Message : "), page), memMessage, 1);

    SpeedButton1 =
        new QPushButton(ThemeIcon(QStringLiteral("mail-send"), QStringLiteral("@")),
                        QStringLiteral("Send Message using default E-Mail handler"), page);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    body->addWidget(SpeedButton1, 0, Qt::AlignRight);
    return page;
}

// The mail program gets the message to send: the maker's address, the subject after the
// product's name and the message, both encoded for the address.
void TfrmDLGAbout::SpeedButton1Click() {
    // The fixed part is already in its encoded form, with %20 for the space. The user's texts are
    // encoded one by one before they are joined, since a plain ampersand in the subject would end
    // that field and start another. An empty subject leaves "Jotwell Feedback_" as the whole
    // subject line.
    const QString address =
        QStringLiteral("mailto:" JOTWELL_FEEDBACK_ADDRESS "?subject=Jotwell%20Feedback_") +
        URLEncode(txtFeedbackSubject->text(), false) + QStringLiteral("&body=") +
        URLEncode(memMessage->toPlainText(), false);
    // The text is encoded already, so fromEncoded is used to keep its percent signs from being
    // encoded a second time.
    OpenWithDesktop(QUrl::fromEncoded(address.toLatin1()));
}

// --- updates -----------------------------------------------------------------------------

QWidget* TfrmDLGAbout::BuildUpdatesPage() {
    QVBoxLayout* body = nullptr;
    QWidget* page = DialogPage(
        "tsUpdates", ThemeIcon(QStringLiteral("system-software-update"), QStringLiteral("U")),
        QStringLiteral("   Updates"), nbAbout, &body);
    // FormCreate writes the version here and SpeedButton3Click compares against this text, so it
    // must hold the bare version and nothing else.
    txtCurrentVersion = readOnlyEdit("txtCurrentVersion", page);
    QFont bold = txtCurrentVersion->font();
    bold.setBold(true);
    txtCurrentVersion->setFont(bold);
    setTextColor(txtCurrentVersion, QColor(0x6E, 0xB4, 0xFF)); // blue that reads on the dark
    DialogRow(body, DialogFieldLabel(QStringLiteral("Current Application Version : "), page),
              txtCurrentVersion);

    txtInternetVersion = readOnlyEdit("txtInternetVersion", page);
    txtInternetVersion->setFont(bold);
    // Stands here until a check succeeds; no comparison is made with it before that, so the colour
    // stays neutral.
    txtInternetVersion->setText(QStringLiteral("1.0.0.0"));
    DialogRow(body, DialogFieldLabel(QStringLiteral("Internet Version : "), page),
              txtInternetVersion);

    const QIcon web = ThemeIcon(QStringLiteral("internet-web-browser"), QStringLiteral("\u21D7"));
    txtDownloadURL = readOnlyEdit("txtDownloadURL", page);
    txtDownloadURL->setPlaceholderText(kNoAddressHint);
    btnDirectDownload = DialogSmallButton("btnDirectDownload", web, kLaunchHint, page);
    // Stays off until a check brings an address; the button for the website below follows the same
    // rule.
    btnDirectDownload->setEnabled(false);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Direct Download URL : "), page),
              DialogEditWithButton(txtDownloadURL, btnDirectDownload, page));

    txtAppURL = readOnlyEdit("txtAppURL", page);
    txtAppURL->setPlaceholderText(kNoAddressHint);
    btnAppURL = DialogSmallButton("btnAppURL", web, kLaunchHint, page);
    btnAppURL->setEnabled(false);
    DialogRow(body, DialogFieldLabel(QStringLiteral("Application Website : "), page),
              DialogEditWithButton(txtAppURL, btnAppURL, page));

    memReleaseNotes = new QPlainTextEdit(page);
    memReleaseNotes->setObjectName(QStringLiteral("memReleaseNotes"));
    memReleaseNotes->setReadOnly(true);
    memReleaseNotes->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"));
    // Where Courier New is not installed, the hint makes Qt look for a typewriter face instead.
    courier.setStyleHint(QFont::TypeWriter);
    memReleaseNotes->setFont(courier);
    QPalette terminal = memReleaseNotes->palette();
    terminal.setColor(QPalette::Base, Qt::black);
    terminal.setColor(QPalette::Text, QColor(0x00, 0xFF, 0x00));
    memReleaseNotes->setPalette(terminal);
    memReleaseNotes->setPlainText(QStringLiteral(
        "Click the \"Check for new Version\" Button to check on the internet for a new version "
        "of this software, release notes will appear here and if the version number differs the "
        "\"Internet Version\" will change to red, and the Download Button will enable."));
    // The introduction is one long line and has to wrap to be readable. SpeedButton3Click turns
    // wrapping off again, so that release notes keep the line breaks they were written with.
    memReleaseNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    DialogTallRow(body, DialogFieldLabel(QStringLiteral("Release Notes : "), page), memReleaseNotes,
                  1);

    SpeedButton3 =
        new QPushButton(ThemeIcon(QStringLiteral("view-refresh"), QStringLiteral("\u21BB")),
                        QStringLiteral("Check for New Version"), page);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    btnDownload = new QPushButton(ThemeIcon(QStringLiteral("go-down"), QStringLiteral("\u2193")),
                                  QStringLiteral("Go to Download Page  "), page);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    // Enabled only by a check that finds a differing version.
    btnDownload->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton3);
    buttons->addWidget(btnDownload);
    body->addLayout(buttons);
    return page;
}

// Fetches the maker's file into a temporary file of its own and shows what it says. When
// no file comes (no network, no such file, cancelled), the page stays as it was, without a
// word: nobody asked for this check.
void TfrmDLGAbout::SpeedButton3Click() {
    // Qt replaces the XXXXXX with characters that make the name unique and keeps the ending. The
    // object deletes the file when it goes out of scope, which covers each return below.
    QTemporaryFile file(AddTrailingBackslash(GetTempFolder()) +
                        QStringLiteral("Jotwell-XXXXXX.corvaneUDF"));
    // Opening creates the file and settles its real name, so fileName is of use only after this.
    if (!file.open())
        return;
    // Closing gives up the handle but not the file, so the download can write to it by name.
    file.close();
    // Declared outside the try block so that the fields are filled only after both the download
    // and the reading have succeeded. A failure halfway can't leave a new version beside old
    // addresses.
    TUDFContents udf;
    try {
        if (!DownloadURLToFile(UpdateDefinitionAddress(), file.fileName(), this,
                               TDownloadFailures::Quiet)
                 .Ok)
            return;
        udf =
            ReadUDF(file.fileName(), QStringLiteral("1.0.0.0"), QStringLiteral(JOTWELL_MAKER_SITE));
    } catch (const EJotwellError&) {
        return;
    }
    txtInternetVersion->setText(udf.Header.Version);
    txtDownloadURL->setText(udf.Header.URL);
    txtAppURL->setText(udf.Header.AppURL);
    // Red and the enabled download button go together, and so do green and the disabled one. A
    // later check that finds no difference turns both back.
    const bool differs = VersionsDiffer(txtCurrentVersion->text(), txtInternetVersion->text());
    setTextColor(txtInternetVersion, differs ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0x80, 0x00));
    btnDownload->setEnabled(differs);
    // The two address buttons depend on their own field alone, so they work even when the versions
    // agree, and a later check without an address disables them again.
    btnDirectDownload->setEnabled(!txtDownloadURL->text().isEmpty());
    btnAppURL->setEnabled(!txtAppURL->text().isEmpty());
    memReleaseNotes->setLineWrapMode(QPlainTextEdit::NoWrap);
    memReleaseNotes->setPlainText(udf.ReleaseNotes.join(QLatin1Char('\n')));
}

// The addresses come from the network: only web addresses are opened.
void TfrmDLGAbout::btnDirectDownloadClick() {
    // The button is enabled for a text that is not empty, which may still consist only of
    // characters that TrimControls takes away. Nothing is opened then.
    if (!TrimControls(txtDownloadURL->text()).isEmpty())
        OpenWebAddressOrWarn(txtDownloadURL->text());
}

void TfrmDLGAbout::btnAppURLClick() {
    if (!TrimControls(txtAppURL->text()).isEmpty())
        OpenWebAddressOrWarn(txtAppURL->text());
}

// The download page is the application website. This button is enabled by the version difference
// and not by the address, so the test for an empty address in btnAppURLClick matters here: without
// an address the click does nothing.
void TfrmDLGAbout::btnDownloadClick() {
    btnAppURLClick();
}
