#include "logic/monitor/StepAfterDrawing.h"
#include "LoopbackPair.h"
#include "wire/StreamSettle.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {
const QString kDrawn = QStringLiteral("drawn");
const QString kRead = QStringLiteral("read");
const QString kTimer = QStringLiteral("timer");

class DrawnWindow : public QWidget {
public:
    explicit DrawnWindow(QStringList& order) : m_order(order) { resize(200, 100); }

    // Runs inside the next drawing only.
    std::function<void()> duringNextDrawing;

protected:
    void paintEvent(QPaintEvent*) override {
        m_order.append(kDrawn);
        if (const std::function<void()> during = std::exchange(duringNextDrawing, {}))
            during();
    }

private:
    QStringList& m_order;
};

// A window on screen and drawn once, so that the next drawing is that of a change.
class Steps : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return order.contains(kDrawn); }, 5000));
        order.clear();
    }

    bool waitFor(const QStringList& entries) {
        return QTest::qWaitFor(
            [&] {
                return std::all_of(entries.begin(), entries.end(),
                                   [&](const QString& entry) { return order.contains(entry); });
            },
            10000);
    }

    QStringList order;
    DrawnWindow window{order};
};

// Keeps the event loop busy (as a long step or drawing does) until `timer` is overdue.
void holdUntilOverdue(const QTimer& timer) {
    const QDeadlineTimer overdue(timer.interval() + 1, Qt::PreciseTimer);
    while (!overdue.hasExpired()) {
    }
}
} // namespace

// A message that arrives and a timer that comes due while a step changes the window are served
// before the window is drawn. Left to Qt, the drawing comes first: posted events, the request to
// draw among them, are delivered before the sockets and timers of each pass.
TEST_F(Steps, MessagesAndTimersDueDuringAStepGoBeforeItsDrawing) {
    for (const bool stepped : {false, true}) {
        SCOPED_TRACE(stepped ? "drawn after the step's messages" : "left to Qt");
        LoopbackPair link;
        ASSERT_TRUE(link.isConnected());
        QObject::connect(&link.console(), &QTcpSocket::readyRead, [&] { order.append(kRead); });
        QTimer due;
        due.setSingleShot(true);
        due.setTimerType(Qt::PreciseTimer);
        QObject::connect(&due, &QTimer::timeout, [&] { order.append(kTimer); });
        StepAfterDrawing steps(nullptr);
        order.clear();

        QMetaObject::invokeMethod(
            &window,
            [&] {
                due.start(1);
                link.pc.write("[ScoreSendFromClient] 80");
                link.pc.flush();
                window.update();
                holdUntilOverdue(due);
                while (!StreamSettle::holdsUnread(&link.console())) {
                }
                if (stepped)
                    steps.afterChange(&window);
            },
            Qt::QueuedConnection);
        ASSERT_TRUE(waitFor({kDrawn, kRead, kTimer})) << order.join(u' ').toStdString();
        const qsizetype drawn = order.indexOf(kDrawn);
        if (stepped) {
            EXPECT_GT(drawn, order.indexOf(kRead)) << order.join(u' ').toStdString();
            EXPECT_GT(drawn, order.indexOf(kTimer)) << order.join(u' ').toStdString();
        } else {
            EXPECT_LT(drawn, order.indexOf(kRead)) << order.join(u' ').toStdString();
            EXPECT_LT(drawn, order.indexOf(kTimer)) << order.join(u' ').toStdString();
        }
    }
}

// The next step waits for the drawing, and for the timers that came due during it.
TEST_F(Steps, NextStepRunsAfterTheDrawingAndTheTimersDueDuringIt) {
    QTimer due;
    due.setSingleShot(true);
    due.setTimerType(Qt::PreciseTimer);
    QObject::connect(&due, &QTimer::timeout, [&] { order.append(kTimer); });
    window.duringNextDrawing = [&] {
        due.start(1);
        holdUntilOverdue(due);
    };
    StepAfterDrawing steps(nullptr);
    window.update();
    steps.afterChange(&window, [&] { order.append(QStringLiteral("next")); });
    ASSERT_TRUE(waitFor({QStringLiteral("next")}));
    EXPECT_EQ(order, (QStringList{kDrawn, kTimer, QStringLiteral("next")}));
}

// Steps run in their order; one still waiting goes with its owner, but the drawing it waited for
// does not: the window's own request to be drawn was taken off the queue.
TEST_F(Steps, AWaitingStepGoesWithItsOwnerButTheWindowIsStillDrawn) {
    {
        StepAfterDrawing gone(nullptr);
        window.update();
        gone.afterChange(&window, [&] { order.append(QStringLiteral("dropped")); });
    }
    ASSERT_TRUE(waitFor({kDrawn}));

    StepAfterDrawing kept(nullptr);
    kept.afterChange(&window, [&] { order.append(QStringLiteral("first")); });
    kept.afterChange(&window, [&] { order.append(QStringLiteral("second")); });
    ASSERT_TRUE(waitFor({QStringLiteral("second")}));
    EXPECT_FALSE(order.contains(QStringLiteral("dropped")));
    EXPECT_LT(order.indexOf(QStringLiteral("first")), order.indexOf(QStringLiteral("second")));
}
