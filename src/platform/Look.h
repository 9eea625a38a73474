#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QStringList>

#include <functional>

class QApplication;
class QDBusConnection;
class QWidget;

// Jotwell's windows follow the desktop: its palette and its icon theme where the session
// names them, in the light or dark variant that matches. Where the session says nothing,
// the built-in look: Fusion with a #464646 background and white text.
constexpr QRgb JotwellBackground = 0x464646;

// The light or dark choice of the desktop portal's settings (org.freedesktop.appearance
// color-scheme): Unanswered where no portal answered within a fifth of a second (none on the
// bus, no bus, a portal without the setting), so that start-up never waits for one.
enum class TPortalScheme { Unanswered, NoPreference, Dark, Light };
TPortalScheme ReadPortalScheme(const QDBusConnection& bus);

// What the session says about its look: the palette and icon theme the platform started
// with (read before Jotwell changes anything), GTK_THEME, the desktop portal's colour scheme
// (asked through askPortal, only when nothing before it decides; by default on the session
// bus), the name of the icon theme.
struct TDesktopLook {
    enum TScheme { Unknown, Light, Dark };
    TScheme Scheme = Unknown;
    bool OwnPalette = false; // the platform gave a palette of its own (keep it)
    QString IconTheme;       // the session's icon theme; empty when it names none
};
TDesktopLook ReadDesktopLook(const QPalette& platformPalette, const QString& iconTheme,
                             const std::function<TPortalScheme()>& askPortal = {});

// Whether the look is dark, and which icon theme goes with it: the session's own when it
// matches, else its light or dark counterpart where installed, else Breeze's variant.
bool ChooseDarkLook(const TDesktopLook& desktop);
QString ChooseIconTheme(const QString& sessionTheme, bool dark, const QStringList& installedThemes);

// Applies the look chosen from ReadDesktopLook (JOTWELL_LOOK=light or dark overrides it).
void ApplyJotwellLook(QApplication& app);
// Whether the look in use is a dark one (for the few colours a widget picks itself).
bool DarkLook();

// An icon from the desktop's icon theme by its freedesktop name; where the theme has none, a
// small drawn picture of `glyph` so that the button still shows something.
QIcon ThemeIcon(const QString& name, const QString& glyph);
// The same for names and glyphs written in the source: the glyph's text is UTF-8.
QIcon ThemeIcon(const char* name, const char* glyph);
// Every name ThemeIcon was asked for in this run, for a check against the theme.
QStringList& RequestedIconNames();

class QLineEdit;
class QToolBar;
class QToolButton;

// A 22-pixel tool button with a name and a hint, added to the bar.
QToolButton* AddToolButton(QToolBar* bar, const char* name, const QIcon& icon, const QString& hint);

// Letters typed into the edit become capitals as they are typed.
void MakeUpperCaseEdit(QLineEdit* edit);

// Bold text, for the labels that head a page or a field.
void MakeHeadingLabel(QWidget* label);
