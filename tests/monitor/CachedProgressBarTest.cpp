#include "widgets/CachedProgressBar.h"

#include <QImage>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace {
// Drawn onto a transparent picture and then onto the window, the anti-aliased edges and the
// gradients round a few levels differently from a bar drawn straight onto the window; a stale
// picture (another size, colour or style) differs by far more.
constexpr int kRounding = 12;

QImage drawn(QProgressBar& bar) {
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    bar.render(&image);
    return image;
}

void setUp(QProgressBar& bar, QSize size, int maximum, int value) {
    bar.setTextVisible(false);
    bar.resize(size);
    bar.setRange(0, maximum);
    bar.setValue(value);
}

// The largest difference of a colour channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// The columns [from, to) of `image`.
QImage columns(const QImage& image, int from, int to) {
    return image.copy(from, 0, to - from, image.height());
}
} // namespace

// Empty and full, the bar is the style's to the pixel, through changes of size, range, look and
// style; in between it is the full bar up to the value and the empty bar after it.
TEST(CachedProgressBar, ShowsTheStylesFullBarUpToTheValueAndFollowsEveryChange) {
    // Made before the bars, which draw with it at the end.
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_TRUE(windows);
    QProgressBar plain;
    CachedProgressBar kept;
    struct Case {
        QSize size;
        int maximum;
    };
    const Case cases[] = {
        {{300, 14}, 40}, {{300, 14}, 40}, {{500, 14}, 40}, {{500, 20}, 40}, {{500, 20}, 1000}};
    for (const Case& step : cases) {
        SCOPED_TRACE(testing::Message()
                     << step.size.width() << "x" << step.size.height() << " of " << step.maximum);
        for (const int value : {0, step.maximum}) {
            setUp(plain, step.size, step.maximum, value);
            setUp(kept, step.size, step.maximum, value);
            EXPECT_LE(largestDifference(drawn(kept), drawn(plain)), kRounding) << "at " << value;
        }
        setUp(plain, step.size, step.maximum, step.maximum);
        const QImage full = drawn(plain);
        setUp(plain, step.size, step.maximum, 0);
        const QImage empty = drawn(plain);
        setUp(kept, step.size, step.maximum, step.maximum / 4);
        const QImage quarter = drawn(kept);
        const int filled = step.size.width() / 4;
        EXPECT_LE(largestDifference(columns(quarter, 0, filled - 2), columns(full, 0, filled - 2)),
                  kRounding);
        EXPECT_LE(largestDifference(columns(quarter, filled + 2, step.size.width()),
                                    columns(empty, filled + 2, step.size.width())),
                  kRounding);
    }
    QPalette red = plain.palette();
    red.setColor(QPalette::Highlight, Qt::red);
    for (QProgressBar* bar : {&plain, static_cast<QProgressBar*>(&kept)}) {
        bar->setPalette(red);
        bar->setValue(bar->maximum());
    }
    EXPECT_LE(largestDifference(drawn(kept), drawn(plain)), kRounding)
        << "drawn again in a new palette";
    for (QProgressBar* bar : {&plain, static_cast<QProgressBar*>(&kept)})
        bar->setStyle(windows.get());
    EXPECT_LE(largestDifference(drawn(kept), drawn(plain)), kRounding)
        << "drawn again in a new style";
}

// A bar that shows its text, or a busy one, is left to the style.
TEST(CachedProgressBar, TextAndBusyBarsAreTheStyles) {
    QProgressBar plain;
    CachedProgressBar kept;
    for (QProgressBar* bar : {&plain, static_cast<QProgressBar*>(&kept)}) {
        setUp(*bar, {300, 20}, 100, 37);
        bar->setTextVisible(true);
    }
    EXPECT_EQ(drawn(kept), drawn(plain));
    for (QProgressBar* bar : {&plain, static_cast<QProgressBar*>(&kept)}) {
        bar->setTextVisible(false);
        bar->setRange(0, 0);
    }
    EXPECT_EQ(drawn(kept), drawn(plain));
}
