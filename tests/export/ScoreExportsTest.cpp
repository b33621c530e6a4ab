/*
 * Drives ScoreExports, the interactive export path, with scripted dialogs and checks the files
 * written, the dialogs shown in order and the ticks left in the database. SetUp stores two test
 * rows, 王小明 ticked and 李四 not. chineseView puts them in a CHN view with 李四 first. exports() builds
 * a ScoreExports for the review window or for the monitoring copy, whose wording and checks
 * differ. dialogs.fileNames queues one answer for each save dialog, and dialogs.shown records
 * every dialog in order. The cases cover the three formats, refusals, name clashes, cancelling,
 * write failures and the fixed RPT names.
 */
#include "logic/export/ScoreExports.h"
#include "ExportFixture.h"
#include "logic/export/RptWriter.h"
#include "store/ErrorLog.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
using Origin = ScoreExports::Origin;
// Message texts compared in several tests: the first for an export with nothing to export, the
// second for a chosen file that already exists.
const QString kNothingTicked = QStringLiteral("您尚未選取記錄");
const QString kNameTaken = QStringLiteral("該路徑下已有相同檔名，請重新命名檔案名稱");

// A null QVariant typed as QString, the way a NULL text column reads; text() turns it into an
// empty field, just as it does an invalid QVariant.
QVariant null() {
    return QVariant(QMetaType(QMetaType::QString));
}
} // namespace

class ScoreExportsTest : public ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        // Values follow the column order given for testRow. 王小明 is ticked and has Score 85.5 as a
        // double. 李四 is unticked, his Score1 is text that is not a number, and his Err2 is null.
        wang = testRow({QStringLiteral("王小明"), QStringLiteral("0103"), QStringLiteral("01"),
                        QStringLiteral("CHN001"), QStringLiteral("80"), QStringLiteral("2"),
                        QStringLiteral("85.5"), QStringLiteral("1"), 85.5, QStringLiteral("1.5"),
                        QStringLiteral("0.5"), QStringLiteral("倉頡"), QStringLiteral("2024/5/1"),
                        QStringLiteral("2024-05-01 09:08:07"), QStringLiteral("A123456789")},
                       true);
        lee = testRow({QStringLiteral("李四"), QStringLiteral("0212"), QStringLiteral("02"),
                       QStringLiteral("CHN002"), QStringLiteral("八十"), QStringLiteral("3"),
                       QStringLiteral("75"), null(), 75.0, QStringLiteral("2.5"),
                       QStringLiteral("1"), QStringLiteral("倉頡"), QStringLiteral("2024/5/2"),
                       QStringLiteral("2024-05-02 10:00:00"), QStringLiteral("B987654321")},
                      false);
        // Storing both leaves exactly one ticked row, so later checks can tell whether an export
        // cleared that tick.
        storeTestRow(wang);
        storeTestRow(lee);
    }

    // 李四 comes first although his seat 0212 is after 0103, so the TSC test can show that rows are
    // written in view order.
    ExportTable chineseView() const {
        ExportTable table = view(true, QStringLiteral("CHN"));
        table.rows = {lee, wang};
        return table;
    }

    // The default is the review window. Origin::Monitor selects the monitoring copy's messages and
    // its extra check that a subject is chosen.
    ScoreExports exports(Origin origin = Origin::Review) {
        return ScoreExports(dialogs, settings, origin);
    }

    // The texts of message dialogs only, in the order shown, leaving save dialogs out.
    QStringList messages() const {
        QStringList texts;
        for (const ScriptedDialogs::Shown& shown : dialogs.shown) {
            if (shown.kind == QLatin1String("message"))
                texts << shown.text;
        }
        return texts;
    }

    // Counts the save dialogs, so a test can show a dialog was shown again after a clash.
    int saveDialogs() const {
        int shown = 0;
        for (const ScriptedDialogs::Shown& each : dialogs.shown)
            shown += each.kind == QLatin1String("save") ? 1 : 0;
        return shown;
    }

    ExportTable::Row wang;
    ExportTable::Row lee;
};

