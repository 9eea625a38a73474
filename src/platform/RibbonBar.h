#pragma once

// A ribbon-style tool bar: a "Menu" button and tabs along the top; each tab holds panes of
// large (32-pixel) and small (18-pixel, stacked three high) buttons with a caption below.
// A tab that does not fit its window packs its buttons tighter, as ribbons do: first the
// large buttons become small ones, then every button shows its picture only (its name stays
// in the tool tip). It never scrolls.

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
    void AddLarge(QAction* action, const QString& caption = QString());
    void AddSmall(QAction* action, const QString& caption = QString());
    void AddSeparator();

    // 0: as the buttons were added; 1: large buttons small; 2: pictures only.
    static constexpr int Levels = 3;
    void SetLevel(int level);
    int Level() const { return m_level; }

private:
    struct TEntry {
        QAction* Action = nullptr; // none: a separator
        QString Caption;
        bool Large = false;
    };
    void Build();

    QList<TEntry> m_entries;
    QBoxLayout* m_columns;
    int m_level = 0;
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
    // The tightest level any of the tab's panes is packed at now.
    int TabLevel(int tab) const;
    QWidget* TabPage(int tab) const;

    QToolButton* MenuButton;
    QTabBar* Tabs;
    QStackedWidget* Pages;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitTab(int tab);
    QList<QList<TRibbonPane*>> m_panes;
    QList<QList<int>> m_widths; // per tab, the width each level needs; empty until measured
};
