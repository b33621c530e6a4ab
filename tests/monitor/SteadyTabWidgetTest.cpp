#include "widgets/SteadyTabWidget.h"

#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QRegion>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {
// What a widget paints, and the layout requests it receives.
class EventCount : public QObject {
public:
    explicit EventCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion painted;
    int layoutRequests = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        } else if (event->type() == QEvent::LayoutRequest) {
            ++layoutRequests;
        }
        return false;
    }
};

// A window with the tab widget under a caption, and a page holding a label over a filler.
struct TabsWindow {
    explicit TabsWindow(std::unique_ptr<QTabWidget> made) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("監控"), &window));
        tabs = made.release();
        tabs->setParent(&window);
        layout->addWidget(tabs, 1);
        page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        label = new QLabel(QStringLiteral("已交卷 0 台"), page);
        pageLayout->addWidget(label);
        pageLayout->addStretch(1);
        tabs->addTab(page, QStringLiteral("狀態"));
        tabs->addTab(new QWidget, QStringLiteral("成績"));
        window.resize(480, 320);
        window.show();
    }

    QWidget window;
    QTabWidget* tabs;
    QWidget* page;
    QLabel* label;
};

// The label in the page widens; returns whether the tab widget was painted again below it, where
// nothing changed, by the time everything the change dirtied had been drawn.
bool paintedBelowAfterLabelWidens(std::unique_ptr<QTabWidget> made) {
    TabsWindow shown(std::move(made));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    EventCount tabs(shown.tabs);
    EventCount label(shown.label);
    EventCount bar(shown.tabs->tabBar());
    // Whatever is dirty is drawn in the same pass as the tab bar.
    const auto drawAll = [&] {
        bar.paints = 0;
        shown.tabs->tabBar()->update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar.paints > 0; }, 5000));
    };
    drawAll();
    tabs.painted = QRegion();
    shown.label->setText(QStringLiteral("已交卷 1 000 台，尚缺 24 台"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs.layoutRequests > 0 && label.paints > 0; }, 5000));
    drawAll();
    const QPoint belowLabel = shown.label->mapTo(shown.tabs, shown.label->rect().bottomLeft()) +
                              QPoint(0, shown.label->height());
    return tabs.painted.contains(belowLabel);
}
} // namespace

TEST(SteadyTabWidget, PageThatChangesInsideIsNotPaintedWhole) {
    ASSERT_TRUE(paintedBelowAfterLabelWidens(std::make_unique<QTabWidget>()))
        << "a plain tab widget repaints itself whole when a label in its page widens";
    EXPECT_FALSE(paintedBelowAfterLabelWidens(std::make_unique<SteadyTabWidget>()));
}

// What a plain tab widget lays out on a layout request is still laid out: a longer caption in the
// tab bar widens it, and a page that needs more room makes the window need more.
TEST(SteadyTabWidget, LaysOutWhatMoves) {
    TabsWindow shown(std::make_unique<SteadyTabWidget>());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    QTabBar* bar = shown.tabs->tabBar();
    const int narrowBar = bar->width();
    bar->setTabText(1, QStringLiteral("成績一覽（依座號排列，含未交卷的電腦）"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->width() > narrowBar; }, 5000));
    EXPECT_GE(bar->width(), bar->sizeHint().width());
    EXPECT_EQ(bar->tabRect(1).right() + 1, bar->sizeHint().width());

    const int roomy = shown.window.minimumSizeHint().height() + 400;
    shown.label->setMinimumHeight(roomy);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shown.window.minimumSizeHint().height() > roomy; }, 5000));
    shown.window.resize(480, shown.window.minimumSizeHint().height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.label->height() >= roomy; }, 5000));
    EXPECT_TRUE(shown.page->geometry().contains(shown.label->geometry()));
}
