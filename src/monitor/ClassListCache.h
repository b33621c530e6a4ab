#pragma once

#include <QString>

class PreparedStatements;

// The names of the offered classes, sent with every "[EnterSeccess] " reply. Read from
// `RemotClassTable` on first use and kept until invalidated (the class window changes them).
class ClassListCache {
public:
    explicit ClassListCache(PreparedStatements& statements);

    // Offered classes of `user` (all classes for the administrator), in table order, joined by
    // ",". Throws ProtocolFailure when the query fails.
    QString text(const QString& user);
    void invalidate() { m_text.clear(); }

private:
    PreparedStatements& m_statements;
    QString m_text;
};
