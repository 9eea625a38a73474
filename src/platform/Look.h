#pragma once

#include <QColor>
#include <QIcon>
#include <QStringList>

class QApplication;
class QWidget;

// The dark look every Jotwell window shares: Fusion with a #464646 background and white text.
constexpr QRgb JotwellBackground = 0x464646;

void ApplyJotwellLook(QApplication& app);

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

// White bold text, for labels on the dark background.
void MakeHeadingLabel(QWidget* label);
