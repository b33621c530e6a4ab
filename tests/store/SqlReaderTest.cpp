#include "store/SqlReader.h"
#include "store/Database.h"
#include "store/RelaxedSync.h"
#include "store/Sql.h"
#include "TestDatabase.h"

#include <QTest>

#include <memory>

namespace {
const QString kNames = QStringLiteral("SELECT ClassName FROM RemotClassTable ORDER BY rowid");

void insertClass(const QString& name) {
    Sql::exec(QStringLiteral("INSERT INTO RemotClassTable (ClassName) VALUES (?)"), {name});
}

QStringList namesOf(const SqlRows& rows) {
    QStringList names;
    for (const QVariantList& row : rows)
        names << row.value(0).toString();
    return names;
}
} // namespace

class SqlReaderTest : public TestDatabase {
protected:
    // Waits for the answer to one read.
    SqlReader::Result readNow(SqlReader& reader, const QList<SqlReader::Query>& queries) {
        auto answer = std::make_shared<std::optional<SqlReader::Result>>();
        reader.read(queries, [answer](const SqlReader::Result& result) { *answer = result; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 10000));
        return answer->value_or(SqlReader::Result{});
    }
};

// The read runs elsewhere, yet sees every write made before it was asked for, the relaxed
// writes of the pass not committed yet included; values are bound as in Sql.
TEST_F(SqlReaderTest, SeesWhatWasWrittenBeforeItWasAskedFor) {
    SqlReader reader;
    insertClass(QStringLiteral("資一甲"));
    {
        const RelaxedSync relaxed;
        insertClass(QStringLiteral("資一乙'); DROP TABLE RemotClassTable; --"));
    }
    const SqlReader::Result result = readNow(
        reader, {{kNames, {}},
                 {QStringLiteral("SELECT count(*) FROM RemotClassTable WHERE ClassName = ?"),
                  {QStringLiteral("資一甲")}}});
    ASSERT_FALSE(result.error) << result.error->text().toStdString();
    ASSERT_EQ(result.rows.size(), 2);
    EXPECT_EQ(namesOf(result.rows[0]),
              QStringList({QStringLiteral("資一甲"),
                           QStringLiteral("資一乙'); DROP TABLE RemotClassTable; --")}));
    EXPECT_EQ(result.rows[1].value(0, 0).toInt(), 1);
    // The shared connection goes on writing as before.
    insertClass(QStringLiteral("資二甲"));
    EXPECT_EQ(Sql::value(QStringLiteral("SELECT count(*) FROM RemotClassTable")).toInt(), 3);
}

// A statement the database refuses fails the whole read with the statement named, and the
// reader goes on serving; it never writes.
TEST_F(SqlReaderTest, AFailedReadNamesItsStatementAndTheNextReadWorks) {
    SqlReader reader;
    insertClass(QStringLiteral("資一甲"));
    const QString broken = QStringLiteral("SELECT * FROM NoSuchTable");
    SqlReader::Result result = readNow(reader, {{kNames, {}}, {broken, {}}});
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->statement, broken);
    EXPECT_TRUE(result.rows.isEmpty());

    result = readNow(reader, {{QStringLiteral("DELETE FROM RemotClassTable"), {}}});
    EXPECT_TRUE(result.error) << "a reader that can write";
    result = readNow(reader, {{kNames, {}}});
    ASSERT_FALSE(result.error) << result.error->text().toStdString();
    EXPECT_EQ(namesOf(result.rows.value(0)), QStringList{QStringLiteral("資一甲")});
}

// Answers come in the order the reads were asked for, each with at least what was there when it
// was asked for; a reader destroyed with reads outstanding drops their answers.
TEST_F(SqlReaderTest, AnswersComeInOrderAndNoneAfterTheReaderIsGone) {
    auto reader = std::make_unique<SqlReader>();
    QList<QStringList> answers;
    for (int i = 0; i < 5; ++i) {
        insertClass(QString::number(i));
        reader->read({{kNames, {}}}, [&answers](const SqlReader::Result& result) {
            answers << namesOf(result.rows.value(0));
        });
    }
    EXPECT_TRUE(answers.isEmpty()) << "an answer before read() returned";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 5; }, 10000));
    for (int i = 0; i < 5; ++i) {
        EXPECT_GE(answers[i].size(), i + 1);
        EXPECT_GE(answers[i].size(), answers[std::max(0, i - 1)].size());
    }

    bool answered = false;
    for (int i = 0; i < 20; ++i)
        reader->read({{kNames, {}}}, [&answered](const SqlReader::Result&) { answered = true; });
    reader.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

// Without a database the read fails, still on a later pass.
TEST(SqlReaderClosedTest, NoDatabaseIsAFailedRead) {
    SqlReader reader;
    std::optional<SqlReader::Result> answer;
    reader.read({{kNames, {}}}, [&answer](const SqlReader::Result& result) { answer = result; });
    EXPECT_FALSE(answer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(answer->error);
}
