/*
 * Registers a factory that builds a new dispatch console each time the frame opens oa-dispatch.
 */
#include "windows/oa/OaDispatchWindows.h"

#include "logic/shell/WindowRegistry.h"
#include "windows/oa/OaDispatchWindow.h"

#include <memory>

void registerOaDispatchWindows(WindowRegistry& registry, const AppContext& context,
                               Dialogs& dialogs, const QHostAddress& listenAddress,
                               bool listenOnFirstOpen) {
    // Shared by every call of the factory, so only the first console built listens at once and
    // later ones start idle.
    auto listenNext = std::make_shared<bool>(listenOnFirstOpen);
    registry.add(QStringLiteral("oa-dispatch"),
                 [&context, &dialogs, listenAddress, listenNext](QWidget* parent) -> QWidget* {
                     const bool listen = *listenNext;
                     *listenNext = false;
                     return new OaDispatchWindow(context, dialogs, parent, listenAddress, listen);
                 });
}
