/*
 * A hundred notify() calls in a row on a throttle built with 50 emit triggered once and leave
 * nothing pending; one notify() after that emits it again.
 */
#include "monitor/ChangeThrottle.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(ChangeThrottle, BurstOfChangesTriggersOnce) {
    ChangeThrottle throttle(50);
    QSignalSpy triggered(&throttle, &ChangeThrottle::triggered);
    for (int i = 0; i < 100; ++i)
        throttle.notify();
    ASSERT_TRUE(triggered.wait(5000));
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(throttle.isPending());
    // A later change triggers again.
    throttle.notify();
    ASSERT_TRUE(triggered.wait(5000));
    EXPECT_EQ(triggered.count(), 2);
}
