/*
 * Checks that ConsoleExports writes a TestScoreView or TrainingScoreView to TSC or RPT files in a
 * temporary directory set as drivePath. SetUp adds three CHN0001 test scores, deliberately out of
 * seat order, plus one ENG0001 score. Each test ticks rows through the view's model as a click
 * would, runs an export, and compares the file bytes, the dialog text, the ticksCleared signal and
 * the stored Selected flags. RPT files are read back by passing each line through
 * TextScrambler::scrambleBytes and decoding it as CP950.
 */
#include "logic/monitor/ConsoleExports.h"
#include "grids/ScoreViewModel.h"
#include "logic/monitor/TestScoreView.h"
#include "logic/monitor/TrainingScoreView.h"
#include "store/TextCodec.h"
#include "store/TextScrambler.h"
#include "ViewsFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing export fails the comparison
    // instead of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList rptLines(const QString& path) {
    QStringList lines;
    // Splitting at LF leaves an empty piece after the last newline, which is skipped; chopped(1)
    // drops the byte before each LF, which assumes CRLF endings.
    for (const QByteArray& line : readFile(path).split('\n')) {
        if (!line.isEmpty())
            lines << TextCodec::cp950().decode(TextScrambler::scrambleBytes(line.chopped(1)));
    }
    return lines;
}
} // namespace

class ConsoleExportsTest : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        // RPT exports here get no queued file name yet land in this directory under a fixed name,
        // and the no-subject test checks it stays empty.
        context.settings.drivePath = m_out.path();
        // Seats are added as 0102, 0101, 0103 so insertion order differs from seat order.
        addTestScore(QStringLiteral("0102"), QStringLiteral("CHN0001"), 70, QStringLiteral("乙"));
        addTestScore(QStringLiteral("0101"), QStringLiteral("CHN0001"), 90, QStringLiteral("甲"));
        addTestScore(QStringLiteral("0103"), QStringLiteral("CHN0001"), 80, QStringLiteral("丙"));
        addTestScore(QStringLiteral("0104"), QStringLiteral("ENG0001"), 60, QStringLiteral("丁"));
    }

    QString outPath(const QString& name) const { return m_out.filePath(name); }

    // Ticks the row of the view that shows `name`, as a click on its tick box does.
    static void tick(ScoreViewModel& model, const QString& name) {
        // The row is found by StuName and ticked through the check state of column 0; an ASSERT
        // here only leaves the helper, and FAIL marks a name with no row.
        const int names = model.fieldIndex(QStringLiteral("StuName"));
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.data(model.index(row, names)).toString() == name) {
                ASSERT_TRUE(model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole));
                return;
            }
        }
        FAIL() << "no row of " << name.toStdString();
    }

private:
    QTemporaryDir m_out;
};

TEST_F(ConsoleExportsTest, TheTestViewExportsItsGridAsShown) {
    TestScoreView view(context, dialogs);
    // Subject 1 shows the three CHN0001 rows.
    view.chooseSubject(1);
    ScoreViewModel& model = view.model();
    // Highest score first, as a header click sorts.
    ASSERT_TRUE(model.sortByColumn(model.fieldIndex(QStringLiteral("Score"))));
    tick(model, QStringLiteral("丙"));
    ConsoleExports exports(context, dialogs, view, true);
    QSignalSpy cleared(&exports, &ConsoleExports::ticksCleared);

    const QString tsc = outPath(QStringLiteral("01.TSC"));
    // The queued name answers the save dialog.
    dialogs.fileNames << tsc;
    exports.run(ExportFormat::Tsc);
    // All three shown rows are written in the view's order, 90, 80 and 70, even though only one is
    // ticked.
    EXPECT_EQ(readFile(tsc), QByteArray("0101,,,,,90,1\r\n0103,,,,,80,1\r\n0102,,,,,70,1\r\n"));
    EXPECT_EQ(dialogs.last().text, tsc + QStringLiteral(" 匯出成績筆數共 3筆"));
    EXPECT_EQ(cleared.size(), 1);
    // After the export the ticks are cleared in the table as well as in the model.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Temp_TestScore_Collection WHERE "
                                    "Selected <> 0"))
                  .toInt(),
              0);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked)
        << "the grid shows the cleared ticks";

    tick(model, QStringLiteral("甲"));
    // Unlike the TSC above, the RPT holds only the ticked row.
    exports.run(ExportFormat::Rpt);
    // The console's captions, hidden columns included; the grid's row key is no column.
    EXPECT_EQ(rptLines(outPath(QStringLiteral("ChnTest.RPT"))),
              (QStringList{QStringLiteral("姓名,場次座號,繳交場次,試卷編號,測驗一,錯誤一,測驗二,"
                                          "錯誤二,覆核成績,覆核錯誤率,扣分標準,輸入法,測驗日期,"
                                          "上傳日期,身分證統一編號"),
                           QStringLiteral("甲,0101,01,CHN0001,,,,,90,1,,CHN,,"
                                          "2024/05/01 10:00:00,")}));
    // Each export run emits ticksCleared once.
    EXPECT_EQ(cleared.size(), 2);
}

