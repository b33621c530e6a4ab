#pragma once

#include <QAbstractSocket>
#include <QString>

// The teacher's message when the console cannot listen on one of its ports: which port, why,
// and how to fix it.
namespace ListenFailure {
// `settingKey`: the key of score-monitor.ini that sets the port ("ports/control").
QString text(quint16 port, const QString& settingKey, QAbstractSocket::SocketError error,
             const QString& errorString);
} // namespace ListenFailure
