/*
 * Checks how CatalogueFiles imports and exports the question catalogue as CSV against the
 * fixture's database. Each test seeds rows with the fixture's addQuestion and runs importFile or
 * exportFile on a path in the data folder. It then compares the outcome's status and message, and
 * the whole list that QuestionCatalogue::all returns. The import tests cover matching rows by
 * question number, and show that a rejected file or a database error leaves the catalogue as it
 * was. The last test exports, empties the table and imports the same file to check the round trip.
 */
#include "OaFixture.h"

#include "logic/oa/CatalogueCsv.h"
#include "logic/oa/CatalogueFiles.h"
#include "logic/oa/QuestionCatalogue.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
using Status = CatalogueFiles::Outcome::Status;
using Question = QuestionCatalogue::Question;

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to
// written bytes instead of stopping the test at the open.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class CatalogueFilesTest : public OaFixture {
protected:
    // Tests compare this list whole, so row order counts as much as the contents.
    QList<Question> catalogue() { return QuestionCatalogue::all(); }
};

TEST_F(CatalogueFilesTest, ImportAddsNewNumbersAndUpdatesKnownOnes) {
    addQuestion(QStringLiteral("Access01"), QStringLiteral("A01"), QStringLiteral("舊標題"));
    addQuestion(QStringLiteral("Word01"), QStringLiteral("W01"), QStringLiteral("不變"));
    // The quotes around the third title keep its comma inside the title field instead of making a
    // fourth field.
    const QString path = writeFile(QStringLiteral("catalogue.csv"), "題號,FileNum,題目標題\n"
                                                                    "ACCESS01,A01,新標題\n"
                                                                    "Word01,W01,不變\n"
                                                                    "Excel01,E01,\"收支, 統計\"\n");
    const CatalogueFiles::Outcome outcome = CatalogueFiles::importFile(path);
    EXPECT_EQ(outcome.status, Status::Done) << outcome.message.toStdString();
    // The counts trace from the rows: ACCESS01 matches Access01 despite the case and brings a new
    // title (updated), Word01 matches with the same title (unchanged), and Excel01 is new (added).
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("新增 1 題，更新 1 題，1 題沒有變動")))
        << outcome.message.toStdString();
    // The message also mentions full-width characters: the expected list below shows the
    // half-width comma of the Excel01 title stored as a full-width one.
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("全形")));
    // The known number keeps its row and its spelling; the new one comes last.
    EXPECT_EQ(catalogue(),
              (QList<Question>{
                  {QStringLiteral("Access01"), QStringLiteral("A01"), QStringLiteral("新標題")},
                  {QStringLiteral("Word01"), QStringLiteral("W01"), QStringLiteral("不變")},
                  {QStringLiteral("Excel01"), QStringLiteral("E01"), QStringLiteral("收支， 統計")},
              }));
}

