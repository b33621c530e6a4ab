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
// "等待學生電腦連線（連接埠 690）…", or, when the control port does not listen, why no PC can come.
QString waiting(const Port& control);
} // namespace ListenStatus
