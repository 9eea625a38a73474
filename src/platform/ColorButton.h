#pragma once

// A button that shows a colour and lets the user pick another in the colour dialog. It
// holds the stored colour value, so special values (system colours) survive untouched until
// the user picks a colour.

#include "storage/uBigIni.h"

#include <QPushButton>

class TColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit TColorButton(QWidget* parent = nullptr);

    TColor ButtonColor() const { return m_color; }
    void SetButtonColor(TColor color);

    // The colours the colour dialog offers first: the colour table's sixteen plain colours,
    // then money green, sky blue, cream and medium grey.
    static const QList<TColor>& CustomColors();

signals:
    void ColorChanged(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ChooseColor();
    TColor m_color = 0;
};