TEST_F(CatalogueFilesTest, ARefusedOrFailedImportChangesNothing) {
    addQuestion(QStringLiteral("Access01"), QStringLiteral("A01"), QStringLiteral("舊標題"));
    const QList<Question> before = catalogue();
    // Header plus two valid rows, reused as the start of the failing files so each failure comes
    // after rows that would import on their own.
    const QByteArray good = "題號,FileNum,題目標題\nAccess01,A01,新標題\nWord01,W01,排版\n";
    // The database refuses the third question, after the first two were written.
    exec(QStringLiteral("CREATE TRIGGER refuse_word03 BEFORE INSERT ON AllDetial "
                        "WHEN NEW.題號 = 'Word03' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Each case gives a trace label, the path to import, the expected status and a fragment the
    // message must contain.
    const struct {
        const char* label;
        QString path;
        Status status;
        QString message;
    } cases[] = {
        {"malformed last line", writeFile(QStringLiteral("bad.csv"), good + "Word02,W02,\"open\n"),
         Status::Refused, QStringLiteral("第 4 行：引號沒有結束。沒有匯入任何題目。")},
        {"database refuses a row",
         writeFile(QStringLiteral("refused.csv"), good + "Word03,W03,x\n"), Status::Failed,
         QStringLiteral("disk full")},
        {"no such file", QDir(dataDir()).filePath(QStringLiteral("none.csv")), Status::Refused,
         QStringLiteral("找不到檔案")},
        {"a folder", dataDir(), Status::Refused, QStringLiteral("不是檔案")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        const CatalogueFiles::Outcome outcome = CatalogueFiles::importFile(test.path);
        EXPECT_EQ(outcome.status, test.status);
        EXPECT_TRUE(outcome.message.contains(test.message)) << outcome.message.toStdString();
        // Compared after every case. For the trigger case this shows that the earlier rows of the
        // same file did not remain once the insert for Word03 aborted.
        EXPECT_EQ(catalogue(), before);
    }
}

TEST_F(CatalogueFilesTest, ExportWritesEveryQuestionAndNeverOverwrites) {
    const QString path = QDir(dataDir()).filePath(QStringLiteral("out.csv"));
    // With no questions seeded yet, export is refused and no file is created.
    const CatalogueFiles::Outcome empty = CatalogueFiles::exportFile(path);
    EXPECT_EQ(empty.status, Status::Refused);
    EXPECT_TRUE(empty.message.contains(QStringLiteral("題目清單是空的")));
    EXPECT_FALSE(QFile::exists(path));

    // The corner brackets here and the apostrophe in the next title check that such characters
    // come back unchanged through the write and the parse.
    addQuestion(QStringLiteral("Word01"), QStringLiteral("W01"), QStringLiteral("「校刊」排版"));
    addQuestion(QStringLiteral("Access01"), QStringLiteral("A01"), QStringLiteral("Bob's 報表"));
    const CatalogueFiles::Outcome written = CatalogueFiles::exportFile(path);
    EXPECT_EQ(written.status, Status::Done) << written.message.toStdString();
    EXPECT_TRUE(written.message.contains(QStringLiteral("已匯出 2 題")));
    const QByteArray bytes = readFile(path);
    // Parsing the written bytes and comparing them to the catalogue checks every row and its
    // order.
    const CatalogueCsv::Parsed parsed = CatalogueCsv::parse(bytes);
    ASSERT_FALSE(parsed.failure);
    EXPECT_EQ(parsed.questions, catalogue());

    // A third question makes a new export differ, so equal bytes afterwards show that the existing
    // file was left as it was.
    addQuestion(QStringLiteral("Excel01"), QStringLiteral("E01"), QStringLiteral("新題"));
    const CatalogueFiles::Outcome again = CatalogueFiles::exportFile(path);
    EXPECT_EQ(again.status, Status::Refused);
    EXPECT_TRUE(again.message.contains(QStringLiteral("已存在"))) << again.message.toStdString();
    EXPECT_EQ(readFile(path), bytes);

    // No folder named none is made, so the file cannot be opened for writing. This is reported as
    // Failed, unlike the Refused outcomes above.
    const CatalogueFiles::Outcome noFolder =
        CatalogueFiles::exportFile(QDir(dataDir()).filePath(QStringLiteral("none/out.csv")));
    EXPECT_EQ(noFolder.status, Status::Failed);
    EXPECT_TRUE(noFolder.message.contains(QStringLiteral("無法寫入檔案")));
}

TEST_F(CatalogueFilesTest, ExportedFileImportsIntoAnotherDatabaseUnchanged) {
    addQuestions(QStringLiteral("Excel"), 3);
    addQuestion(QStringLiteral("PowerPoint01"), QStringLiteral("P01"), QStringLiteral("「簡報」"));
    const QString path = QDir(dataDir()).filePath(QStringLiteral("all.csv"));
    ASSERT_EQ(CatalogueFiles::exportFile(path).status, Status::Done);
    // Snapshot taken after the export, so it holds exactly the rows the file holds.
    const QList<Question> exported = catalogue();
    // With the table empty, the import has nothing to match, so every row must come back as new
    // and in the file's order.
    exec(QStringLiteral("DELETE FROM AllDetial"));
    const CatalogueFiles::Outcome imported = CatalogueFiles::importFile(path);
    EXPECT_EQ(imported.status, Status::Done) << imported.message.toStdString();
    EXPECT_EQ(catalogue(), exported);
}