// Every row goes into the TSC, unticked 李四 too, and first, as in the view. His null Err2 becomes
// an empty field and his Score1 text is written as sent. The save dialog comes first, then the
// success message with the count, and afterwards the tick is cleared.
TEST_F(ScoreExportsTest, TscHoldsEveryRowInViewOrderAndTheTicksAreClearedAfterwards) {
    const QString path = outPath(QStringLiteral("0501.TSC"));
    dialogs.fileNames << path;
    const ScoreExports::Outcome outcome = exports().exportTsc(chineseView());

    // Unticked rows too; a null error is an empty field; student text as sent, in code page 950.
    EXPECT_EQ(readFile(path), QByteArray("0212,\xa4K\xa4Q,3,75,,75,2.5\r\n"
                                         "0103,80,2,85.5,1,85.5,1.5\r\n"));
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown.at(0).kind, QStringLiteral("save"));
    EXPECT_EQ(dialogs.shown.at(0).title, QStringLiteral("匯出成績成TSC檔"));
    EXPECT_EQ(dialogs.last().text, path + QStringLiteral(" 匯出成績筆數共 2筆"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("檔案匯出成功"));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
    EXPECT_EQ(outcome.path, path);
    EXPECT_EQ(outcome.rows, 2);
    EXPECT_TRUE(outcome.ticksCleared);
    EXPECT_EQ(tickedRows(QStringLiteral("Temp_TestScore_Collection")), 0);
}

// The subject picks the line layout, regardless of letter case. ENG writes 0 in the three error
// places, while CHN, NUM and JPN write Err1, Err2 and Err as stored.
TEST_F(ScoreExportsTest, TscLineLayoutBySubject) {
    const struct {
        const char* subject;
        QByteArray line;
    } cases[] = {
        {"ENG", "12,80,0,85,0,85,0\r\n"}, {"eng", "12,80,0,85,0,85,0\r\n"},
        {"CHN", "12,80,5,85,4,85,3\r\n"}, {"NUM", "12,80,5,85,4,85,3\r\n"},
        {"JPN", "12,80,5,85,4,85,3\r\n"},
    };
    for (const auto& each : cases) {
        // Each case queues its own path before the call, because each save dialog takes the next
        // queued name.
        ExportTable table = view(true, QLatin1String(each.subject));
        table.rows = {testRow({QStringLiteral("甲"), QStringLiteral("12"), QStringLiteral("01"),
                               QStringLiteral("ENG001"), QStringLiteral("80"), QStringLiteral("5"),
                               QStringLiteral("85"), QStringLiteral("4"), 85.0, QStringLiteral("3"),
                               QStringLiteral("0"), QStringLiteral("ENG"), QString(), QString(),
                               QStringLiteral("C1")},
                              true)};
        const QString path = outPath(QLatin1String(each.subject) + QStringLiteral(".TSC"));
        dialogs.fileNames << path;
        exports().exportTsc(table);
        EXPECT_EQ(readFile(path), each.line) << each.subject;
    }
}

// A view without Err1, Err2 and Err still gives an ENG TSC, because that layout never reads them.
// The same table under NUM is refused with a critical message naming Err1, and no file is written.
TEST_F(ScoreExportsTest, TscReadsOnlyTheFieldsItsLineNeeds) {
    // The English view after duplicate processing has no error columns.
    ExportTable english;
    english.subject = QStringLiteral("ENG");
    for (const char* field : {"StuName", "TestNum", "Tno", "Score1", "Score2", "Score"})
        english.columns.append({QLatin1String(field), QLatin1String(field)});
    english.rows = {{{QStringLiteral("甲"), QStringLiteral("0312"), QStringLiteral("ENG001"),
                      QStringLiteral("80"), QStringLiteral("85"), 85.0},
                     true}};
    const QString path = outPath(QStringLiteral("eng.TSC"));
    dialogs.fileNames << path;
    exports().exportTsc(english);
    EXPECT_EQ(readFile(path), QByteArray("0312,80,0,85,0,85,0\r\n"));

    // Any other subject needs them: nothing is written and the teacher is told which is missing.
    english.subject = QStringLiteral("NUM");
    const QString numeric = outPath(QStringLiteral("num.TSC"));
    dialogs.fileNames << numeric;
    const ScoreExports::Outcome outcome = exports().exportTsc(english);
    EXPECT_TRUE(outcome.path.isEmpty());
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(dialogs.last().text.endsWith(QStringLiteral("成績缺少 TSC 檔需要的欄位 Err1")));
    EXPECT_FALSE(QFileInfo::exists(numeric));
}

