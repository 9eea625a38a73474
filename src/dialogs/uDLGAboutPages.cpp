// The about dialog's pages that say the same in every build: the program, its maker, the
// maker's other programs, thanks, links and donations. Every address is a link label.

#include "dialogs/uDLGAbout.h"

#include "BuildInfo.h"
#include "dialogs/LinkLabel.h"
#include "platform/DialogPages.h"
#include "platform/Look.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The base of the maker's page addresses. The function below appends paths without adding a
// separator, so this value has to end with a slash.
const QString kSite = QStringLiteral(JOTWELL_MAKER_SITE);

// Takes a path relative to the site, without a leading slash, such as "testing.html" or
// "donate/card.html".
QString site(const char* path) {
    return kSite + QString::fromLatin1(path);
}

// Setting the interaction flags replaces the label's default, which makes links in its text
// clickable. An address therefore belongs in a link label, not in a paragraph.
QLabel* paragraph(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A page with its header strip; content receives its body layout.
QWidget* aboutPage(const char* name, const char* icon, const QString& title, QStackedWidget* book,
                   QVBoxLayout** content) {
    // The first letter of the title goes along with the icon name, so "Links" passes "L".
    return DialogPage(name, ThemeIcon(QString::fromLatin1(icon), title.left(1)), title, book,
                      content);
}

using TLinks = std::initializer_list<std::pair<const char*, QString>>;

// Adds one label per entry, in the order given. The list only refers to an array that lives until
// the caller's statement ends, so it may be walked here but must not be kept for later.
void links(QVBoxLayout* body, QWidget* page, TLinks entries) {
    // Left alignment keeps each label at its own width instead of stretching it across the page.
    for (const auto& [text, address] : entries)
        body->addWidget(new TLinkLabel(QString::fromUtf8(text), address, page), 0, Qt::AlignLeft);
}

// A page of a paragraph and its links.
QWidget* linksPage(const char* name, const char* icon, const QString& title, const QString& text,
                   TLinks entries, QStackedWidget* book) {
    QVBoxLayout* body = nullptr;
    QWidget* page = aboutPage(name, icon, title, book, &body);
    body->addWidget(paragraph(text, page));
    links(body, page, entries);
    // Takes up the spare height, so that the text and its links stay together at the top.
    body->addStretch(1);
    return page;
}

} // namespace

// Built by hand instead of with linksPage, because its long text sits in a scrolling box. The
// builders here only return their page; its index comes from the order in which the constructor
// adds them.
QWidget* TfrmDLGAbout::BuildAboutPage() {
    QVBoxLayout* body = nullptr;
    QWidget* page =
        aboutPage("tsAbout", "help-about", QStringLiteral("About Jotwell"), nbAbout, &body);
    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName(QStringLiteral("memAbout"));
    memo->setReadOnly(true);
    // The pieces are joined into one string by the compiler, so each must carry its own space at
    // the join. Only the doubled newlines start a new paragraph; the other line ends are left to
    // wrapping.
    memo->setPlainText(QStringLiteral(
        "Jotwell keeps your notes one click away. It lives in the notification area: a click "
        "on its icon, a global hot key or its menu opens the editor, and what you type, or what "
        "is on the clipboard, becomes a note in the open document.\n\n"
        "A document is one plain INI file of any size. Notes carry a title, a body, tags, "
        "dates, colours, a link and a file, and meta data of your own. Browse them in the "
        "viewer with its tag pane, find them by field, meta data or keyword, pin them to the "
        "desktop as small note forms, and export them as HTML note cards, an HTML summary, a "
        "URL list or an update-definition file.\n\n"
        "Jotwell saves safely: every write replaces the file only once the new one is "
        "complete, an hourly backup and a copy of every document are kept, and a change made "
        "by another program is never overwritten without asking."));
    // The box has the stretch, so it takes the spare height and no filler is needed at the end.
    body->addWidget(memo, 1);
    body->addWidget(paragraph(QStringLiteral(JOTWELL_COPYRIGHT ". All rights reserved."), page));
    links(body, page, {{"Visit the Corvane web site", kSite}});
    return page;
}

