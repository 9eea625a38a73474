#include "platform/RibbonBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const RibbonStyle =
    "TRibbonBar, TRibbonBar QScrollArea, TRibbonBar QScrollArea > QWidget > QWidget"
    "  { background: #464646; }"
    "QTabBar::tab { background: #464646; color: #787878; padding: 2px 14px; border: none; }"
    "QTabBar::tab:selected { color: white; border-bottom: 2px solid #0066B4; }"
    "QTabBar::tab:hover { color: white; }"
    "TRibbonPane { background: #464646; border-right: 1px solid #5A5A5A; }"
    "TRibbonPane QLabel#PaneCaption { color: #C8C8C8; }"
    "TRibbonPane QToolButton { color: white; background: transparent; border: 1px solid "
    "transparent;"
    "  border-radius: 2px; padding: 1px; }"
    "TRibbonPane QToolButton:hover { background: #5A5A5A; border-color: #707070; }"
    "TRibbonPane QToolButton:pressed { background: #333333; }"
    "QToolButton#RibbonMenuButton { background: #0066B4; color: white; border: none;"
    "  padding: 4px 12px; font-weight: bold; }"
    "QToolButton#RibbonMenuButton:hover { background: #007DDD; }"
    "QToolButton#RibbonMenuButton:pressed { background: #005596; }"
    "QToolButton#RibbonMenuButton::menu-indicator { image: none; }";

} // namespace

TRibbonPane::TRibbonPane(const QString& caption, QWidget* parent) : QFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 0);
    layout->setSpacing(0);
    m_columns = new QHBoxLayout;
    m_columns->setSpacing(2);
    layout->addLayout(m_columns, 1);
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("PaneCaption"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

QToolButton* TRibbonPane::AddLarge(QAction* action, const QString& caption) {
    m_smallColumn = nullptr;
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    if (!caption.isEmpty())
        button->setText(caption);
    button->setIconSize(QSize(32, 32));
    button->setFixedHeight(64);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Wide enough for the whole caption: the style sheet's size hint counts the icon only.
    QFont captionFont = button->font();
    captionFont.setPixelSize(11);
    button->setFixedWidth(
        std::max(40, QFontMetrics(captionFont).horizontalAdvance(button->text()) + 24));
    m_columns->addWidget(button);
    return button;
}

QToolButton* TRibbonPane::AddSmall(QAction* action, const QString& caption) {
    if (!m_smallColumn || m_smallCount == 3) {
        m_smallColumn = new QVBoxLayout;
        m_smallColumn->setSpacing(0);
        m_smallColumn->setAlignment(Qt::AlignTop);
        m_columns->addLayout(m_smallColumn);
        m_smallCount = 0;
    }
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    if (!caption.isEmpty())
        button->setText(caption);
    button->setIconSize(QSize(18, 18));
    button->setFixedHeight(21);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont captionFont = button->font();
    captionFont.setPixelSize(11);
    button->setMinimumWidth(QFontMetrics(captionFont).horizontalAdvance(button->text()) + 36);
    m_smallColumn->addWidget(button);
    ++m_smallCount;
    return button;
}

void TRibbonPane::AddSeparator() {
    m_smallColumn = nullptr;
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color: #5A5A5A;"));
    m_columns->addWidget(line);
}

TRibbonBar::TRibbonBar(QWidget* parent) : QFrame(parent) {
    setStyleSheet(QString::fromLatin1(RibbonStyle));
    setAutoFillBackground(true);
    MenuButton = new QToolButton(this);
    MenuButton->setObjectName(QStringLiteral("RibbonMenuButton"));
    MenuButton->setText(QStringLiteral("Menu"));
    MenuButton->setPopupMode(QToolButton::InstantPopup);
    Tabs = new QTabBar(this);
    Tabs->setDrawBase(false);
    Tabs->setExpanding(false);
    Pages = new QStackedWidget(this);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    MenuButton->setFixedHeight(22);
    Tabs->setFixedHeight(22);
    top->addWidget(MenuButton);
    top->addWidget(Tabs);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(Pages, 1);
    setFixedHeight(112);
    connect(Tabs, &QTabBar::currentChanged, Pages, &QStackedWidget::setCurrentIndex);
}

void TRibbonBar::SetMenu(QMenu* menu) {
    MenuButton->setMenu(menu);
}

// A tab wider than the window scrolls sideways instead of squeezing its buttons.
int TRibbonBar::AddTab(const QString& caption) {
    auto* scroll = new QScrollArea(Pages);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->horizontalScrollBar()->setFixedHeight(6);
    auto* page = new QWidget(scroll);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addStretch(1);
    scroll->setWidget(page);
    Pages->addWidget(scroll);
    return Tabs->addTab(caption);
}

TRibbonPane* TRibbonBar::AddPane(int tab, const QString& caption) {
    QWidget* page = static_cast<QScrollArea*>(Pages->widget(tab))->widget();
    auto* layout = static_cast<QHBoxLayout*>(page->layout());
    auto* pane = new TRibbonPane(caption, page);
    layout->insertWidget(layout->count() - 1, pane);
    return pane;
}

int TRibbonBar::TabCount() const {
    return Tabs->count();
}

void TRibbonBar::SetCurrentTab(int tab) {
    Tabs->setCurrentIndex(tab);
}
