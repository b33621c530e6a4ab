#pragma once

#include <QHostAddress>

class AppContext;
class Dialogs;
class WindowRegistry;

// Adds the office-test dispatch console ("oa-dispatch") to the registry the main frame opens it
// from. It listens on `listenAddress` once "網路監控啟動" is pressed; with `listenOnFirstOpen`
// the first console opened starts listening at once (`--open oa-dispatch`, the demo).
void registerOaDispatchWindows(WindowRegistry& registry, const AppContext& context,
                               Dialogs& dialogs,
                               const QHostAddress& listenAddress = QHostAddress::Any,
                               bool listenOnFirstOpen = false);
