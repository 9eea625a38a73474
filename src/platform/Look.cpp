#include "platform/Look.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

// Fusion with check boxes that show on the dark background (a light frame around the box
// and a white tick), and access keys on the standard buttons.
class TJotwellStyle : public QProxyStyle {
public:
    explicit TJotwellStyle(bool dark)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_dark(dark) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (!m_dark ||
            (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool enabled = option->state & State_Enabled;
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(enabled ? QColor(0xC8, 0xC8, 0xC8) : QColor(0x80, 0x80, 0x80), 1));
        painter->setBrush(QColor(0x2E, 0x2E, 0x2E));
        painter->drawRoundedRect(box, 2, 2);
        painter->setPen(QPen(enabled ? Qt::white : QColor(0x9A, 0x9A, 0x9A), 1.8, Qt::SolidLine,
                             Qt::RoundCap, Qt::RoundJoin));
        const qreal w = box.width();
        const qreal h = box.height();
        if (option->state & State_On) {
            const QPointF tick[] = {box.topLeft() + QPointF(w * 0.22, h * 0.52),
                                    box.topLeft() + QPointF(w * 0.42, h * 0.74),
                                    box.topLeft() + QPointF(w * 0.80, h * 0.28)};
            painter->drawPolyline(tick, 3);
        } else if (option->state & State_NoChange) {
            painter->drawLine(box.topLeft() + QPointF(w * 0.25, h * 0.5),
                              box.topLeft() + QPointF(w * 0.75, h * 0.5));
        }
        painter->restore();
    }

    // The standard buttons of dialog button boxes get their usual access keys (Alt+O for
    // OK, ...), which this platform's texts lack.
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        auto* button = qobject_cast<QPushButton*>(widget);
        if (!button || !qobject_cast<QDialogButtonBox*>(button->parentWidget()))
            return;
        static const char* const texts[] = {"OK", "Cancel", "Yes", "No", "Close", "Apply", "Save"};
        for (const char* text : texts)
            if (button->text() == QLatin1StringView(text)) {
                button->setText(QLatin1Char('&') + button->text());
                return;
            }
    }
    using QProxyStyle::polish;

private:
    bool m_dark;
};

} // namespace

namespace {

// The icon themes installed in the search paths, by folder name.
QStringList installedIconThemes() {
    QStringList themes;
    for (const QString& path : QIcon::themeSearchPaths())
        for (const QFileInfo& folder : QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo::exists(folder.filePath() + QStringLiteral("/index.theme")))
                themes << folder.fileName();
    return themes;
}

bool darkName(const QString& theme) {
    return theme.contains(QLatin1String("dark"), Qt::CaseInsensitive);
}

} // namespace

TPortalScheme ReadPortalScheme(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return TPortalScheme::Unanswered;
    QDBusMessage read = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Read is in every version of the portal; it wraps the value in one variant more than
    // ReadOne does, and some wrap it once only.
    const QDBusMessage reply = bus.call(read, QDBus::Block, 200);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return TPortalScheme::Unanswered;
    QVariant value = reply.arguments().constFirst();
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<uint>())
        return TPortalScheme::Unanswered;
    switch (value.toUInt()) {
    case 1:
        return TPortalScheme::Dark;
    case 2:
        return TPortalScheme::Light;
    default:
        return TPortalScheme::NoPreference;
    }
}

namespace {

bool lightColour(const QColor& c) {
    return c.lightness() >= 128;
}

void applyDarkPalette(QApplication& app) {
    QPalette p;
    const QColor background(JotwellBackground);
    const QColor base(0x2E, 0x2E, 0x2E);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(0x55, 0x55, 0x55));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Midlight, QColor(0x5A, 0x5A, 0x5A));
    p.setColor(QPalette::Mid, QColor(0x70, 0x70, 0x70));
    p.setColor(QPalette::Dark, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Shadow, QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6A, 0xB0, 0xFF));
    p.setColor(QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9A, 0x9A, 0x9A));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9A, 0x9A, 0x9A));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9A, 0x9A, 0x9A));
    // Fusion draws disabled menu text with an engraved highlight in this colour.
    p.setColor(QPalette::Disabled, QPalette::Light, background);
    app.setPalette(p);
}

} // namespace

TDesktopLook ReadDesktopLook(const QPalette& palette, const QString& theme,
                             const std::function<TPortalScheme()>& askPortal) {
    TDesktopLook look;
    if (!theme.isEmpty() && theme != QLatin1String("hicolor"))
        look.IconTheme = theme;
    // A palette of the platform's own (KDE's colours, a GTK theme) is anything but Qt's
    // built-in light grey one.
    look.OwnPalette = palette.color(QPalette::Window) != QColor(0xEF, 0xEF, 0xEF) ||
                      palette.color(QPalette::WindowText) != QColor(Qt::black);
    if (look.OwnPalette) {
        look.Scheme =
            lightColour(palette.color(QPalette::Window)) ? TDesktopLook::Light : TDesktopLook::Dark;
        return look;
    }
    const QString gtkTheme = qEnvironmentVariable("GTK_THEME");
    if (!gtkTheme.isEmpty()) {
        look.Scheme = darkName(gtkTheme) ? TDesktopLook::Dark : TDesktopLook::Light;
        return look;
    }
    switch (askPortal ? askPortal() : ReadPortalScheme(QDBusConnection::sessionBus())) {
    case TPortalScheme::Dark:
        look.Scheme = TDesktopLook::Dark;
        return look;
    case TPortalScheme::Light:
        look.Scheme = TDesktopLook::Light;
        return look;
    case TPortalScheme::NoPreference:
        // GNOME's own look, where the user chose neither, is the light one.
        if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("GNOME"))) {
            look.Scheme = TDesktopLook::Light;
            return look;
        }
        break;
    case TPortalScheme::Unanswered:
        break;
    }
    if (!look.IconTheme.isEmpty())
        look.Scheme = darkName(look.IconTheme) ? TDesktopLook::Dark : TDesktopLook::Light;
    return look;
}

