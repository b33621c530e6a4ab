#pragma once

#include "store/SqlError.h"
#include "store/SqlRows.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

// The one way the program runs SQL, on the shared connection. A statement is prepared on its
// first use and kept prepared for the next; every value is bound by position (`?`), never
// written into the statement text. A query reads all its rows before it returns, so no read
// stays open between events and the write-ahead log can always be checkpointed. A statement the
// database refuses throws SqlError, which carries the statement and the database's message.
//
//     const SqlRows rows = Sql::rows(
//         QStringLiteral("SELECT ClassName FROM ClassTable WHERE Teacher = ? ORDER BY ClassName"),
//         {teacher});
//     Sql::transaction([&] { Sql::exec(QStringLiteral("DELETE FROM Temp_Homescore")); });
class Sql {
public:
    static SqlRows rows(const QString& statement, const QVariantList& values = {});
    // The first row, nullopt when there is none.
    static std::optional<QVariantList> firstRow(const QString& statement,
                                                const QVariantList& values = {});
    // The first column of the first row; an invalid QVariant when there is no row.
    static QVariant value(const QString& statement, const QVariantList& values = {});
    // The first column of every row.
    static QVariantList column(const QString& statement, const QVariantList& values = {});
    // Hands every row to `visit` in turn without keeping them all, for long reads such as exports.
    // The read has ended when this returns (or throws).
    static void forEachRow(const QString& statement, const QVariantList& values,
                           const std::function<void(const QVariantList& row)>& visit);
    // Runs a statement that changes rows; returns how many it changed.
    static int exec(const QString& statement, const QVariantList& values = {});
    // Runs an INSERT and returns the new row's rowid.
    static qint64 insert(const QString& statement, const QVariantList& values = {});

    // Runs `work` in one transaction: all of it is kept, or, when it throws, none of it.
    template <typename Work> static void transaction(Work&& work) {
        begin();
        try {
            work();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }
    // An explicit transaction first commits the pass's batch (below), if one is open.
    static void begin();
    // A commit that fails is rolled back before SqlError is thrown.
    static void commit();
    // Rolls back the explicit transaction, or the pass's batch.
    static void rollback() noexcept;

    // Writes that need not wait for the disk (see RelaxedSync) share one transaction on the shared
    // connection, committed without a disk sync 10 ms after it began (or sooner, by a write that
    // must wait for the disk, a reader, a score's commit): a burst of a classroom's state reports
    // costs one commit every 10 ms instead of one each.
    // Returns false where there is no batch (no event loop, an explicit transaction, another
    // connection): the write then commits on its own.
    static bool joinPassBatch();
    // Commits the pass's batch now, if one is open; a failed commit is rolled back and throws.
    // A write that must wait for the disk (outside RelaxedSync) does this first by itself.
    static void endPassBatch();
    // Whether a RelaxedSync scope lives: its writes stay in the batch.
    static void enterRelaxed();
    static void leaveRelaxed();

    // Drops the kept statements; called before the shared connection closes.
    static void forgetPrepared();

    // While one lives, every Sql call of this thread runs on the open connection of that name
    // instead of the shared one: a backup copies and checks on a connection of its own, whatever
    // the shared connection is in the middle of, and SqlReader reads on its own thread. The
    // statements prepared there go when it ends.
    class OtherConnection {
    public:
        explicit OtherConnection(const QString& name);
        ~OtherConnection();
        OtherConnection(const OtherConnection&) = delete;
        OtherConnection& operator=(const OtherConnection&) = delete;

    private:
        QString m_previous;
    };
};
