/*
 * Builds a tabbed tool bar whose panes shrink their buttons to fit the width at hand. A pane keeps
 * its entries as a list and makes its widgets from it again whenever an entry is added or its
 * level changes. The bar keeps a page, a list of panes and a list of measured widths under the
 * same tab index; FitTab uses them to pick the first arrangement that fits, on a tab change, a
 * resize or a show. Call AddTab first, then AddPane with the index it returned, then add the
 * pane's entries before the tab is fitted, since only AddPane empties the measured widths.
 */
#include "platform/RibbonBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The # selectors match the object names set in the two constructors: rename one and its rules no
// longer apply.
const char* const RibbonStyle =
    "TRibbonBar, TRibbonBar QStackedWidget > QWidget { background: palette(window); }"
    "QTabBar::tab { background: palette(window); color: palette(placeholder-text);"
    "  padding: 2px 14px; border: none; }"
    "QTabBar::tab:selected { color: palette(window-text); border-bottom: 2px solid #0066B4; }"
    "QTabBar::tab:hover { color: palette(window-text); }"
    "TRibbonPane { background: palette(window); border-right: 1px solid palette(midlight); }"
    "TRibbonPane QLabel#PaneCaption { color: palette(window-text); }"
    "TRibbonPane QToolButton { color: palette(window-text); background: transparent;"
    "  border: 1px solid transparent; border-radius: 2px; padding: 1px; }"
    "TRibbonPane QToolButton:hover { background: palette(midlight); border-color: palette(mid); }"
    "TRibbonPane QToolButton:pressed { background: palette(dark); }"
    "QToolButton#RibbonMenuButton { background: #0066B4; color: white; border: none;"
    "  padding: 4px 12px; font-weight: bold; }"
    "QToolButton#RibbonMenuButton:hover { background: #007DDD; }"
    "QToolButton#RibbonMenuButton:pressed { background: #005596; }"
    "QToolButton#RibbonMenuButton::menu-indicator { image: none; }";

// The style sheet's size hint counts the icon only: the caption's width is added here.
int captionWidth(const QToolButton* button) {
    QFont font = button->font();
    font.setPixelSize(11);
    return QFontMetrics(font).horizontalAdvance(button->text());
}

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

// The pane keeps the bare pointer and reads it at every rebuild, so the action must outlive the
// pane's last Build. A null action would come out as a separator.
void TRibbonPane::AddLarge(QAction* action, const QString& caption) {
    m_entries << TEntry{action, caption, true};
    Build();
}

void TRibbonPane::AddSmall(QAction* action, const QString& caption) {
    m_entries << TEntry{action, caption, false};
    Build();
}

void TRibbonPane::AddSeparator() {
    m_entries << TEntry{};
    Build();
}

void TRibbonPane::SetLevel(int level) {
    level = std::clamp(level, 0, Levels - 1);
    // FitTab calls this for each pane at every step; without the early return each resize would
    // delete and remake all the buttons.
    if (level == m_level)
        return;
    m_level = level;
    Build();
}

