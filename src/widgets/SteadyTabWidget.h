#pragma once

#include <QTabWidget>

class QStackedWidget;

// A tab widget that lays out its tab bar and page area, and repaints itself whole, only when
// that would move something. A plain QTabWidget does both for every layout request from inside
// its pages, and inside a monitoring page every label that widens or scroll bar that appears
// sends one: each time the whole tab, grids and all, was painted again. A request that would
// move nothing only passes the pages' new size hints on to the parent.
class SteadyTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit SteadyTabWidget(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    // Whether the tab bar, page area and corner widgets are where the style places them now.
    bool placedAsLaidOut() const;

    QStackedWidget* m_pages;
};
