#pragma once

#include <QSize>
#include <QString>

// The console's windows are laid out for at least 1024 x 768 pixels.
class ScreenCheck {
public:
    static constexpr int kMinimumWidth = 1024;
    static constexpr int kMinimumHeight = 768;

    static bool passes(const QSize& screenSize);

    static QString message();
    static QString title();
};
