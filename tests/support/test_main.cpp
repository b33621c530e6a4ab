#include <QApplication>

#include <gtest/gtest.h>

// Every test binary runs with a QApplication on the offscreen platform, so windows, timers and
// sockets work without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Large enough for the console's screen check.
    if (qEnvironmentVariableIsEmpty("QT_QPA_OFFSCREEN_SCREEN_SIZE"))
        qputenv("QT_QPA_OFFSCREEN_SCREEN_SIZE", "1280x1024");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
