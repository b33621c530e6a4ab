/*
 * Starts one fake receiver per loopback address in a range and binds them all to one shared port,
 * then hands them out by last octet. open() takes an ephemeral port from the first address and
 * tries it on every address not listed as refusing. If any of them fails to listen, it drops that
 * attempt's receivers and tries a fresh port, up to 20 times.
 */
#include "FakeClassroom.h"

#include <QTcpServer>

bool FakeClassroom::open(int first, int count, const QMap<int, FakeReceiver::Behaviour>& behaviours,
                         const QSet<int>& refusing) {
    m_addresses.clear();
    for (int octet = first; octet < first + count; ++octet)
        m_addresses << address(octet);
    // Find a port that is free on every address: take an ephemeral one and try it everywhere.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress(address(first)), 0))
            return false;
        const quint16 port = probe.serverPort();
        probe.close();
        // Destroying the previous attempt's receivers also destroys their servers, so a port that
        // half worked is released before the next try.
        m_pcs.clear();
        bool allListening = true;
        for (int octet = first; octet < first + count && allListening; ++octet) {
            if (refusing.contains(octet))
                continue;
            auto pc = std::make_unique<FakeReceiver>(
                behaviours.value(octet, FakeReceiver::Behaviour::Normal));
            allListening = pc->listen(QHostAddress(address(octet)), port);
            // A receiver is stored even when its listen failed, so the clear at the top of the
            // next try, or after the loop, removes it.
            m_pcs[octet] = std::move(pc);
        }
        if (allListening) {
            m_port = port;
            return true;
        }
    }
    m_pcs.clear();
    return false;
}

FakeReceiver* FakeClassroom::pc(int lastOctet) const {
    const auto found = m_pcs.find(lastOctet);
    return found == m_pcs.end() ? nullptr : found->second.get();
}
