#pragma once

class AppContext;
class ControlServer;
class Dialogs;
class QDialog;
class QWidget;
class WindowRegistry;

// The test-file receiving window `frm_RecivieFile` over the monitoring window's running server.
// The caller shows it modally (exec) and deletes it.
QDialog* createReceiveFilesWindow(AppContext& context, Dialogs& dialogs, ControlServer& server,
                                  QWidget* parent);

// Adds "receive-files": the window over the server of the open monitoring window, found among
// the frame's windows. Without an open monitoring window the teacher is told so and nothing
// opens.
void registerTestfilesWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs);
