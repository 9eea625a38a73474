#pragma once

#include <QColor>
#include <QIcon>

class QApplication;
class QWidget;

// The dark look every Jotwell window shares: Fusion with a #464646 background and white text.
constexpr QRgb JotwellBackground = 0x464646;

void ApplyJotwellLook(QApplication& app);

// An icon from the desktop's icon theme by its freedesktop name; where the theme has none, a
// small drawn picture of `glyph` so that the button still shows something.
QIcon ThemeIcon(const QString& name, const QString& glyph);

class QLineEdit;

// Letters typed into the edit become capitals as they are typed.
void MakeUpperCaseEdit(QLineEdit* edit);

// White bold text, for labels on the dark background.
void MakeHeadingLabel(QWidget* label);
