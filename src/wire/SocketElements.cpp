/*
 * Picks the console's address by walking every interface address for the first non-loopback IPv4
 * one, and lifts the soft open-file limit up to the hard limit.
 */
#include "wire/SocketElements.h"

#include <QAbstractSocket>
#include <QNetworkInterface>

#include <sys/resource.h>

namespace SocketElements {

QString localIpv4() {
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QHostAddress(QHostAddress::LocalHost).toString();
}

void raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        // A failed setrlimit is ignored, and the old limit stays.
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace SocketElements
