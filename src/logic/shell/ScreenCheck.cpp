/*
 * Compares a screen size with the minimum and gives the refusal dialog's text.
 */
#include "logic/shell/ScreenCheck.h"

bool ScreenCheck::passes(const QSize& screenSize) {
    // Both sides must reach the minimum: 1280 x 720 fails on its height.
    return screenSize.width() >= kMinimumWidth && screenSize.height() >= kMinimumHeight;
}

QString ScreenCheck::message() {
    return QStringLiteral("螢幕解析度太低無法執行本程式，請切換至 1024 X 768 以上解析度");
}

QString ScreenCheck::title() {
    return QStringLiteral("螢幕解析度太低");
}