bool ChooseDarkLook(const TDesktopLook& desktop) {
    return desktop.Scheme != TDesktopLook::Light;
}

QString ChooseIconTheme(const QString& sessionTheme, bool dark,
                        const QStringList& installedThemes) {
    if (!sessionTheme.isEmpty()) {
        if (darkName(sessionTheme) == dark)
            return sessionTheme;
        // Its counterpart: "breeze" <-> "breeze-dark", "Papirus" <-> "Papirus-Dark".
        for (const QString& other : installedThemes) {
            const bool counterpart =
                dark ? other.startsWith(sessionTheme, Qt::CaseInsensitive) && darkName(other)
                     : sessionTheme.startsWith(other, Qt::CaseInsensitive) && !darkName(other) &&
                           other.size() < sessionTheme.size();
            if (counterpart)
                return other;
        }
        // A theme without variants draws for any background.
        if (!std::any_of(installedThemes.begin(), installedThemes.end(), [&](const QString& t) {
                return t != sessionTheme && (t.startsWith(sessionTheme, Qt::CaseInsensitive) ||
                                             sessionTheme.startsWith(t, Qt::CaseInsensitive));
            }))
            return sessionTheme;
    }
    return dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
}

namespace {
bool& darkLook() {
    static bool dark = true;
    return dark;
}
} // namespace

bool DarkLook() {
    return darkLook();
}

void ApplyJotwellLook(QApplication& app) {
    const TDesktopLook desktop = ReadDesktopLook(QGuiApplication::palette(), QIcon::themeName());
    const QString forced = qEnvironmentVariable("JOTWELL_LOOK");
    const bool dark = forced == QLatin1String("dark")    ? true
                      : forced == QLatin1String("light") ? false
                                                         : ChooseDarkLook(desktop);
    darkLook() = dark;
    app.setStyle(new TJotwellStyle(dark));
    // Some platforms (the offscreen one among them) name no icon folders: the standard ones.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory))
        if (!paths.contains(folder))
            paths << folder;
    for (const QString& system :
         {QStringLiteral("/usr/local/share/icons"), QStringLiteral("/usr/share/icons")})
        if (!paths.contains(system) && QFileInfo(system).isDir())
            paths << system;
    QIcon::setThemeSearchPaths(paths);
    // The folders are looked through only when the session names a theme of its own.
    QIcon::setThemeName(
        ChooseIconTheme(desktop.IconTheme, dark,
                        desktop.IconTheme.isEmpty() ? QStringList() : installedIconThemes()));
    // Breeze in the matching variant fills in for any theme's gaps.
    QIcon::setFallbackThemeName(dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze"));
    if (dark && !(desktop.OwnPalette && desktop.Scheme == TDesktopLook::Dark))
        applyDarkPalette(app);
    else if (!dark && !(desktop.OwnPalette && desktop.Scheme == TDesktopLook::Light))
        app.setPalette(app.style()->standardPalette());
    // The style keeps the pictures it draws for buttons in the pixmap cache under keys that
    // include the palette of the window; every editor has one of its own, so its pictures
    // are never used again, and the cache's default 10 MB would make the program grow by
    // that much over a few hundred notes. A small cache still holds a window's pictures.
    QPixmapCache::setCacheLimit(2048);
}

QStringList& RequestedIconNames() {
    static QStringList names;
    return names;
}

QIcon ThemeIcon(const char* name, const char* glyph) {
    return ThemeIcon(QString::fromUtf8(name), QString::fromUtf8(glyph));
}

QIcon ThemeIcon(const QString& name, const QString& glyph) {
    if (!RequestedIconNames().contains(name))
        RequestedIconNames() << name;
    // One icon per name, made once: windows that come and go (editors, note forms) share
    // it, and with it its pictures in the application's pixmap cache, which a new icon
    // object each time would fill with copies of the same pictures under new keys. A theme
    // icon follows a change of theme by itself.
    static QHash<QString, QIcon> themed;
    if (const auto found = themed.constFind(name); found != themed.constEnd())
        return *found;
    if (QIcon::hasThemeIcon(name))
        return *themed.insert(name, QIcon::fromTheme(name));
    static QHash<QString, QIcon> drawn;
    const QString key = name + QChar(0) + glyph;
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    QIcon icon;
    for (const int size : {16, 22, 32}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setBrush(QColor(0x3C, 0x78, 0xB4));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(int(size * 0.7));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
        painter.end();
        icon.addPixmap(picture);
    }
    drawn.insert(key, icon);
    return icon;
}

void MakeHeadingLabel(QWidget* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

void MakeUpperCaseEdit(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

QToolButton* AddToolButton(QToolBar* bar, const char* name, const QIcon& icon,
                           const QString& hint) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setToolTip(hint);
    bar->addWidget(button);
    return button;
}
