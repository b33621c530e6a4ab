#pragma once

#include <QString>

// What the monitoring window's status bar says about the console's two ports, and what its empty
// student PC list says while no PC has connected.
namespace ListenStatus {
struct Port {
    quint16 port = 0;
    bool listening = false;
};

// "監聽中：690、700" when both listen; otherwise which port fails and what that stops.
QString text(const Port& control, const Port& files);
// "主控台正在連接埠 690 監聽，等待學生電腦連線；…": the console listens and PCs appear as they
// connect. When the control port does not listen, why no PC can come.
QString waiting(const Port& control);
} // namespace ListenStatus
