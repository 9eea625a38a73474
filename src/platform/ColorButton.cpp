/*
 * Paints a colour swatch on a push button and opens Qt's colour dialog on a click. An accepted
 * choice goes through SetButtonColor, which stores it, repaints and emits ColorChanged.
 */
#include "platform/ColorButton.h"

#include "platform/ColorConvert.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent) {
    setMinimumSize(75, 26);
    connect(this, &QPushButton::clicked, this, &TColorButton::ChooseColor);
}

const QList<TColor>& TColorButton::CustomColors() {
    static const QList<TColor> colors = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
        0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF,
        0xFFFF00, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
    };
    return colors;
}

void TColorButton::SetButtonColor(TColor color) {
    // Setting the same value again emits nothing, so a slot that writes the colour back does not
    // start a loop.
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit ColorChanged(color);
}

void TColorButton::ChooseColor() {
    // Qt's dialog has 16 custom slots; the basic grid takes all twenty, in order.
    const QList<TColor>& colors = CustomColors();
    for (int i = 0; i < colors.size(); ++i) {
        QColorDialog::setStandardColor(i, ToQColor(colors[i]));
        if (i < QColorDialog::customCount())
            QColorDialog::setCustomColor(i, ToQColor(colors[i]));
    }
    QColorDialog dialog(ToQColor(m_color), this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Cancelling leaves m_color alone; accepting replaces even a system colour value with plain
    // RGB.
    if (dialog.exec() == QDialog::Accepted)
        SetButtonColor(FromQColor(dialog.selectedColor()));
}

void TColorButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(6, 6, -6, -6);
    painter.fillRect(swatch, ToQColor(m_color));
    painter.setPen(palette().color(QPalette::ButtonText));
    // A one-pixel outline reaches one pixel beyond its rectangle at the right and bottom. At 75 by
    // 26 the swatch is 63 by 14, so a 62 by 13 rectangle frames it exactly.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
