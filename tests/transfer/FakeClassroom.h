#pragma once

#include "FakeReceiver.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <map>
#include <memory>

// Student PCs 127.0.0.<first> ... 127.0.0.<first + count - 1>, all listening on one common
// port as real classroom PCs do. A PC listed in `refusing` has no listener, so connecting to it
// is refused.
class FakeClassroom {
public:
    bool open(int first, int count, const QMap<int, FakeReceiver::Behaviour>& behaviours = {},
              const QSet<int>& refusing = {});

    quint16 port() const { return m_port; }
    QStringList addresses() const { return m_addresses; }
    static QString address(int lastOctet) { return QStringLiteral("127.0.0.%1").arg(lastOctet); }
    FakeReceiver* pc(int lastOctet) const;

private:
    quint16 m_port = 0;
    QStringList m_addresses;
    std::map<int, std::unique_ptr<FakeReceiver>> m_pcs;
};
