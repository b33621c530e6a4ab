#pragma once

#include <QString>

// The names of the offered classes, sent with every "[EnterSeccess] " reply. Read from
// `RemotClassTable` on first use and kept until invalidated (the class window changes them).
class ClassListCache {
public:
    // Offered classes of `user` (all classes for the administrator), in table order, joined by
    // ",". Throws SqlError when the query fails.
    QString text(const QString& user);
    void invalidate() { m_text.clear(); }

private:
    QString m_text;
};
