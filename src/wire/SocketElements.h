#pragma once

#include <QHostAddress>
#include <QString>

class QAbstractSocket;

// Socket states of a connection array element, numbered as the teacher's views show them.
enum class ElementState { Closed = 0, Listening = 2, Connected = 7, Closing = 8, Error = 9 };

// Helpers shared by the connection arrays of the console (control and file sockets): element 0
// is the listener, elements 1, 2, ... are accepted connections.
namespace SocketElements {
// The console's address for the status bar: the first non-loopback IPv4 address, else the
// loopback address.
QString localIpv4();

// A classroom of PCs needs more sockets than a desktop session's default limit of open files:
// lifts the limit as far as the hard limit allows.
void raiseOpenFileLimit();
} // namespace SocketElements
