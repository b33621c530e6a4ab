/*
 * Compares a CachedScrollBar with a plain QScrollBar pixel for pixel, with no tolerance. The
 * comparison runs after each change of size, range, page step, value, enabled state and style, so
 * a kept drawing that no longer fits shows up as a mismatch.
 */
#include "widgets/CachedScrollBar.h"

#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

#include <gtest/gtest.h>

namespace {
QImage drawn(QScrollBar& bar) {
    // A white background makes any pixels the bar leaves untouched equal in both pictures.
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    bar.render(&image);
    return image;
}

void setUp(QScrollBar& bar, int width, int maximum, int pageStep, int value) {
    // The height stays at 16, so the two bars of a case always give pictures of the same size.
    bar.resize(width, 16);
    bar.setRange(0, maximum);
    bar.setPageStep(pageStep);
    bar.setValue(value);
}
} // namespace

// The kept drawing is the style's, and a bar that changed (value, range, size, state, style) is
// drawn anew, not from the picture of before.
TEST(CachedScrollBar, DrawsWhatTheStyleDrawsAndFollowsEveryChange) {
    // Made before the bars, which draw with it at the end.
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_TRUE(windows);
    QScrollBar plain(Qt::Horizontal);
    CachedScrollBar kept(Qt::Horizontal, nullptr);
    struct Case {
        int width, maximum, pageStep, value;
        bool enabled;
    };
    // The first case comes twice to compare a redraw with nothing changed. Each later case changes
    // one or two values from the case before it, and the last changes only the enabled state.
    const Case cases[] = {
        {400, 1000, 200, 0, true},    {400, 1000, 200, 0, true},   {400, 1000, 200, 800, true},
        {400, 5000, 200, 800, true},  {600, 5000, 200, 800, true}, {600, 5000, 50, 2500, true},
        {600, 5000, 50, 2500, false},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(testing::Message() << step.width << " " << step.maximum << " " << step.pageStep
                                        << " " << step.value << " " << step.enabled);
        for (QScrollBar* bar : {&plain, static_cast<QScrollBar*>(&kept)}) {
            setUp(*bar, step.width, step.maximum, step.pageStep, step.value);
            bar->setEnabled(step.enabled);
        }
        EXPECT_EQ(drawn(kept), drawn(plain));
    }
    // Enabling the bars again after the disabled case must not leave the greyed drawing behind.
    for (QScrollBar* bar : {&plain, static_cast<QScrollBar*>(&kept)})
        bar->setEnabled(true);
    EXPECT_EQ(drawn(kept), drawn(plain));
    for (QScrollBar* bar : {&plain, static_cast<QScrollBar*>(&kept)})
        bar->setStyle(windows.get());
    EXPECT_EQ(drawn(kept), drawn(plain)) << "drawn again in a new style";
}
