#include "ServerFixture.h"
#include "store/TextCodec.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <vector>

namespace {
QByteArray cp950(const QString& text) {
    return TextCodec::cp950().encode(text);
}

const QString kReceived = QStringLiteral("[ServerReciviedScore] 已收到成績");

// One kind of score record: the collection that takes it, its fields (field 2, the ID, is set
// per PC) and where each field is stored.
struct Kind {
    const char* name;
    QString workMode;
    QString subMode;
    bool testMode;
    QStringList fields;
    const char* table;
    // Column and the field stored in it; a number column is compared as a number.
    QList<std::pair<const char*, int>> columns;
    QList<const char*> numberColumns;
};

QList<Kind> kinds() {
    return {
        {"typing test",
         QStringLiteral("OA_Keyin"),
         QString(),
         true,
         {QStringLiteral("OA_Keyin"), QStringLiteral("TestScore"), QString(),
          QStringLiteral("學生五"), QStringLiteral("0105"), QStringLiteral("CHN001"),
          QStringLiteral("CHN"), QStringLiteral("80"), QStringLiteral("1"), QStringLiteral("90"),
          QStringLiteral("2"), QStringLiteral("2026/12/12"), QStringLiteral("85"),
          QStringLiteral("1.5"), QStringLiteral("0"), QStringLiteral("錯"), QStringLiteral("錯"),
          QStringLiteral("PC-5"), QStringLiteral("12")},
         "Temp_TestScore_Collection",
         {{"ID", 2},
          {"StuName", 3},
          {"TestNum", 4},
          {"Tno", 5},
          {"Keyin", 6},
          {"Score1", 7},
          {"Err1", 8},
          {"Score2", 9},
          {"Err2", 10},
          {"TestDay", 11},
          {"Score", 12},
          {"Err", 13},
          {"SubtractScore", 14},
          {"ErWords1", 15},
          {"Erwords2", 16},
          {"LocalHostName", 17},
          {"TestNumB", 18}},
         {"Score"}},
        {"typing practice",
         QStringLiteral("OA_Keyin"),
         QString(),
         false,
         {QStringLiteral("OA_Keyin"), QStringLiteral("TrainScore"), QString(),
          QStringLiteral("學生六"),   QStringLiteral("短文一"),     QStringLiteral("CHN002"),
          QStringLiteral("CHN"),      QStringLiteral("300"),        QStringLiteral("x"),
          QStringLiteral("0"),        QStringLiteral("120"),        QStringLiteral("2026/12/12"),
          QStringLiteral("118"),      QStringLiteral("2"),          QStringLiteral("1.6"),
          QStringLiteral("23.6"),     QStringLiteral("錯字"),       QStringLiteral("PC-6"),
          QStringLiteral("資訊一甲"), QStringLiteral("6"),          QStringLiteral("資訊一甲")},
         "Temp_Homescore",
         {{"ID", 2},
          {"StuName", 3},
          {"Topic", 4},
          {"Tno", 5},
          {"Keyin", 6},
          {"UseTime", 7},
          {"SubtractScore", 9},
          {"TotalChr", 10},
          {"RightChr", 12},
          {"ErrChr", 13},
          {"ErrPercen", 14},
          {"Average", 15},
          {"TestDate", 11},
          {"ErWords", 16},
          {"LocalHostName", 17},
          {"ClassNameB", 18},
          {"ClassNum", 19},
          {"ClassName", 20}},
         {"Average", "ClassNum"}},
        {"office test",
         QStringLiteral("OA_CAI"),
         QStringLiteral("OA_Test"),
         true,
         {QStringLiteral("OA_CAI"), QStringLiteral("NetWorkScore"), QString(),
          QStringLiteral("學生七"), QStringLiteral("Excel"), QStringLiteral("T01"),
          QStringLiteral("E01"), QStringLiteral("70"), QStringLiteral("75"), QStringLiteral("100"),
          QStringLiteral("72"), QStringLiteral("2026/12/12"), QStringLiteral("PC-7"),
          QStringLiteral("資訊一甲")},
         "Temp_STD_TestScore_Collection",
         {{"ID", 2},
          {"StuName", 3},
          {"AP", 4},
          {"TopicNum", 5},
          {"FileNum", 6},
          {"FinalScore", 7},
          {"SourceScore", 8},
          {"TotalScore", 9},
          {"Score", 10},
          {"TestDay", 11},
          {"LocalHostName", 12},
          {"ClassNameB", 13}},
         {}},
        {"office practice",
         QStringLiteral("OA_CAI"),
         QStringLiteral("OA_Train"),
         false,
         {QStringLiteral("OA_CAI"), QStringLiteral("TrainScore"), QString(),
          QStringLiteral("學生八"), QStringLiteral("Word"), QStringLiteral("W01"),
          QStringLiteral("90"), QStringLiteral("95"), QStringLiteral("100"), QStringLiteral("排版"),
          QStringLiteral("PC-8"), QStringLiteral("2026/12/12"), QStringLiteral("資訊一甲")},
         "Temp_STD_SCORE_Collection",
         {{"ID", 2},
          {"StuName", 3},
          {"AP", 4},
          {"FileNum", 5},
          {"FinalScore", 6},
          {"SourceScore", 7},
          {"TotalScore", 8},
          {"Topic", 9},
          {"TestDay", 11},
          {"LocalHostName", 10},
          {"ClassNameB", 12}},
         {}},
    };
}
} // namespace

