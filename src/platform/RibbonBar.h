#pragma once

// A ribbon-style tool bar: a "Menu" button and tabs along the top; each tab holds panes of
// large (32-pixel) and small (22-pixel, stacked three high) buttons with a caption below.

#include <QFrame>
#include <QList>

class QAction;
class QBoxLayout;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

class TRibbonPane : public QFrame {
    Q_OBJECT
public:
    TRibbonPane(const QString& caption, QWidget* parent);
    QToolButton* AddLarge(QAction* action, const QString& caption = QString());
    QToolButton* AddSmall(QAction* action, const QString& caption = QString());
    void AddSeparator();

private:
    QBoxLayout* m_columns;
    QVBoxLayout* m_smallColumn = nullptr;
    int m_smallCount = 0;
};

class TRibbonBar : public QFrame {
    Q_OBJECT
public:
    explicit TRibbonBar(QWidget* parent = nullptr);
    void SetMenu(QMenu* menu);
    int AddTab(const QString& caption);
    TRibbonPane* AddPane(int tab, const QString& caption);
    int TabCount() const;
    void SetCurrentTab(int tab);

    QToolButton* MenuButton;
    QTabBar* Tabs;
    QStackedWidget* Pages;
};