// For TSC and workbook exports, an empty table and a table whose one ticked row is unticked each
// give only the warning. RPT needs rows but not ticks, so only the empty table is refused there;
// nothing reaches the drive folder, and the stored tick remains.
TEST_F(ScoreExportsTest, NothingTickedIsRefusedBeforeAnyDialog) {
    ExportTable noRows = view(true, QStringLiteral("CHN"));
    ExportTable unticked = chineseView();
    unticked.rows[1].ticked = false;
    for (const ExportFormat format : {ExportFormat::Tsc, ExportFormat::Workbook}) {
        for (const ExportTable* table : {&noRows, &unticked}) {
            dialogs.clear();
            const ScoreExports::Outcome outcome = exports().run(format, *table);
            EXPECT_EQ(dialogs.texts(), QStringList{kNothingTicked});
            EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);
            EXPECT_TRUE(outcome.path.isEmpty());
        }
    }
    // The RPT file needs rows, not ticks.
    dialogs.clear();
    exports().exportRpt(noRows);
    EXPECT_EQ(dialogs.texts(), QStringList{kNothingTicked});
    EXPECT_TRUE(QDir(drivePath(QString())).isEmpty());
    EXPECT_EQ(tickedRows(QStringLiteral("Temp_TestScore_Collection")), 1);
}

// An unknown subject is refused with a warning whose first words depend on the origin; the title
// and the icon are the same for both.
TEST_F(ScoreExportsTest, TscRefusesAnUnknownSubjectInEachCopysWords) {
    for (const Origin origin : {Origin::Review, Origin::Monitor}) {
        dialogs.clear();
        ExportTable table = chineseView();
        table.subject = QStringLiteral("KOR");
        exports(origin).exportTsc(table);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{origin == Origin::Review
                                  ? QStringLiteral("中英數模式判斷別錯誤，原因可能為安裝了Unicode"
                                                   "相關字集")
                                  : QStringLiteral("科目模式判斷別錯誤，原因可能為安裝了Unicode"
                                                   "相關字集")});
        EXPECT_EQ(dialogs.last().title, QStringLiteral("請聯絡Zelmor客服"));
        EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);
    }
}

// With no subject, the monitoring copy shows only the choose-a-subject prompt for every format,
// and no RPT reaches the drive folder.
TEST_F(ScoreExportsTest, TheMonitoringCopiesAskForASubjectFirst) {
    ExportTable table = chineseView();
    table.subject.clear();
    for (const ExportFormat format :
         {ExportFormat::Tsc, ExportFormat::Rpt, ExportFormat::Workbook}) {
        dialogs.clear();
        exports(Origin::Monitor).run(format, table);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("請先選擇任一科目，再進行操作")});
    }
    EXPECT_TRUE(QDir(drivePath(QString())).isEmpty());
}

// The save dialog answers taken, taken, then fresh. Each clash shows the name-taken message and
// then the dialog again, so three save dialogs appear, the existing file keeps its bytes and the
// export lands in fresh.TSC.
TEST_F(ScoreExportsTest, AnExistingNameIsRefusedAndTheDialogShownAgain) {
    const QString taken = outPath(QStringLiteral("taken.TSC"));
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const QString fresh = outPath(QStringLiteral("fresh.TSC"));
    dialogs.fileNames << taken << taken << fresh;

    exports().exportTsc(chineseView());
    EXPECT_EQ(saveDialogs(), 3);
    EXPECT_EQ(messages().mid(0, 2), (QStringList{kNameTaken, kNameTaken}));
    EXPECT_EQ(readFile(taken), QByteArray("keep me"));
    EXPECT_FALSE(readFile(fresh).isEmpty());
}

