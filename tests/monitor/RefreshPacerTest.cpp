/*
 * Checks the timing rules of `RefreshPacer`, using a `QSignalSpy` on `triggered`. A change after a
 * quiet spell fires promptly, and a burst of changes fires once. Further changes within the
 * interval stay pending until it has passed. A new interval applies from the next change on.
 */
#include "logic/monitor/RefreshPacer.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(RefreshPacer, AChangeAfterAQuietSpellIsShownAtOnceABurstOnce) {
    // The one-minute interval is long enough that only the immediate emission can happen within
    // the test.
    RefreshPacer pacer(60000);
    QSignalSpy triggered(&pacer, &RefreshPacer::triggered);
    for (int i = 0; i < 100; ++i)
        pacer.notify();
    ASSERT_TRUE(triggered.wait(5000));
    EXPECT_EQ(triggered.size(), 1);
    // Within the interval the next change waits.
    pacer.notify();
    EXPECT_TRUE(pacer.isPending());
    EXPECT_FALSE(triggered.wait(200));
}

TEST(RefreshPacer, WhileChangesKeepComingTheyAreShownOncePerInterval) {
    RefreshPacer pacer(300);
    QSignalSpy triggered(&pacer, &RefreshPacer::triggered);
    pacer.notify();
    ASSERT_TRUE(triggered.wait(5000));
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    pacer.notify();
    pacer.notify();
    ASSERT_TRUE(triggered.wait(5000));
    // The 10 ms slack allows for timer granularity against the 300 ms interval.
    EXPECT_GE(sinceFirst.elapsed(), 290);
    EXPECT_EQ(triggered.size(), 2);
    // A longer interval applies from the next change on.
    pacer.setInterval(60000);
    pacer.notify();
    // After `setInterval(60000)` the change stays pending, so nothing fires within 400 ms.
    EXPECT_FALSE(triggered.wait(400));
}
