/*
 * Shows underlined text that opens a web address by mouse or keyboard. The tooltip is the only
 * place the address is kept, so changing the tooltip changes where the link leads.
 */
#include "dialogs/LinkLabel.h"

#include "dialogs/uWarning.h"

#include <QKeyEvent>
#include <QMouseEvent>

TLinkLabel::TLinkLabel(const QString& text, const QString& address, QWidget* parent)
    : QLabel(text, parent) {
    setToolTip(address);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(address);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0x8C, 0xC8, 0xFF));
    setPalette(p);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
}

void TLinkLabel::LinkClick() {
    OpenWebAddressOrWarn(toolTip());
}

void TLinkLabel::SetHot(bool hot) {
    // Starting from the current font keeps the underline set in the constructor.
    QFont f = font();
    f.setBold(hot);
    f.setItalic(hot);
    setFont(f);
}

void TLinkLabel::enterEvent(QEnterEvent* event) {
    SetHot(true);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event) {
    SetHot(false);
    QLabel::leaveEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the label, so pressing and then dragging off it opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        LinkClick();
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        LinkClick();
        return;
    }
    QLabel::keyPressEvent(event);
}
