/*
 * Hands out numbered slots for accepted connections, reusing the lowest freed index from an
 * ordered set, and keeps for each address the set of its open indices plus the set of open indices
 * whose watched socket has left the connected state. A connection is opened by admit, given its
 * element by place and its socket by watch, and ended by release, which undoes what admit and
 * watch recorded. connectedCount is the open count less the stuck set, so every path that closes a
 * slot must also clear its stuck mark.
 */
#include "server/ConnectionPool.h"

#include "server/ReturnSession.h"
#include "wire/ControlConnection.h"

#include <QAbstractSocket>

template <typename Element>
ConnectionPool<Element>::ConnectionPool(ConnectionCap cap) : m_cap(std::move(cap)) {}

// Each socket's stateChanged connection captures this pool, so it is cut before the pool goes.
template <typename Element> ConnectionPool<Element>::~ConnectionPool() {
    // A socket that outlives the pool must not report to it.
    for (Slot& slot : m_slots)
        unwatch(slot);
}

template <typename Element> std::optional<int> ConnectionPool<Element>::admit(const QString& ip) {
    const auto from = m_openFrom.constFind(ip);
    // The number of open connections already from this address; 0 for an address with none open.
    const int fromAddress = from == m_openFrom.cend() ? 0 : static_cast<int>(from->size());
    if (!m_cap.admit(ip, fromAddress, m_open))
        return std::nullopt;
    int index = static_cast<int>(m_slots.size());
    // With no free index the list grows, so the new index equals the old size: slots 0 to 3 give
    // index 4.
    if (m_free.empty()) {
        m_slots.append(Slot{});
    } else {
        // std::set is ordered, so begin() is the lowest freed index.
        index = *m_free.begin();
        m_free.erase(m_free.begin());
    }
    Slot& slot = m_slots[index];
    slot.ip = ip;
    slot.open = true;
    m_openFrom[ip].insert(index);
    ++m_open;
    return index;
}

template <typename Element> void ConnectionPool<Element>::place(int index, Element* element) {
    m_slots[index].element = element;
}

template <typename Element>
void ConnectionPool<Element>::watch(int index, QAbstractSocket* socket) {
    Slot& slot = m_slots[index];
    // Any earlier socket on this index stops reporting before the new one is watched.
    unwatch(slot);
    slot.socket = socket;
    // Using the socket as context ends this connection when the socket is destroyed.
    slot.watch = QObject::connect(socket, &QAbstractSocket::stateChanged, socket,
                                  [this, index](QAbstractSocket::SocketState state) {
                                      if (state != QAbstractSocket::ConnectedState)
                                          leftConnected(index);
                                  });
    // A socket already out of the connected state emits no further change for that, so it is
    // marked stuck here at once.
    if (socket->state() != QAbstractSocket::ConnectedState)
        leftConnected(index);
}

template <typename Element> bool ConnectionPool<Element>::release(int index) {
    if (!isOpen(index))
        return false;
    Slot& slot = m_slots[index];
    unwatch(slot);
    slot.open = false;
    // Dropping the stuck mark keeps connectedCount equal to open minus stuck.
    m_stuck.erase(index);
    const auto from = m_openFrom.find(slot.ip);
    // The lookup always succeeds for an open slot, since admit put the index under this address;
    // an emptied set is erased so the hash holds only addresses with open connections.
    from->erase(index);
    if (from->empty())
        m_openFrom.erase(from);
    --m_open;
    m_free.insert(index);
    return true;
}

template <typename Element> void ConnectionPool<Element>::clear() {
    for (Slot& slot : m_slots)
        unwatch(slot);
    // Slot 0 is restored alone, so highest() is 0 and the next admit returns 1; the element
    // pointers are dropped, not deleted.
    m_slots = {Slot{}};
    m_free.clear();
    m_openFrom.clear();
    m_stuck.clear();
    m_open = 0;
}

template <typename Element> Element* ConnectionPool<Element>::at(int index) const {
    // Index 0, the listener, and indices past the end give nullptr.
    if (index <= 0 || index >= m_slots.size())
        return nullptr;
    return m_slots[index].element;
}

template <typename Element> QAbstractSocket* ConnectionPool<Element>::socket(int index) const {
    return isOpen(index) ? m_slots[index].socket.data() : nullptr;
}

template <typename Element> bool ConnectionPool<Element>::isOpen(int index) const {
    return index > 0 && index < m_slots.size() && m_slots[index].open;
}

template <typename Element> QList<int> ConnectionPool<Element>::openFrom(const QString& ip) const {
    const auto from = m_openFrom.constFind(ip);
    if (from == m_openFrom.cend())
        return {};
    return QList<int>(from->begin(), from->end());
}

template <typename Element> QList<int> ConnectionPool<Element>::stuck() const {
    return QList<int>(m_stuck.begin(), m_stuck.end());
}

template <typename Element> void ConnectionPool<Element>::leftConnected(int index) {
    // A slot already released ignores a late state change.
    if (m_slots[index].open)
        m_stuck.insert(index);
}

template <typename Element> void ConnectionPool<Element>::unwatch(Slot& slot) {
    QObject::disconnect(slot.watch);
    slot.watch = {};
    slot.socket = nullptr;
}

// The servers' elements: the control and office-test sockets' connections, the file socket's
// return sessions.
template class ConnectionPool<ControlConnection>;
template class ConnectionPool<ReturnSession>;
