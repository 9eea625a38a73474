#pragma once

// A label that is a link: its hint holds the address, a click (or Enter / Space when it has
// the focus) opens the address with the desktop, and the text turns bold italic while the
// mouse is over it.

#include <QLabel>

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    TLinkLabel(const QString& text, const QString& address, QWidget* parent = nullptr);

    // The shared click handler of all link labels: opens the hint's address.
    void LinkClick();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetHot(bool hot);
};