// Not sorted by the teacher, the view shows the scores as they were handed in (0102 first); the
// export lists them by seat.
TEST_F(ConsoleExportsTest, AnUnsortedViewIsExportedBySeat) {
    TestScoreView view(context, dialogs);
    view.chooseSubject(1);
    tick(view.model(), QStringLiteral("丙"));
    ConsoleExports exports(context, dialogs, view, true);
    const QString tsc = outPath(QStringLiteral("seats.TSC"));
    dialogs.fileNames << tsc;
    exports.run(ExportFormat::Tsc);
    // Without a header sort the rows come out as 0101, 0102, 0103 instead of insertion order.
    EXPECT_EQ(readFile(tsc), QByteArray("0101,,,,,90,1\r\n0102,,,,,70,1\r\n0103,,,,,80,1\r\n"));
}

TEST_F(ConsoleExportsTest, AllSubjectsInTheTestViewIsNoSubject) {
    TestScoreView view(context, dialogs);
    // Choosing a subject and then 0 shows that index 0 leaves no subject chosen, even after one
    // was.
    view.chooseSubject(2);
    view.chooseSubject(0);
    tick(view.model(), QStringLiteral("丁"));
    ConsoleExports exports(context, dialogs, view, true);
    exports.run(ExportFormat::Tsc);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("請先選擇任一科目，再進行操作")});
    // Only the warning is shown and no file is written.
    EXPECT_TRUE(QDir(outPath(QString())).isEmpty());
}

TEST_F(ConsoleExportsTest, TheTrainingViewExportsItsGridWithItsCaptions) {
    addPracticeScore(QStringLiteral("資一甲"), QStringLiteral("ENG"), QStringLiteral("ENG100"), 48,
                     QStringLiteral("陳一"));
    TrainingScoreView view(context, dialogs);
    view.chooseSubject(2);
    tick(view.model(), QStringLiteral("陳一"));
    // The last argument is true for the test view and false for the training view.
    ConsoleExports exports(context, dialogs, view, false);
    exports.run(ExportFormat::Rpt);
    EXPECT_EQ(rptLines(outPath(QStringLiteral("EngTrain.RPT"))),
              (QStringList{QStringLiteral("繳交班級,系級簡稱,座號,姓名,扣分標準,輸入法,成績,錯誤率,"
                                          "總字數,正確字數,錯字數,試卷編號,測驗單元,使用時間,"
                                          "測驗日期,上傳日期,身分證字號,電腦名稱,錯字"),
                           QStringLiteral("資一甲,資一甲,1,陳一,,ENG,48,,,,,ENG100,,,,"
                                          "2024/05/01 10:00:00,,,")}));
    // The training console offers only Workbook and Rpt, with no Tsc.
    EXPECT_EQ(ConsoleExports::formats(false),
              (QList<ExportFormat>{ExportFormat::Workbook, ExportFormat::Rpt}));
}