// The buttons are made anew for the level: the actions keep every state that matters.
void TRibbonPane::Build() {
    // Deleting a layout does not delete the widgets in it, so the buttons of a nested column go
    // first, then the column itself.
    while (QLayoutItem* item = m_columns->takeAt(0)) {
        if (QLayout* column = item->layout()) {
            while (QLayoutItem* inner = column->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    // The column that small buttons are still filling; null makes the next small button start a
    // new one.
    QVBoxLayout* smallColumn = nullptr;
    int smallCount = 0;
    for (const TEntry& entry : m_entries) {
        if (!entry.Action) {
            smallColumn = nullptr;
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::VLine);
            line->setStyleSheet(QStringLiteral("color: palette(midlight);"));
            m_columns->addWidget(line);
            line->show(); // made after the pane was shown: not hidden on its own account
            continue;
        }
        auto* button = new QToolButton(this);
        // Layouts leave hidden widgets out of their size hint, and FitTab measures right after a
        // rebuild.
        button->show();
        // This copies the action's text and tool tip into the button, so the caption and the tip
        // are set after it, and the widths are measured after the caption.
        button->setDefaultAction(entry.Action);
        if (!entry.Caption.isEmpty())
            button->setText(entry.Caption);
        button->setToolTip(entry.Action->text().remove(QLatin1Char('&')));
        // From level 1 on, large entries join the small columns: small, large, small takes three
        // columns at level 0 but a single one at level 1.
        if (entry.Large && m_level == 0) {
            smallColumn = nullptr;
            button->setIconSize(QSize(32, 32));
            button->setFixedHeight(64);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            // A caption 50 pixels wide gives 74; one of 10 would give 34 and is raised to 40.
            button->setFixedWidth(std::max(40, captionWidth(button) + 24));
            m_columns->addWidget(button);
            continue;
        }
        // Four small buttons in a row make a column of three and a column of one.
        if (!smallColumn || smallCount == 3) {
            smallColumn = new QVBoxLayout;
            smallColumn->setSpacing(0);
            smallColumn->setAlignment(Qt::AlignTop);
            m_columns->addLayout(smallColumn);
            smallCount = 0;
        }
        button->setIconSize(QSize(18, 18));
        // Three of these make 63 pixels, within the 64 of a large button.
        button->setFixedHeight(21);
        if (m_level == 2) {
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            button->setFixedWidth(26);
        } else {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setMinimumWidth(captionWidth(button) + 36);
        }
        smallColumn->addWidget(button);
        ++smallCount;
    }
    layout()->invalidate();
    updateGeometry(); // the page's layout caches the pane's old size otherwise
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
    // The pages never ask for more width than the window has: they pack instead.
    Pages->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    // The top row takes 22 of these, which leaves 90 for the pages.
    setFixedHeight(112);
    connect(Tabs, &QTabBar::currentChanged, this, [this](int tab) {
        Pages->setCurrentIndex(tab);
        FitTab(tab);
    });
}

void TRibbonBar::SetMenu(QMenu* menu) {
    // QToolButton does not take ownership of the menu: it stays with the caller.
    MenuButton->setMenu(menu);
}

int TRibbonBar::AddTab(const QString& caption) {
    auto* page = new QWidget(Pages);
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // This stretch stays the last item and keeps the panes to the left; AddPane inserts before it.
    layout->addStretch(1);
    Pages->addWidget(page);
    m_panes.append(QList<TRibbonPane*>());
    m_widths.append(QList<int>());
    // Comes last because QTabBar selects the first tab as it is added and emits currentChanged at
    // once: the page and both lists must exist by then.
    return Tabs->addTab(caption);
}

TRibbonPane* TRibbonBar::AddPane(int tab, const QString& caption) {
    QWidget* page = Pages->widget(tab);
    auto* layout = static_cast<QHBoxLayout*>(page->layout());
    auto* pane = new TRibbonPane(caption, page);
    layout->insertWidget(layout->count() - 1, pane);
    m_panes[tab] << pane;
    // The old widths were measured without this pane, so the next FitTab measures again.
    m_widths[tab].clear();
    return pane;
}

int TRibbonBar::TabCount() const {
    return Tabs->count();
}

void TRibbonBar::SetCurrentTab(int tab) {
    Tabs->setCurrentIndex(tab);
    // QTabBar emits nothing when the tab is already current, so the fit is asked for here too.
    FitTab(tab);
}

int TRibbonBar::TabLevel(int tab) const {
    int level = 0;
    for (const TRibbonPane* pane : m_panes[tab])
        level = std::max(level, pane->Level());
    return level;
}

QWidget* TRibbonBar::TabPage(int tab) const {
    return Pages->widget(tab);
}

// The panes of a tab pack from the right, one at a time: first to small buttons, then to
// pictures only, until the tab fits. Step k of that sequence gives each pane its level; the
// width each step needs is measured once.
namespace {
// With three panes, step 0 leaves all at level 0, step 1 puts the rightmost at 1, step 3 has all
// at 1, step 4 puts the rightmost at 2 and step 6 has all at 2.
int paneLevelAt(int step, int pane, int panes) {
    const int fromRight = panes - 1 - pane;
    if (step <= panes)
        return fromRight < step ? 1 : 0;
    return fromRight < step - panes ? 2 : 1;
}
} // namespace

void TRibbonBar::FitTab(int tab) {
    // The index is -1 while the bar has no tabs.
    if (tab < 0 || tab >= m_panes.size())
        return;
    const QList<TRibbonPane*>& panes = m_panes[tab];
    const int count = int(panes.size());
    const auto apply = [&](int step) {
        for (int i = 0; i < count; ++i)
            panes[i]->SetLevel(paneLevelAt(step, i, count));
    };
    QWidget* page = Pages->widget(tab);
    QList<int>& widths = m_widths[tab];
    if (widths.isEmpty()) {
        // Two levels down for each pane, plus the loose start: two panes give five widths.
        for (int step = 0; step <= 2 * count; ++step) {
            apply(step);
            page->layout()->invalidate();
            widths << page->layout()->sizeHint().width();
        }
    }
    const int room = Pages->width() > 0 ? Pages->width() : width();
    // With widths 900, 800, 700, 640, 600 and room for 750, this stops at step 2. If even the last
    // is too wide, the tightest step is used.
    int step = 0;
    while (step < 2 * count && widths[step] > room)
        ++step;
    // Needed after measuring as well, which leaves the panes at the tightest step.
    apply(step);
}

void TRibbonBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Only the current tab is fitted; the others are when they are selected.
    FitTab(Tabs->currentIndex());
}

void TRibbonBar::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // AddPane does not fit the tab itself, so panes added before the bar shows are fitted here.
    FitTab(Tabs->currentIndex());
}
