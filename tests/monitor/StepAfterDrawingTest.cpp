#include "monitor/StepAfterDrawing.h"

#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
class DrawnWindow : public QWidget {
public:
    explicit DrawnWindow(QStringList& order) : m_order(order) { resize(200, 100); }

protected:
    void paintEvent(QPaintEvent*) override { m_order.append(QStringLiteral("drawn")); }

private:
    QStringList& m_order;
};
} // namespace

// The step waits for the drawing of what changed before it, and a message arriving meanwhile is
// not held up by either.
TEST(StepAfterDrawing, RunsAfterTheWindowHasDrawnWhatChangedBeforeIt) {
    QStringList order;
    DrawnWindow window(order);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.contains(QStringLiteral("drawn")); }, 5000));
    order.clear();

    StepAfterDrawing steps(nullptr);
    window.update();
    steps.run([&] { order.append(QStringLiteral("step")); });
    QMetaObject::invokeMethod(
        &window, [&] { order.append(QStringLiteral("message")); }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.contains(QStringLiteral("step")); }, 5000));
    EXPECT_EQ(order, (QStringList{QStringLiteral("message"), QStringLiteral("drawn"),
                                  QStringLiteral("step")}));
}

TEST(StepAfterDrawing, StepsRunInTheirOrderAndAWaitingOneGoesWithItsOwner) {
    QStringList ran;
    StepAfterDrawing kept(nullptr);
    kept.run([&] { ran.append(QStringLiteral("first")); });
    {
        StepAfterDrawing gone(nullptr);
        gone.run([&] { ran.append(QStringLiteral("dropped")); });
    }
    kept.run([&] { ran.append(QStringLiteral("second")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.contains(QStringLiteral("second")); }, 5000));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}
