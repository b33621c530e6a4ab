/*
 * Applies the connection caps: the per-address cap is checked before the total, and any refusal is
 * written to the error log under the module name.
 */
#include "wire/ConnectionCap.h"

ConnectionCap::ConnectionCap(int perAddress, int total, ErrorLog log, QString module)
    : m_perAddress(perAddress), m_total(total), m_log(std::move(log)), m_module(std::move(module)) {
}

bool ConnectionCap::admit(const QString& ip, int fromAddress, int open) const {
    QString reason;
    // The counts exclude the new connection: with a cap of 4, a fifth connection from one address
    // arrives with fromAddress 4 and is refused.
    if (fromAddress >= m_perAddress)
        reason = QStringLiteral("來自 %1 的連線已有 %2 條，達到每個位址的上限，新連線已關閉")
                     .arg(ip)
                     .arg(fromAddress);
    else if (open >= m_total)
        reason =
            QStringLiteral("連線總數已達上限 %1 條，來自 %2 的新連線已關閉").arg(m_total).arg(ip);
    else
        return true;
    m_log.writeFromPeer(ip, m_module, reason, QStringLiteral("0"), QStringLiteral("無"));
    return false;
}