// Student PCs whose score record is cut by a pause at one byte position each. The pause is
// deliberate; what is asserted does not depend on the console keeping pace with it, and a
// generous grace keeps a busy machine from turning the pause into a failure.
class CutRecordTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        context.settings.graceMs = 30000;
    }

    // The stored row of student `id`, column by column, as the record's fields would store it;
    // empty when the row is not there (yet).
    QStringList storedRow(const Kind& kind, const QString& id) {
        QStringList names;
        for (const auto& column : kind.columns)
            names << QLatin1String(column.first);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                                .arg(names.join(QLatin1Char(',')), QLatin1String(kind.table));
        QStringList row;
        QSqlQuery query;
        query.prepare(sql);
        query.addBindValue(id);
        if (!query.exec() || !query.next())
            return row;
        for (int i = 0; i < names.size(); ++i)
            row << shown(kind, kind.columns[i].first, query.value(i).toString());
        return row;
    }

    static QStringList expectedRow(const Kind& kind, const QStringList& fields) {
        QStringList row;
        for (const auto& column : kind.columns)
            row << shown(kind, column.first, fields[column.second]);
        return row;
    }

    // A number column keeps the number, not its spelling.
    static QString shown(const Kind& kind, const char* column, const QString& value) {
        for (const char* number : kind.numberColumns) {
            if (qstrcmp(number, column) == 0)
                return QString::number(value.toDouble());
        }
        return value;
    }
};

// For every byte position of one record of each kind (the position inside its keyword, inside
// any field, the last one included, and between the two bytes of a double-byte character), the
// record cut there by a pause is stored exactly as sent, once, and acknowledged once.
TEST_F(CutRecordTest, ARecordCutAtAnyByteIsStoredWholeAndAnsweredOnce) {
    int host = 0;
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        context.mode.workMode = kind.workMode;
        context.mode.subMode = kind.subMode;
        context.mode.testMode = kind.testMode;
        startServer();
        struct Sent {
            TestClient* pc;
            QStringList fields;
            QByteArray bytes;
            qsizetype cutAt;
        };
        std::vector<Sent> sent;
        QStringList sample = kind.fields;
        sample[2] = QStringLiteral("A00000000");
        const qsizetype length =
            cp950(QStringLiteral("[ScoreSendFromClient] ") + sample.join(QLatin1Char('|'))).size();
        // One PC per position, each a student of its own (IDs of one length keep the positions
        // of the record the same for all).
        for (qsizetype cutAt = 1; cutAt < length; ++cutAt) {
            QStringList fields = kind.fields;
            fields[2] = QStringLiteral("A%1").arg(cutAt, 8, 10, QLatin1Char('0'));
            ++host;
            TestClient& pc =
                connectPc(QStringLiteral("127.1.%1.%2").arg(host / 200).arg(host % 200 + 2));
            const QByteArray bytes =
                cp950(QStringLiteral("[ScoreSendFromClient] ") + fields.join(QLatin1Char('|')));
            ASSERT_EQ(bytes.size(), length);
            sent.push_back({&pc, fields, bytes, cutAt});
        }
        for (const Sent& each : sent)
            each.pc->write(each.bytes.left(each.cutAt));
        QTest::qWait(150);
        for (const Sent& each : sent)
            each.pc->write(each.bytes.mid(each.cutAt));

        for (const Sent& each : sent) {
            SCOPED_TRACE(QStringLiteral("cut after byte %1").arg(each.cutAt).toStdString());
            const QStringList expected = expectedRow(kind, each.fields);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return storedRow(kind, each.fields[2]) == expected; }, 30000))
                << storedRow(kind, each.fields[2]).join(QLatin1Char('|')).toStdString();
            // Everything the PC's record brought is answered before the round trip's reply.
            QString before;
            ASSERT_TRUE(each.pc->roundTrip(&before));
            EXPECT_EQ(each.pc->received().count(kReceived), 1) << each.pc->received().toStdString();
            EXPECT_TRUE(each.pc->isConnected());
            EXPECT_EQ(
                count(
                    QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(QLatin1String(kind.table)),
                    {each.fields[2]}),
                1);
        }
        EXPECT_EQ(errorLog(), QString());
        clients.clear();
        server.reset();
    }
}
