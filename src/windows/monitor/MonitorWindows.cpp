/*
 * Registers three factories, "monitor", "score-collection" and "oa-collection", each building a
 * window that shares the hub's control server. All three get the same opener, which opens another
 * registered window through the registry's open callback. The two collection names build the same
 * window, and "oa-collection" also starts receiving as soon as it is built.
 */
#include "windows/monitor/MonitorWindows.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "logic/shell/WindowRegistry.h"
#include "server/ControlServerHub.h"
#include "windows/monitor/MonitorWindow.h"
#include "windows/monitor/ScoreCollectionWindow.h"

namespace {
const QString kMonitorTitle = QStringLiteral("網路監控");
} // namespace

void registerMonitorWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs,
                            ControlServerHub& hub) {
    // Returns false both for an unknown name and when the registry has no open callback, so the
    // caller can show its own notice; the registry is captured by reference and must outlive every
    // window holding the opener.
    const auto openWindow = [&registry](const QString& name) {
        if (!registry.contains(name) || !registry.open)
            return false;
        registry.open(name);
        return true;
    };
    registry.add(QStringLiteral("monitor"),
                 [&context, &dialogs, &hub, openWindow](QWidget* parent) -> QWidget* {
                     // Asked before the window exists: on No nothing opens and the running
                     // collection keeps its mode.
                     if (!hub.confirmHandOver(kMonitorTitle))
                         return nullptr;
                     return new MonitorWindow(context, dialogs, hub, parent, openWindow);
                 });
    // Returns one factory per flag; receiveAtOnce is captured by value, so each registered factory
    // keeps its own setting.
    const auto collection = [&context, &dialogs, &hub, openWindow](bool receiveAtOnce) {
        return [&context, &dialogs, &hub, openWindow, receiveAtOnce](QWidget* parent) {
            auto* window = new ScoreCollectionWindow(context, dialogs, hub, parent, openWindow);
            // The window opens either way; startReceiving may still do nothing if the teacher
            // answers No to the hand-over question.
            if (receiveAtOnce)
                window->startReceiving();
            return static_cast<QWidget*>(window);
        };
    };
    registry.add(QStringLiteral("score-collection"), collection(false));
    registry.add(QStringLiteral("oa-collection"), collection(true));
}
