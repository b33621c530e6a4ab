/*
 * Checks ScreenCheck::passes against a table of sizes: only sizes at least 1024 wide and 768 high
 * pass, so one pixel short on either side, zero and negative sizes all fail.
 */
#include "logic/shell/ScreenCheck.h"

#include <gtest/gtest.h>

TEST(ScreenCheck, NeedsAtLeast1024By768) {
    const struct {
        QSize size;
        bool passes;
    } cases[] = {
        {{1024, 768}, true},  {{1920, 1080}, true}, {{1024, 767}, false},
        {{1023, 768}, false}, {{1024, 600}, false}, {{800, 768}, false},
        {{800, 800}, false},  {{0, 0}, false},      {{-1, -1}, false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ScreenCheck::passes(test.size), test.passes)
            << test.size.width() << "x" << test.size.height();
}