// The clash check uses the name with its extension added. book becomes book.xlsx, which exists, so
// the dialog is shown again and scores gives scores.xlsx. For TSC a bare 0501 becomes 0501.TSC,
// while 0502.txt keeps its own extension.
TEST_F(ScoreExportsTest, ANameWithoutExtensionGetsOneAndIsCheckedWithIt) {
    const QString existing = outPath(QStringLiteral("book.xlsx"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    dialogs.fileNames << outPath(QStringLiteral("book")) << outPath(QStringLiteral("scores"));
    const ScoreExports::Outcome workbook = exports().exportWorkbook(chineseView());
    EXPECT_EQ(messages().first(), kNameTaken);
    EXPECT_EQ(workbook.path, outPath(QStringLiteral("scores.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(workbook.path));

    dialogs.fileNames << outPath(QStringLiteral("0501"));
    EXPECT_EQ(exports().exportTsc(chineseView()).path, outPath(QStringLiteral("0501.TSC")));
    dialogs.fileNames << outPath(QStringLiteral("0502.txt"));
    EXPECT_EQ(exports().exportTsc(chineseView()).path, outPath(QStringLiteral("0502.txt")));
}

// An empty name from the save dialog means cancel. The review copy shows nothing more, the
// monitoring copy adds a message, and neither writes a file or clears the tick.
TEST_F(ScoreExportsTest, ACancelledDialogDoesNothingAndTheMonitoringCopySaysSo) {
    for (const ExportFormat format : {ExportFormat::Tsc, ExportFormat::Workbook}) {
        dialogs.clear();
        dialogs.fileNames << QString(); // the teacher cancels the file dialog
        const ScoreExports::Outcome outcome = exports().run(format, chineseView());
        EXPECT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().kind, QStringLiteral("save"));
        EXPECT_FALSE(outcome.ticksCleared);

        dialogs.clear();
        dialogs.fileNames << QString();
        exports(Origin::Monitor).run(format, chineseView());
        EXPECT_EQ(messages(), QStringList{QStringLiteral("未輸入檔名或已取消操作")});
    }
    EXPECT_EQ(tickedRows(QStringLiteral("Temp_TestScore_Collection")), 1);
    EXPECT_TRUE(QDir(outPath(QString())).isEmpty());
}

// The write fails because the folder is missing. The outcome has no path, the critical message
// starts with the path, no file appears, the tick stays, and the error log in the data directory
// names the TSC export module.
TEST_F(ScoreExportsTest, AFileThatCannotBeWrittenIsReportedAndNothingIsCleared) {
    const QString path = outPath(QStringLiteral("no-such-folder/0501.TSC"));
    dialogs.fileNames << path;
    const ScoreExports::Outcome outcome = exports().exportTsc(chineseView());
    EXPECT_TRUE(outcome.path.isEmpty());
    EXPECT_FALSE(outcome.ticksCleared);
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("匯出失敗，檔案未寫入：") + path));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(tickedRows(QStringLiteral("Temp_TestScore_Collection")), 1);
    const QByteArray log = readFile(ErrorLog(dataDir()).path());
    EXPECT_TRUE(log.contains(QStringLiteral("錯誤模組：匯出成績成TSC檔").toUtf8()));
}

// RPT needs no save dialog: it replaces ChnTest.RPT in the drive folder, writes the captions and
// only the ticked row, 1 of 2, and then clears the ticks. The data line shows text() at work:
// UploadDay is written with slashes.
TEST_F(ScoreExportsTest, RptHoldsTheCaptionsAndTheTickedRowsScrambled) {
    const QString path = drivePath(QStringLiteral("ChnTest.RPT"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier export");
    old.close();

    const ScoreExports::Outcome outcome = exports().exportRpt(chineseView());
    EXPECT_EQ(outcome.path, path);
    EXPECT_EQ(outcome.rows, 1);
    EXPECT_EQ(unscrambledLines(path),
              (QStringList{QStringLiteral("姓名,場次座號,繳交場次,試卷編號,測驗一,錯誤一,測驗二,"
                                          "錯誤二,覆核成績,覆核錯誤率,扣分標準,輸入法,測驗日期,"
                                          "上傳日期,身分證字號"),
                           QStringLiteral("王小明,0103,01,CHN001,80,2,85.5,1,85.5,1.5,0.5,倉頡,"
                                          "2024/5/1,2024/05/01 09:08:07,A123456789")}));
    // Stored scrambled: no caption is readable in the file.
    EXPECT_FALSE(readFile(path).contains(QByteArray("\xa9m\xa6W"))); // 姓名 in code page 950
    // The ID is not present as plain bytes either, so data lines are scrambled as well as
    // captions.
    EXPECT_FALSE(readFile(path).contains("A123456789"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("梯次成績已儲存至 ") + path});
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
    EXPECT_TRUE(outcome.ticksCleared);
    EXPECT_EQ(tickedRows(QStringLiteral("Temp_TestScore_Collection")), 0);
}

// With no ticked row the RPT is still created, with zero bytes and not even a caption line, and
// the success message is shown all the same.
TEST_F(ScoreExportsTest, RptWithoutTickedRowsIsAnEmptyFileReportedSaved) {
    ExportTable table = chineseView();
    table.rows[1].ticked = false;
    const ScoreExports::Outcome outcome = exports().exportRpt(table);
    EXPECT_TRUE(QFileInfo::exists(outcome.path));
    EXPECT_EQ(QFileInfo(outcome.path).size(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("梯次成績已儲存至 ") + outcome.path});
}

// fixedPath joins the drive folder with a name built from the subject, in any letter case, and the
// mode, Test or Train. An empty or unknown subject falls back to one shared name for both modes.
TEST_F(ScoreExportsTest, RptFixedNamesByModeAndSubject) {
    const struct {
        bool testMode;
        const char* subject;
        const char* name;
    } cases[] = {
        {true, "CHN", "ChnTest.RPT"},    {true, "eng", "EngTest.RPT"},
        {true, "NUM", "NumTest.RPT"},    {true, "JPN", "JpnTest.RPT"},
        {false, "CHN", "ChnTrain.RPT"},  {false, "ENG", "EngTrain.RPT"},
        {false, "num", "NumTrain.RPT"},  {false, "JPN", "JpnTrain.RPT"},
        {true, "", "Today梯次成績.RPT"}, {false, "KOR", "Today梯次成績.RPT"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(RptWriter::fixedPath(QStringLiteral("/drive"), each.testMode,
                                       QLatin1String(each.subject)),
                  QStringLiteral("/drive/") + QString::fromUtf8(each.name))
            << each.subject;
}

// The practice layout has its own captions. ClassNum 5.0 and Average 48.0 are whole doubles, so
// they print as 5 and 48.
TEST_F(ScoreExportsTest, PracticeRptHasThePracticeCaptions) {
    ExportTable table = view(false, QStringLiteral("ENG"));
    table.rows = {
        {{QStringLiteral("陳一"), QStringLiteral("資一甲"), 5.0, QStringLiteral("A班"),
          QStringLiteral("打字"), QStringLiteral("ENG100"), QStringLiteral("ENG"),
          QStringLiteral("300"), QStringLiteral("0"), QStringLiteral("500"), QStringLiteral("480"),
          QStringLiteral("20"), QStringLiteral("4"), 48.0, QStringLiteral("2024/5/3"),
          QStringLiteral("2024-05-03 08:00:00"), QStringLiteral("D1")},
         true}};
    const ScoreExports::Outcome outcome = exports().exportRpt(table);
    EXPECT_EQ(outcome.path, drivePath(QStringLiteral("EngTrain.RPT")));
    EXPECT_EQ(unscrambledLines(outcome.path),
              (QStringList{QStringLiteral("姓名,系級簡稱,座號,繳交班級,測驗單元,試卷編號,輸入法,"
                                          "使用時間,扣分標準,總字數,正確字數,錯字數,錯誤率,成績,"
                                          "測驗日期,上傳日期,身分證字號"),
                           QStringLiteral("陳一,資一甲,5,A班,打字,ENG100,ENG,300,0,500,480,20,4,"
                                          "48,2024/5/3,2024/05/03 08:00:00,D1")}));
}

// Personal_Collection fills the last three workbook columns of a test row. 王小明 matches a stored
// student, whose ClassNum text 03 stays text and whose NULL birthday shows as 無; the added
// stranger matches nobody.
TEST_F(ScoreExportsTest, WorkbookReadsBackCellByCell) {
    exec(QStringLiteral("INSERT INTO Personal_Collection (ID, StuName, ClassName, ClassNum, "
                        "Birthday) VALUES ('A123456789', '王小明', '資一甲', '03', NULL)"));
    ExportTable table = chineseView();
    // The stranger is ticked, so the outcome counts 2 rows: 王小明 and the stranger, with 李四 left
    // out.
    const ExportTable::Row stranger =
        testRow({QStringLiteral("陌生人"), QStringLiteral("0301"), QStringLiteral("03"),
                 QStringLiteral("CHN003"), QStringLiteral("60"), QStringLiteral("0"),
                 QStringLiteral("61"), QStringLiteral("0"), 61.0, QStringLiteral("0"),
                 QStringLiteral("1"), QStringLiteral("倉頡"), QStringLiteral("2024/5/3"),
                 QStringLiteral("2024-05-03 11:00:00"), QStringLiteral("Z9")},
                true);
    table.rows << stranger;
    dialogs.fileNames << outPath(QStringLiteral("scores.xlsx"));
    const ScoreExports::Outcome outcome = exports().exportWorkbook(table);
    ASSERT_EQ(outcome.rows, 2);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("梯次成績已儲存至 ") + outcome.path);
    EXPECT_TRUE(outcome.ticksCleared);

    const std::optional<WorkbookReader> book = WorkbookReader::open(outcome.path);
    ASSERT_TRUE(book);
    const QStringList header{
        QStringLiteral("姓名"),       QStringLiteral("場次座號"), QStringLiteral("繳交場次"),
        QStringLiteral("試卷編號"),   QStringLiteral("測驗一"),   QStringLiteral("錯誤一"),
        QStringLiteral("測驗二"),     QStringLiteral("錯誤二"),   QStringLiteral("覆核成績"),
        QStringLiteral("覆核錯誤率"), QStringLiteral("扣分標準"), QStringLiteral("輸入法"),
        QStringLiteral("測驗日期"),   QStringLiteral("上傳日期"), QStringLiteral("身分證字號"),
        QStringLiteral("系級簡稱"),   QStringLiteral("座號"),     QStringLiteral("出生日期")};
    // QChar(u'A' + column) names columns A to R. Each caption cell is text with a non-zero style,
    // the bold one, and S1 past the 18 captions is absent.
    for (int column = 0; column < header.size(); ++column) {
        const QString reference = QChar(u'A' + column) + QStringLiteral("1");
        const auto cell = book->cell(reference);
        ASSERT_TRUE(cell) << reference.toStdString();
        EXPECT_EQ(cell->value, header.at(column));
        EXPECT_FALSE(cell->number);
        EXPECT_NE(cell->style, 0) << "bold";
    }
    EXPECT_FALSE(book->cell(QStringLiteral("S1")));
    EXPECT_TRUE(book->part(QStringLiteral("xl/styles.xml")).contains("<b/>"));

    // The ticked row (the unticked one is left out), then the stranger.
    const struct {
        const char* reference;
        bool number;
        QString value;
    } cells[] = {
        {"A2", false, QStringLiteral("王小明")},     {"B2", false, QStringLiteral("0103")},
        {"C2", false, QStringLiteral("01")},         {"E2", true, QStringLiteral("80")},
        {"G2", true, QStringLiteral("85.5")},        {"I2", true, QStringLiteral("85.5")},
        {"K2", true, QStringLiteral("0.5")},         {"L2", false, QStringLiteral("倉頡")},
        {"O2", false, QStringLiteral("A123456789")}, {"P2", false, QStringLiteral("資一甲")},
        {"Q2", false, QStringLiteral("03")},         {"R2", false, QStringLiteral("無")},
        {"A3", false, QStringLiteral("陌生人")},     {"I3", true, QStringLiteral("61")},
    };
    // E2's 80 is a number because Score1's text is a plain decimal. B2's 0103 and Q2's 03 stay
    // text because of their leading zeros, and the ID in O2 stays text because it has letters.
    for (const auto& each : cells) {
        const auto cell = book->cell(QLatin1String(each.reference));
        ASSERT_TRUE(cell) << each.reference;
        EXPECT_EQ(cell->number, each.number) << each.reference;
        EXPECT_EQ(cell->value, each.value) << each.reference;
    }
    // The test date and the receipt time are date cells (days since 1900, the time a fraction
    // of a day), shown in a date format.
    const struct {
        const char* reference;
        double days;
    } dates[] = {{"M2", 45413.0}, {"N2", 45413.0 + (9 * 3600 + 8 * 60 + 7) / 86400.0}};
    for (const auto& each : dates) {
        const auto cell = book->cell(QLatin1String(each.reference));
        ASSERT_TRUE(cell) << each.reference;
        EXPECT_TRUE(cell->number) << each.reference;
        EXPECT_NEAR(cell->value.toDouble(), each.days, 1e-6) << each.reference;
        EXPECT_NE(cell->style, 0) << each.reference;
    }
    // The date-only cell and the date-time cell use different number formats, so their styles
    // differ.
    EXPECT_NE(book->cell(QStringLiteral("M2"))->style, book->cell(QStringLiteral("N2"))->style);
    EXPECT_TRUE(book->part(QStringLiteral("xl/styles.xml")).contains("yyyy/mm/dd hh:mm:ss"));

    // No student of that ID and name: the three cells stay empty.
    for (const char* empty : {"P3", "Q3", "R3"})
        EXPECT_FALSE(book->cell(QLatin1String(empty))) << empty;
    // Row 4 is empty because only two data rows were exported.
    EXPECT_FALSE(book->cell(QStringLiteral("A4")));

    // The first row is frozen, so the captions stay in view while the sheet scrolls.
    const QByteArray sheet = book->part(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" )"
                               R"(state="frozen"/>)"));
    // Wide enough: the receipt time has 19 characters, a caption of five CJK characters 10.
    EXPECT_GE(book->widths().value(14), 19);
    // widths() is keyed by 1-based column here. 14 is N, the receipt time, and 10 is J, whose
    // caption has five CJK characters counted two each. Column 5, E, stays under 12.
    EXPECT_GE(book->widths().value(10), 10);
    EXPECT_LT(book->widths().value(5), 12);
}

// A practice workbook ends at Q, the ID caption, and has no student columns. C2's 5.0 becomes a
// numeric cell reading 5, and afterwards no Temp_Homescore row is ticked.
TEST_F(ScoreExportsTest, PracticeWorkbookHasNoStudentCells) {
    ExportTable table = view(false, QStringLiteral("CHN"));
    table.rows = {
        {{QStringLiteral("陳一"), QStringLiteral("資一甲"), 5.0, QStringLiteral("A班")}, true}};
    dialogs.fileNames << outPath(QStringLiteral("practice.xlsx"));
    const ScoreExports::Outcome outcome = exports().exportWorkbook(table);
    const std::optional<WorkbookReader> book = WorkbookReader::open(outcome.path);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->cell(QStringLiteral("Q1"))->value, QStringLiteral("身分證字號"));
    EXPECT_FALSE(book->cell(QStringLiteral("R1")));
    EXPECT_EQ(book->cell(QStringLiteral("C2"))->value, QStringLiteral("5"));
    EXPECT_TRUE(book->cell(QStringLiteral("C2"))->number);
    EXPECT_EQ(tickedRows(QStringLiteral("Temp_Homescore")), 0);
}
