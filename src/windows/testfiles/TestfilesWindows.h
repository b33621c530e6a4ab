#pragma once

class AppContext;
class ControlServer;
class ControlServerHub;
class Dialogs;
class QDialog;
class QWidget;
class WindowRegistry;

// The test-file receiving window `frm_RecivieFile` over the running control server.
// The caller shows it modally (exec) and deletes it.
QDialog* createReceiveFilesWindow(AppContext& context, Dialogs& dialogs, ControlServer& server,
                                  QWidget* parent);

// Adds "receive-files": the window over the shared control server while a window (the
// monitoring window or the collection window) runs it. While none does, the teacher is told so
// and nothing opens.
void registerTestfilesWindows(WindowRegistry& registry, AppContext& context, Dialogs& dialogs,
                              ControlServerHub& hub);
