#pragma once

#include "wire/ConnectionCap.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <set>

class QAbstractSocket;

// The connections of one listening socket, numbered as the teacher's views show them: index 0
// stands for the listener, accepted connections take 1, 2, ...; a connection that ends frees its
// index, and the next one admitted takes the lowest free index, else one past the highest.
// `Element` is the server's object on an index; it may outlive its connection and serve the next
// one on the same index.
//
// Kept as connections come and go, so that a burst of a thousand PCs is admitted, counted and
// found by address in constant time each (a set's logarithm at worst): the open connections by
// address and in all, the free indices, and the open connections whose socket has left the
// connected state without the server having ended them (a socket closing for ever toward a PC
// that does not read, an end not yet handled). Admission applies the caps per address and in
// all. Lives on the owning server's thread.
template <typename Element> class ConnectionPool {
public:
    explicit ConnectionPool(ConnectionCap cap);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // The index a new connection from `ip` is served on, open from now; nullopt when a cap
    // refuses it (the refusal is logged).
    std::optional<int> admit(const QString& ip);
    // The element serving `index` from now on.
    void place(int index, Element* element);
    // The connection on `index` counts as connected until `socket` leaves the connected state;
    // one never watched counts as connected while it is open.
    void watch(int index, QAbstractSocket* socket);
    // The connection on `index` is over and its index free; false when it was not open.
    bool release(int index);
    // Forgets every index, so that the next connection takes 1 again. The elements stay the
    // caller's to close and delete.
    void clear();

    // The element last placed on `index`, open or not; nullptr when there is none.
    Element* at(int index) const;
    // The socket watched on `index` while it is open; nullptr otherwise.
    QAbstractSocket* socket(int index) const;
    // The highest index handed out: the elements are 1..highest.
    int highest() const { return static_cast<int>(m_slots.size()) - 1; }
    bool isOpen(int index) const;
    int openCount() const { return m_open; }
    int connectedCount() const { return m_open - static_cast<int>(m_stuck.size()); }
    // The open indices of connections from `ip`, lowest first.
    QList<int> openFrom(const QString& ip) const;
    // The open indices whose socket left the connected state, lowest first.
    QList<int> stuck() const;

    // Writes how many cap refusals were left out of the log in minutes that are over.
    void flushSuppressed(bool all = false) const { m_cap.flushSuppressed(all); }

private:
    struct Slot {
        QPointer<Element> element;
        QString ip;
        bool open = false;
        QPointer<QAbstractSocket> socket;
        QMetaObject::Connection watch;
    };

    void leftConnected(int index);
    void unwatch(Slot& slot);

    ConnectionCap m_cap;
    QList<Slot> m_slots{Slot{}}; // slot 0 stands for the listener
    std::set<int> m_free;
    QHash<QString, std::set<int>> m_openFrom;
    std::set<int> m_stuck;
    int m_open = 0;
};
