/*
 * Checks CatalogueCsv::parse and CatalogueCsv::write on bytes in memory, without files. One table
 * of inputs, in several encodings and layouts, must all parse to the same two questions; another
 * of faulty inputs must each fail with a line number and a piece of the reason and give back no
 * questions. Further tests check quoting and the swap of separators inside fields, and that what
 * write produces parses back to the list it was given.
 */
#include "OaFixture.h"

#include "logic/oa/CatalogueCsv.h"
#include "store/TextCodec.h"

#include <gtest/gtest.h>

namespace {
using Question = QuestionCatalogue::Question;

// Keeps the literal's bytes exactly as written in the source, up to its first NUL, with no
// conversion.
QByteArray utf8(const char* text) {
    return QByteArray(text);
}
} // namespace

TEST(CatalogueCsv, ReadsEveryAcceptedFormIntoTheSameQuestions) {
    // The expected questions, in the order their rows appear in every input below.
    const QList<Question> expected = {
        {QStringLiteral("Access01"), QStringLiteral("A01"), QStringLiteral("社團成員資料表")},
        {QStringLiteral("Word01"), QStringLiteral("W01"), QStringLiteral("運動會邀請函")},
    };
    const QByteArray plain = utf8("題號,FileNum,題目標題\n"
                                  "Access01,A01,社團成員資料表\n"
                                  "Word01,W01,運動會邀請函\n");
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 without a mark", plain},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + plain},
        {"code page 950", TextCodec::cp950().encode(QString::fromUtf8(plain))},
        {"CRLF, no final line break",
         utf8("題號,FileNum,題目標題\r\nAccess01,A01,社團成員資料表\r\nWord01,W01,運動會邀請函")},
        {"columns in another order, header in another case, blanks around fields",
         utf8("題目標題, filenum ,題號\n社團成員資料表,A01 , Access01\n運動會邀請函,W01,Word01\n")},
        {"every field quoted",
         utf8("\"題號\",\"FileNum\",\"題目標題\"\n\"Access01\",\"A01\",\"社團成員資料表\"\n"
              "\"Word01\",\"W01\",\"運動會邀請函\"\n")},
        {"blank lines and empty rows a spreadsheet leaves",
         utf8("\n題號,FileNum,題目標題\nAccess01,A01,社團成員資料表\n\n,,\n"
              "Word01,W01,運動會邀請函\n,,\n\n")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        const CatalogueCsv::Parsed parsed = CatalogueCsv::parse(test.bytes);
        ASSERT_FALSE(parsed.failure) << parsed.failure->reason.toStdString();
        EXPECT_EQ(parsed.questions, expected);
        // None of these inputs holds a comma or "|" inside a field, so nothing is replaced.
        EXPECT_EQ(parsed.separatorsReplaced, 0);
    }
}

TEST(CatalogueCsv, QuotedFieldsKeepCommasAndQuotes) {
    // Row 1 has a quoted number holding a comma and a title whose doubled quotes ("") each read as
    // one quote.
    const CatalogueCsv::Parsed parsed =
        CatalogueCsv::parse(utf8("題號,FileNum,題目標題\n"
                                 "\"Excel,01\",E01,\"「月考」成績 \"\"排名\"\"\"\n"
                                 "Excel02,E02,\"收支, 統計\"\n"
                                 "Word03,\"W|3\",Bob's 報表\n"));
    ASSERT_FALSE(parsed.failure) << parsed.failure->reason.toStdString();
    ASSERT_EQ(parsed.questions.size(), 3);
    EXPECT_EQ(parsed.questions.at(0), (Question{QStringLiteral("Excel,01"), QStringLiteral("E01"),
                                                QStringLiteral("「月考」成績 \"排名\"")}));
    // A paper lists its questions separated by "," and is sent with its fields separated by "|":
    // inside a FileNum or a title they take their full-width forms.
    EXPECT_EQ(parsed.questions.at(1).title, QStringLiteral("收支， 統計"));
    EXPECT_EQ(parsed.questions.at(2).fileNum, QStringLiteral("W｜3"));
    EXPECT_EQ(parsed.questions.at(2).title, QStringLiteral("Bob's 報表"));
    // Two swaps: the comma in the second row's title and the "|" in the third row's FileNum; the
    // comma inside the number "Excel,01" is kept as it is and not counted.
    EXPECT_EQ(parsed.separatorsReplaced, 2);
}

