/*
 * Checks the Sql helpers against the database that TestDatabase sets up: values are bound rather
 * than spliced into statements, rows are read by column name or index, and an empty result is kept
 * apart from a thrown SqlError. Further tests cover transactions keeping all or nothing and a
 * visitor's throw ending a read. They also check that no read stays open to block a checkpoint,
 * and that RelaxedSync writes wait in one batch that the event loop commits later. The last test
 * checks that SqlRowsModel::updateRows changes rows in place unless the columns change.
 */
#include "store/Sql.h"
#include "store/Database.h"
#include "store/RelaxedSync.h"
#include "store/SqlRowsModel.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

class SqlTest : public TestDatabase {};

TEST_F(SqlTest, ValuesAreBoundAndRowsComeBackByColumnName) {
    // The class name holds a quote followed by a second statement, so the count of 2 at the end
    // shows the value was bound; spliced in, it would have dropped the table.
    Sql::exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName, Teacher) VALUES (?, ?)"),
              {QStringLiteral("資一甲'); DROP TABLE RemotClassTable; --"), QStringLiteral("王")});
    Sql::exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName, Teacher) VALUES (?, ?)"),
              {QStringLiteral("資一乙"), QStringLiteral("王")});
    const SqlRows rows = Sql::rows(
        QStringLiteral(
            "SELECT ClassName, Teacher FROM RemotClassTable WHERE Teacher = ? ORDER BY rowid"),
        {QStringLiteral("王")});
    ASSERT_EQ(rows.size(), 2);
    // The column is looked up as "classname" while the table spells it ClassName, so the test
    // expects lookup by name to ignore case.
    EXPECT_EQ(rows.value(0, QStringLiteral("classname")).toString(),
              QStringLiteral("資一甲'); DROP TABLE RemotClassTable; --"));
    EXPECT_EQ(rows.value(1, 0).toString(), QStringLiteral("資一乙"));
    // An unknown column name gives an invalid QVariant rather than a throw.
    EXPECT_FALSE(rows.value(0, QStringLiteral("NoSuchColumn")).isValid());
    EXPECT_EQ(
        Sql::column(QStringLiteral("SELECT ClassName FROM RemotClassTable ORDER BY rowid")).size(),
        2);
    EXPECT_EQ(Sql::value(QStringLiteral("SELECT count(*) FROM RemotClassTable")).toInt(), 2);
}

TEST_F(SqlTest, NoRowIsNotAFailureAndAFailureIsNotNoRow) {
    // The table is still empty here: firstRow answers nullopt and value an invalid QVariant,
    // neither of them a throw.
    EXPECT_FALSE(
        Sql::firstRow(QStringLiteral("SELECT ClassName FROM RemotClassTable")).has_value());
    EXPECT_FALSE(Sql::value(QStringLiteral("SELECT ClassName FROM RemotClassTable")).isValid());

    const QString broken = QStringLiteral("SELECT ClassName FROM NoSuchTable");
    // A statement on a missing table throws SqlError carrying the statement, the driver's message
    // naming the table, and a text() that begins with the statement and a full-width colon.
    try {
        Sql::rows(broken);
        FAIL() << "a statement on a missing table must throw";
    } catch (const SqlError& error) {
        EXPECT_EQ(error.statement, broken);
        EXPECT_TRUE(error.message.contains(QStringLiteral("NoSuchTable")))
            << error.text().toStdString();
        EXPECT_TRUE(error.text().startsWith(broken + QStringLiteral("：")));
    }
    // A bound insert into a missing column throws as well.
    EXPECT_THROW(
        Sql::exec(QStringLiteral("INSERT INTO RemotClassTable (NoSuchColumn) VALUES (?)"), {1}),
        SqlError);
}

TEST_F(SqlTest, TransactionKeepsAllOrNothing) {
    Sql::transaction([] {
        Sql::exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName) VALUES ('一')"));
        Sql::exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName) VALUES ('二')"));
    });
    // The first insert succeeds and the second fails, so the transaction throws and '三' is undone;
    // only '一' and '二' stay.
    EXPECT_THROW(Sql::transaction([] {
                     Sql::exec(
                         QStringLiteral("INSERT INTO RemotClassTable (ClassName) VALUES ('三')"));
                     Sql::exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
                 }),
                 SqlError);
    EXPECT_EQ(Sql::column(QStringLiteral("SELECT ClassName FROM RemotClassTable ORDER BY rowid")),
              (QVariantList{QStringLiteral("一"), QStringLiteral("二")}));
}

