#pragma once

#include "store/ErrorLog.h"

#include <QString>

// Who may connect to a listening socket: at most `perAddress` connections from one address and
// `total` in all. A connection over the cap is to be closed at once; its refusal is logged at
// most once per address a minute (`log` carries that limiter), never once per attempt.
class ConnectionCap {
public:
    ConnectionCap(int perAddress, int total, ErrorLog log, QString module);

    // Whether a new connection from `ip` may be served while `fromAddress` connections of that
    // address and `open` in all are; when not, the refusal is logged.
    bool admit(const QString& ip, int fromAddress, int open) const;
    // Writes how many refusals were left out of the log in minutes that are over.
    void flushSuppressed(bool all = false) const { m_log.flushSuppressed(all); }

private:
    int m_perAddress;
    int m_total;
    ErrorLog m_log;
    QString m_module;
};