// The second link shows the mail address in its text, so it can be read and typed elsewhere even
// where no mail program is set up.
QWidget* TfrmDLGAbout::BuildMakerPage() {
    return linksPage(
        "tsMaker", "user-home", QStringLiteral("About Corvane"),
        QStringLiteral("Corvane is a small team that writes desktop tools for people who keep a "
                       "lot in their heads: notes, lists, snippets and the odd reminder. We build "
                       "them to start fast, to stay out of the way, and never to lose what you "
                       "gave them."),
        {{"Corvane on the web", kSite},
         {"Write to us: " JOTWELL_FEEDBACK_ADDRESS,
          QStringLiteral("mailto:" JOTWELL_FEEDBACK_ADDRESS)}},
        nbAbout);
}

QWidget* TfrmDLGAbout::BuildOtherSoftwarePage() {
    QVBoxLayout* body = nullptr;
    QWidget* page = aboutPage("tsOtherSoftware", "applications-other",
                              QStringLiteral("Other Corvane Software"), nbAbout, &body);
    // Plain character pointers let the table below be a compile-time constant; the strings are
    // converted when the page is built.
    struct Program {
        const char* Icon;
        const char* Name;
        const char* Path;
    };
    // A further program needs just one more entry here, since the loop makes its grid row. The
    // path is relative to the maker's site.
    static const Program programs[] = {
        {"accessories-calculator", "Tallyhand - a calculator tape that keeps its sums",
         "software_tallyhand.html"},
        {"edit-paste", "Clipkeeper - the clipboard's history, searchable",
         "software_clipkeeper.html"},
        {"appointment-new", "Ticklist - reminders from the notification area",
         "software_ticklist.html"},
    };
    auto* grid = new QGridLayout;
    int row = 0;
    for (const Program& p : programs) {
        auto* picture = new QLabel(page);
        // The icon is fixed at 32 by 32 pixels and comes with the first letter of the program's
        // name, "T" for the first entry.
        picture->setPixmap(
            ThemeIcon(QString::fromLatin1(p.Icon), QString::fromLatin1(p.Name).left(1))
                .pixmap(32, 32));
        grid->addWidget(picture, row, 0);
        grid->addWidget(new TLinkLabel(QString::fromUtf8(p.Name), site(p.Path), page), row, 1,
                        Qt::AlignLeft);
        ++row;
    }
    // The text column takes the spare width, which keeps the names close to their pictures.
    grid->setColumnStretch(1, 1);
    body->addLayout(grid);
    body->addStretch(1);
    return page;
}

// These projects have sites of their own, so the addresses are written in full and do not go
// through site().
QWidget* TfrmDLGAbout::BuildThanksPage() {
    return linksPage(
        "tsThanks", "emblem-favorite", QStringLiteral("With Thanks"),
        QStringLiteral("Jotwell stands on the work of others. Thank you to these projects:"),
        {{"Qt - the toolkit every window of Jotwell is made with",
          QStringLiteral("https://www.qt.io/")},
         {"Debian - the system Jotwell is built and tested on",
          QStringLiteral("https://www.debian.org/")},
         {"Breeze icons - the pictures on the buttons",
          QStringLiteral("https://develop.kde.org/frameworks/breeze-icons/")},
         {"XCB - the X protocol library behind the global hot keys",
          QStringLiteral("https://xcb.freedesktop.org/")},
         {"OpenSSL - the secure connections of the downloads",
          QStringLiteral("https://www.openssl.org/")}},
        nbAbout);
}

QWidget* TfrmDLGAbout::BuildLinksPage() {
    return linksPage(
        "tsLinks", "applications-internet", QStringLiteral("Links"),
        QStringLiteral("Corvane also publishes test builds of programs in the making. They may "
                       "change from one week to the next; try them and tell us what you think."),
        {{"Corvane test programs", site("testing.html")}}, nbAbout);
}

// Both paths lie in a folder below the site's root, and site() appends them as they stand.
QWidget* TfrmDLGAbout::BuildDonationsPage() {
    return linksPage(
        "tsDonations", "emblem-money", QStringLiteral("Donations"),
        QStringLiteral("Jotwell is free to use. If it saves you time, a small donation keeps it "
                       "growing and pays for the servers behind the update check."),
        {{"Donate by card", site("donate/card.html")},
         {"Donate by bank transfer", site("donate/bank.html")}},
        nbAbout);
}
