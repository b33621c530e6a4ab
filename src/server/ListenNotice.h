#pragma once

#include <QString>

// The line the console writes on its terminal when one of its ports starts listening, naming the
// setting and the port the system gave it: "score-monitor 監聽中：ports/control 連接埠 690".
// Scripts and tests that set a port to 0 (any free port) read the chosen port from it; a person
// at the terminal sees where the PCs must connect.
namespace ListenNotice {
QString line(const QString& settingKey, quint16 port);
// Writes line() to standard error.
void print(const QString& settingKey, quint16 port);
} // namespace ListenNotice
