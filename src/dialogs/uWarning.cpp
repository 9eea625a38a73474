/*
 * Shows messages in a small modal dialog and passes web addresses on to the desktop. ShowWarning
 * either prints to standard error or fills a dialog on the stack and runs it until the user closes
 * it. The constructor builds every widget in code and starts a timer; showEvent and that timer
 * both bring the window forward. OpenWebAddressOrWarn ends in the desktop or in ShowWarning, so a
 * refused address is reported the same way as other messages.
 */
#include "dialogs/uWarning.h"

#include "dialogs/uErrors.h"
#include "platform/DesktopOpen.h"
#include "platform/Look.h"
#include "platform/WindowPlacement.h"
#include "storage/uHelpers.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The 128 x 128 warning sign: the theme's, else a drawn one. One icon for the run: each
// warning would otherwise add the same picture to the pixmap cache again.
QPixmap warningPicture() {
    static const QIcon themed = QIcon::fromTheme(QStringLiteral("dialog-warning"));
    if (!themed.isNull())
        return themed.pixmap(128, 128);
    // Drawn only when the theme has no such icon. The outline is 4 wide and reaches about 2 beyond
    // the triangle's edge, so corners at 6 and 122 keep it inside the 128 pixels.
    QPixmap picture(128, 128);
    // A new pixmap holds undefined pixels; without this fill the area around the triangle would
    // show them.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(64, 10);
    triangle.lineTo(122, 114);
    triangle.lineTo(6, 114);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0x60, 0x40, 0x00), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xF5, 0xC2, 0x11));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Bar and dot share the triangle's axis at x = 64: 58 + 12 / 2 and 57 + 14 / 2.
    p.drawRoundedRect(QRectF(58, 40, 12, 46), 5, 5);
    p.drawEllipse(QRectF(57, 92, 14, 14));
    return picture;
}

} // namespace

// CustomizeWindowHint drops the default title bar set, so the title, the system menu and the close
// button are each asked for by name.
TfrmDLGWarning::TfrmDLGWarning(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmDLGWarning"));
    setWindowTitle(QStringLiteral("Warning / Message"));

    pnlImage = new QWidget(this);
    pnlImage->setObjectName(QStringLiteral("pnlImage"));
    pnlImage->setFixedWidth(128);
    imgWarning = new QLabel(pnlImage);
    imgWarning->setObjectName(QStringLiteral("imgWarning"));
    imgWarning->setAlignment(Qt::AlignCenter);
    imgWarning->setPixmap(warningPicture());
    imgWarning->setScaledContents(false);
    auto* imageLayout = new QVBoxLayout(pnlImage);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->addWidget(imgWarning);

    stTitle = new QLabel(QStringLiteral("Warning!"), this);
    stTitle->setObjectName(QStringLiteral("stTitle"));
    stTitle->setAlignment(Qt::AlignCenter);
    stTitle->setFixedHeight(21);
    QFont titleFont = stTitle->font();
    titleFont.setBold(true);
    stTitle->setFont(titleFont);
    stTitle->setStyleSheet(QStringLiteral("color: #FF3030;"));

    memMSG = new QPlainTextEdit(this);
    memMSG->setObjectName(QStringLiteral("memMSG"));
    memMSG->setReadOnly(true);
    memMSG->setFrameShape(QFrame::NoFrame);
    memMSG->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memMSG->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memMSG->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    QFont messageFont = memMSG->font();
    messageFont.setPixelSize(13);
    memMSG->setFont(messageFont);

    ButtonPanel1 = new QDialogButtonBox(QDialogButtonBox::Close, this);
    ButtonPanel1->setObjectName(QStringLiteral("ButtonPanel1"));
    // Close has the reject role, so its click arrives as rejected() and not as accepted().
    connect(ButtonPanel1, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(stTitle);
    right->addWidget(memMSG, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(pnlImage);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top, 1);
    layout->addWidget(ButtonPanel1);
    setFixedSize(438, 170);

    // A QLabel has no clicked signal; the filter lets the dialog see mouse releases on the picture
    // and the title.
    imgWarning->installEventFilter(this);
    stTitle->installEventFilter(this);

    tmrBringToFront = new QTimer(this);
    tmrBringToFront->setObjectName(QStringLiteral("tmrBringToFront"));
    tmrBringToFront->setInterval(1000);
    connect(tmrBringToFront, &QTimer::timeout, this, &TfrmDLGWarning::tmrBringToFrontTimer);
    tmrBringToFront->start();
}

// Acts twice: at once, and from a zero timer that runs when control is back in the event loop. The
// timer is bound to this dialog, so it does not fire once the dialog is gone.
void TfrmDLGWarning::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    raise();
    ForceFormToFront(this);
    // A window manager may place a window where it likes when mapping it; centre it again
    // once it is on screen.
    QTimer::singleShot(0, this, [this] { ForceFormToFront(this); });
}

// Releasing a mouse button on the picture or the title closes the dialog as Close does. Returning
// true keeps the event from the label; other events go on to the base class.
bool TfrmDLGWarning::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == imgWarning || watched == stTitle) &&
        event->type() == QEvent::MouseButtonRelease) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDLGWarning::tmrBringToFrontTimer() {
    // A QTimer repeats until stopped; without this the window would push itself forward every
    // second.
    tmrBringToFront->stop(); // once only
    raise();
    ForceFormToFront(this);
}

void ShowWarning(const QString& title, const QString& message) {
    // In this mode no window is made and the call returns at once instead of waiting for the user.
    if (MessagesToStandardError()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(message));
        return;
    }
    TfrmDLGWarning form;
    form.setFixedHeight(170);
    form.setWindowTitle(title);
    form.stTitle->setText(title);
    form.memMSG->clear();
    form.memMSG->setPlainText(message);
    // Starting a running timer restarts it, so the second counts from here and not from
    // construction.
    form.tmrBringToFront->start();
    form.ButtonPanel1->button(QDialogButtonBox::Close)->setFocus();
    form.raise();
    // Blocks in its own event loop, which also drives the timers above; form lives on the stack
    // until this returns.
    form.exec();
}

void OpenWebAddressOrWarn(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Adds a missing scheme, such as http for a bare host name or file for an absolute path, so
    // that IsWebAddress judges a complete address.
    const QUrl url = QUrl::fromUserInput(trimmed);
    if (!IsWebAddress(url)) {
        ShowWarning(QStringLiteral("Jotwell"),
                    QStringLiteral("\u201C%1\u201D is no web address; Jotwell does not open it!")
                        .arg(ShownText(text)));
        return;
    }
    OpenWithDesktop(url);
}