TEST(CatalogueCsv, AFaultyFileIsRefusedWholeWithTheLineOfTheFault) {
    const QByteArray header = utf8("題號,FileNum,題目標題\n");
    const struct {
        const char* label;
        QByteArray bytes;
        int line;
        QString reason;
    } cases[] = {
        {"quote never closed", header + "Access01,A01,ok\nAccess02,A02,\"open\nAccess03,A03,x\n", 3,
         QStringLiteral("引號沒有結束")},
        {"text after a closing quote", header + "Access01,A01,\"a\"b\n", 2,
         QStringLiteral("後面必須是逗號或行尾")},
        {"quote inside an unquoted field", header + "Access01,A01,a\"b\"\n", 2,
         QStringLiteral("整欄以引號括住")},
        {"too few fields", header + "Access01,A01,ok\nAccess02,A02\n", 3,
         QStringLiteral("應有 3 個欄位，這一列有 2 個")},
        {"too many fields", header + "Access01,A01,a,b\n", 2,
         QStringLiteral("應有 3 個欄位，這一列有 4 個")},
        {"empty number", header + ",A01,ok\n", 2, QStringLiteral("題號是空的")},
        {"number of no kind", header + "Outlook01,O01,ok\n", 2,
         QStringLiteral("必須以 Access、Excel、PowerPoint 或 Word 開頭")},
        {"empty FileNum", header + "Word01, ,ok\n", 2, QStringLiteral("FileNum 是空的")},
        {"line break inside a quoted title", header + "Word01,W01,\"two\nlines\"\n", 2,
         QStringLiteral("換行或控制字元")},
        {"number twice, in another case", header + "Word01,W01,a\nExcel01,E01,b\nWORD01,W09,c\n", 4,
         QStringLiteral("與第 2 行重複")},
        {"header without a title column", utf8("題號,FileNum\nWord01,W01\n"), 1,
         QStringLiteral("「題號」、「FileNum」與「題目標題」")},
        {"no header at all", utf8("Word01,W01,a\n"), 1, QStringLiteral("第一列必須是欄位名稱")},
        {"empty file", QByteArray(), 0, QStringLiteral("檔案是空的")},
        {"header only", header + "\n", 0, QStringLiteral("沒有任何題目")},
        {"UTF-16", QByteArray("\xFF\xFE") + QByteArray("\xCC\x98", 2), 0, QStringLiteral("UTF-16")},
        {"marked UTF-8 that is not", QByteArray("\xEF\xBB\xBF") + header + "Word01,W01,\xC3(\n", 2,
         QStringLiteral("不是有效的 UTF-8")},
        {"neither UTF-8 nor CP950",
         TextCodec::cp950().encode(QString::fromUtf8(header + "Word01,W01,甲\n")) +
             "Word02,W02,\x81\x30\n",
         3, QStringLiteral("既不是 UTF-8 也不是 Big5")},
        {"UTF-8 with bytes of neither on a later line",
         header + utf8("Word01,W01,甲\n") + "Word02,W02,\x81\x30\n", 3,
         QStringLiteral("既不是 UTF-8 也不是 Big5")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        const CatalogueCsv::Parsed parsed = CatalogueCsv::parse(test.bytes);
        ASSERT_TRUE(parsed.failure);
        EXPECT_EQ(parsed.failure->line, test.line);
        EXPECT_TRUE(parsed.failure->reason.contains(test.reason))
            << parsed.failure->reason.toStdString();
        // Refused whole: no questions come back even when the rows before the fault were valid.
        EXPECT_TRUE(parsed.questions.isEmpty());
    }
}

TEST(CatalogueCsv, WrittenFileReadsBackAsTheSameQuestions) {
    const QList<Question> questions = {
        {QStringLiteral("Access01"), QStringLiteral("A01"), QStringLiteral("社團成員資料表")},
        {QStringLiteral("Excel,02"), QStringLiteral("E02"), QStringLiteral("「成績」\"排名\"")},
        {QStringLiteral("Word03"), QStringLiteral("W03"), QString()},
    };
    const QByteArray bytes = CatalogueCsv::write(questions);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\xE9\xA1\x8C\xE8\x99\x9F,FileNum,")); // mark, 題號
    // A field holding a comma or a quote is written quoted with its quotes doubled, and each line
    // ends in CRLF.
    EXPECT_TRUE(bytes.contains("\"Excel,02\",E02,\"「成績」\"\"排名\"\"\"\r\n"));
    const CatalogueCsv::Parsed parsed = CatalogueCsv::parse(bytes);
    ASSERT_FALSE(parsed.failure) << parsed.failure->reason.toStdString();
    // The round trip keeps the comma in "Excel,02", the doubled quotes and the third question's
    // empty title.
    EXPECT_EQ(parsed.questions, questions);
}
