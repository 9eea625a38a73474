/*
 * Translates stored colour values to QColor and back, and replaces a text colour that would be
 * hard to read on its background. Plain values hold red in the lowest byte, then green, then blue;
 * values with the top bit set are an index into the system colours, which are looked up in a
 * palette. The way back gives plain values only, so a system colour does not survive a round trip.
 */
#include "platform/ColorConvert.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>

namespace {

QColor systemColor(quint32 index, const QPalette& p) {
    switch (index) {
    case 0:
        return p.color(QPalette::Button); // clScrollBar
    case 1:
        return p.color(QPalette::Window); // clBackground
    case 2:
        return p.color(QPalette::Highlight); // clActiveCaption
    case 3:
        return p.color(QPalette::Mid); // clInactiveCaption
    case 4:
        return p.color(QPalette::Window); // clMenu
    case 5:
        return p.color(QPalette::Base); // clWindow
    case 6:
        return p.color(QPalette::Shadow); // clWindowFrame
    case 7:
        return p.color(QPalette::WindowText); // clMenuText
    case 8:
        return p.color(QPalette::Text); // clWindowText
    case 9:
        return p.color(QPalette::HighlightedText); // clCaptionText
    case 10:
        return p.color(QPalette::Light); // clActiveBorder
    case 11:
        return p.color(QPalette::Midlight); // clInactiveBorder
    case 12:
        return p.color(QPalette::Dark); // clAppWorkspace
    case 13:
        return p.color(QPalette::Highlight); // clHighlight
    case 14:
        return p.color(QPalette::HighlightedText);
    case 15:
        return p.color(QPalette::Button); // clBtnFace
    case 16:
        return p.color(QPalette::Dark); // clBtnShadow
    case 17:
        return p.color(QPalette::Disabled, QPalette::Text); // clGrayText
    case 18:
        return p.color(QPalette::ButtonText); // clBtnText
    case 19:
        return p.color(QPalette::Disabled, QPalette::WindowText);
    case 20:
        return p.color(QPalette::Light); // clBtnHighlight
    case 21:
        return p.color(QPalette::Shadow); // cl3DDkShadow
    case 22:
        return p.color(QPalette::Midlight); // cl3DLight
    case 23:
        return p.color(QPalette::ToolTipText); // clInfoText
    case 24:
        return p.color(QPalette::ToolTipBase); // clInfoBk
    case 26:
        return p.color(QPalette::Link); // clHotLight
    case 27:
        return p.color(QPalette::Highlight); // clGradientActiveCaption
    case 28:
        return p.color(QPalette::Mid); // clGradientInactiveCaption
    case 29:
        return p.color(QPalette::Highlight); // clMenuHighlight
    case 30:
        return p.color(QPalette::Window); // clMenuBar
    case 31:
        return p.color(QPalette::Window); // clForm
    // Indexes without a case of their own, such as 25 or anything above 31, get the window colour.
    default:
        return p.color(QPalette::Window);
    }
}

} // namespace

QColor ToQColor(TColor color, const QPalette& palette) {
    const auto bits = quint32(color);
    // A palette in which no role was set explicitly, such as a default-constructed one, has a zero
    // mask; the application's palette then stands in.
    const QPalette& p = palette.resolveMask() ? palette : QGuiApplication::palette();
    // Both special values have the top bit clear, so they must be caught before the RGB step,
    // which would turn this one into white and 0x20000000 into black.
    if (bits == 0x1FFFFFFFu) // clNone
        return QColor(Qt::transparent);
    if (bits == 0x20000000u) // clDefault: the control's own colour
        return p.color(QPalette::Base);
    // The low byte is the index: 0x80000005 gives 5, the palette's Base colour.
    if (bits & 0x80000000u)
        return systemColor(bits & 0xFFu, p);
    // 0xF0CAA6 gives red 166 (A6), green 202 (CA) and blue 240 (F0).
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

// Alpha is dropped, so the transparent colour made from clNone comes back as 0, black.
TColor FromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return TColor(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}

namespace {

// Relative luminance of a colour on the sRGB screen, 0 (black) to 1 (white).
double luminance(const QColor& c) {
    // Undoes the sRGB transfer curve, because the weights below apply to linear light; they add up
    // to 1, so white gives 1.
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

QColor ReadableOn(const QColor& fore, const QColor& back) {
    // The 0.05 keeps the ratio finite when one colour is black. Taking the larger over the smaller
    // makes the test the same for light on dark and dark on light: equal colours give 1 and are
    // replaced, black on white gives 1.05 / 0.05 = 21 and stays.
    const double a = luminance(fore) + 0.05;
    const double b = luminance(back) + 0.05;
    if (std::max(a, b) / std::min(a, b) >= 1.5)
        return fore;
    // Near 0.18 black and white contrast about equally with the background: 0.23 / 0.05 = 4.6
    // against 1.05 / 0.23 = 4.57. Above it black reads better, below it white.
    return luminance(back) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
}