TEST_F(SqlTest, ARowVisitorThatThrowsEndsTheRead) {
    for (int i = 0; i < 5; ++i)
        Sql::exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName) VALUES (?)"), {i});
    int seen = 0;
    EXPECT_THROW(
        Sql::forEachRow(QStringLiteral("SELECT ClassName FROM RemotClassTable"), {},
                        [&](const QVariantList&) {
                            // The visitor throws on the second row, so seen stays at 2: forEachRow
                            // passes the throw on and visits no further rows.
                            if (++seen == 2)
                                throw SqlError{QStringLiteral("visit"), QStringLiteral("x")};
                        }),
        SqlError);
    EXPECT_EQ(seen, 2);
    // The read has ended, so a writer can take the database.
    Sql::transaction([] { Sql::exec(QStringLiteral("DELETE FROM RemotClassTable")); });
    EXPECT_EQ(Sql::value(QStringLiteral("SELECT count(*) FROM RemotClassTable")).toInt(), 0);
}

// A query left open would hold a read snapshot, and the write-ahead log could never be copied back
// into the database file: it would grow for as long as the console runs.
TEST_F(SqlTest, NoReadStaysOpenSoCheckpointsComplete) {
    Sql::transaction([] {
        for (int i = 0; i < 600; ++i)
            Sql::exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName) VALUES (?)"), {i});
    });
    // Each read path runs once; firstRow reads one of 600 rows, so a query it left unfinished
    // would still hold its snapshot when the checkpoint below runs.
    EXPECT_EQ(Sql::rows(QStringLiteral("SELECT * FROM RemotClassTable")).size(), 600);
    EXPECT_TRUE(Sql::firstRow(QStringLiteral("SELECT * FROM RemotClassTable")).has_value());
    Sql::exec(QStringLiteral("UPDATE RemotClassTable SET Teacher = 'x'"));

    {
        // A second named connection on the same file runs the checkpoint, so the shared
        // connection's reads count as other readers.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("checkpointer"));
        other.setDatabaseName(Database::filePath(dataDir()));
        ASSERT_TRUE(other.open());
        QSqlQuery checkpoint(other);
        ASSERT_TRUE(checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        ASSERT_TRUE(checkpoint.next());
        // wal_checkpoint answers one row whose first column is 0 when the checkpoint completed and
        // 1 when another reader kept it from finishing.
        EXPECT_EQ(checkpoint.value(0).toInt(), 0) << "the checkpoint was blocked by an open read";
        // The query is finished and the connection closed inside the block, so no QSqlDatabase
        // handle still refers to "checkpointer" when removeDatabase runs.
        checkpoint.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("checkpointer"));
}

// Writes that need not wait for the disk share one transaction, committed a moment later by the
// event loop; a write that waits for the disk, or an explicit transaction, commits the batch
// first, so nothing is reordered or lost.
TEST_F(SqlTest, RelaxedWritesShareOneCommit) {
    const auto insert = [](const char* name) {
        Sql::exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName) VALUES (?)"),
                  {QString::fromUtf8(name)});
    };
    const auto relaxedInsert = [&](const char* name) {
        // The RelaxedSync object lives only for this one insert.
        const RelaxedSync relaxed;
        insert(name);
    };
    const auto committed = [this] {
        // Counts rows through a separate reader of the database file, so only committed writes are
        // seen.
        return countIn(Database::filePath(dataDir()),
                       QStringLiteral("SELECT ClassName FROM RemotClassTable"));
    };

    relaxedInsert("一");
    relaxedInsert("二");
    // Right after two relaxed writes nothing is on disk; the wait lets the event loop end the pass
    // and commit both.
    EXPECT_EQ(committed(), 0) << "committed before the pass ended";
    EXPECT_TRUE(QTest::qWaitFor([&] { return committed() == 2; }, 10000));

    relaxedInsert("三");
    // A plain write commits the pending batch before itself: '三' then '四', 4 on disk.
    insert("四");
    EXPECT_EQ(committed(), 4);

    relaxedInsert("五");
    // An explicit transaction also commits the pending batch first: '五' and '六' make 6.
    Sql::transaction([&] { insert("六"); });
    EXPECT_EQ(committed(), 6);

    relaxedInsert("七");
    // The rollback drops the batch holding '七', so 6 rows remain; '八' then goes into a new batch,
    // making 7 on disk once the pass ends.
    Sql::rollback();
    EXPECT_EQ(Sql::value(QStringLiteral("SELECT count(*) FROM RemotClassTable")).toInt(), 6);
    relaxedInsert("八");
    EXPECT_TRUE(QTest::qWaitFor([&] { return committed() == 7; }, 10000));
}

