/*
 * Supplies the receiving dialog's factory and registers it under "receive-files". The registered
 * factory returns null while the control server hub is not running, after telling the teacher why,
 * so the frame opens nothing.
 */
#include "windows/testfiles/TestfilesWindows.h"

#include "core/Dialogs.h"
#include "logic/shell/WindowRegistry.h"
#include "server/ControlServer.h"
#include "server/ControlServerHub.h"
#include "windows/testfiles/ReceiveFilesWindow.h"

QDialog* createReceiveFilesWindow(AppContext& context, Dialogs& dialogs, ControlServer& server,
                                  QWidget* parent) {
    return new ReceiveFilesWindow(context, dialogs, server, parent);
}

void registerTestfilesWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs,
                              ControlServerHub& hub) {
    // The factory captures these by reference, so context, dialogs and hub must outlive every use
    // of the registry entry.
    registry.add(
        QStringLiteral("receive-files"), [&context, &dialogs, &hub](QWidget* parent) -> QWidget* {
            if (!hub.isRunning()) {
                dialogs.information(QStringLiteral("請先開啟監控視窗，學生電腦連線後才能接收檔案"));
                return nullptr;
            }
            return createReceiveFilesWindow(context, dialogs, hub.server(), parent);
        });
}
