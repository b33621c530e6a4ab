#pragma once

#include "store/SqlError.h"
#include "store/SqlRows.h"

#include <QObject>
#include <QThread>
#include <QVariantList>

#include <functional>
#include <optional>

// Reads on a thread and a connection of its own, so that reading a full hall's rows does not hold
// up the event loop that answers the PCs. A read sees what was committed before it was asked
// for (the pass's batch of the shared connection is committed first) and its rows come back on
// the thread that asked, reads in the order they were asked for.
class SqlReader : public QObject {
    Q_OBJECT
public:
    struct Query {
        QString statement;
        QVariantList values;

        bool operator==(const Query&) const = default;
    };
    struct Result {
        // One per query, in their order; empty when the read failed.
        QList<SqlRows> rows;
        std::optional<SqlError> error;
    };

    explicit SqlReader(QObject* parent = nullptr);
    // Waits for the read in progress; the answers not yet handed back are dropped.
    ~SqlReader() override;
    SqlReader(const SqlReader&) = delete;
    SqlReader& operator=(const SqlReader&) = delete;

    // Reads `queries` in one snapshot of the shared connection's database and hands their rows to
    // `done` on this object's thread, never before this returns.
    void read(const QList<Query>& queries, std::function<void(const Result&)> done);

private:
    static Result readFile(const QString& path, const QString& connection,
                           const QList<Query>& queries);

    QThread m_thread;
    // Lives in m_thread: what the reads are queued on.
    QObject* m_worker = nullptr;
    QString m_connection;
};