namespace {
// Kept in a global because a message handler is a plain function and cannot capture.
QStringList warnings;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        warnings << message;
}
} // namespace

// A pass's batch whose commit fails loses only its own writes, says so in a log line, and the
// next writes commit again.
TEST_F(SqlTest, AFailedBatchCommitIsToldAndTheNextBatchCommits) {
    // Foreign keys are switched on so the reference below is enforced.
    Sql::exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    Sql::exec(QStringLiteral("CREATE TABLE Parent (id INTEGER PRIMARY KEY)"));
    // Checked at the commit: the batch's commit is what fails.
    Sql::exec(QStringLiteral("CREATE TABLE Child (parent INTEGER REFERENCES Parent(id) "
                             "DEFERRABLE INITIALLY DEFERRED)"));
    warnings.clear();
    // Warnings are caught only while the relaxed insert commits; the previous handler comes back
    // after the wait.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    {
        const RelaxedSync relaxed;
        Sql::exec(QStringLiteral("INSERT INTO Child (parent) VALUES (7)"));
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return !warnings.isEmpty(); }, 10000));
    qInstallMessageHandler(previous);
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("not committed")))
        << warnings.first().toStdString();
    // The failed batch's row is gone from the shared connection too, so the batch was rolled back.
    EXPECT_EQ(Sql::value(QStringLiteral("SELECT count(*) FROM Child")).toInt(), 0);

    {
        const RelaxedSync relaxed;
        Sql::exec(QStringLiteral("INSERT INTO Parent (id) VALUES (7)"));
        // Parent 7 and its child sit in one batch, so the deferred check passes at the commit and
        // one Child row reaches the file.
        Sql::exec(QStringLiteral("INSERT INTO Child (parent) VALUES (7)"));
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return countIn(Database::filePath(dataDir()), QStringLiteral("SELECT * FROM Child")) ==
                   1;
        },
        10000));
}

// Rows read again with the same columns change in place (views keep their state); other
// columns, or no rows before or after, reset the model.
TEST(SqlRowsModelTest, RowsReadAgainChangeInPlaceUnlessTheColumnsChange) {
    const QStringList columns{QStringLiteral("IP_ADD"), QStringLiteral("score")};
    // Builds count rows of an address and a score, row i holding i * 10.
    const auto rowsOf = [](const QStringList& names, int count) {
        QList<QVariantList> rows;
        for (int i = 0; i < count; ++i)
            rows.append({QStringLiteral("127.0.0.%1").arg(i + 1), i * 10});
        return SqlRows(names, rows);
    };
    // Each case gives the rows before, the columns and rows after, and whether a reset is
    // expected.
    const struct {
        const char* name;
        int before;
        QStringList columns;
        int after;
        bool reset;
    } cases[] = {
        {"same rows", 3, columns, 3, false},
        {"a PC more", 3, columns, 5, false},
        {"a PC less", 3, columns, 1, false},
        {"other columns", 3, {QStringLiteral("IP_ADD"), QStringLiteral("Err")}, 3, true},
        {"none before", 0, columns, 3, true},
        {"none after", 3, columns, 0, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SqlRowsModel model;
        model.setRows(rowsOf(columns, test.before));
        // The spies are attached after setRows, so only the signals of updateRows are counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.updateRows(rowsOf(test.columns, test.after));
        EXPECT_EQ(model.rowCount(), test.after);
        EXPECT_EQ(resets.count(), test.reset ? 1 : 0);
        // An in-place update sends exactly one dataChanged and no reset, even when the row count
        // grows to 5 or shrinks to 1.
        EXPECT_EQ(changes.count(), test.reset ? 0 : 1);
        if (test.after > 0) {
            // The last row's score must be (after - 1) * 10: with 5 rows after, row 4 holds 40.
            EXPECT_EQ(model.data(model.index(test.after - 1, 1)).toInt(), (test.after - 1) * 10);
        }
    }
}
