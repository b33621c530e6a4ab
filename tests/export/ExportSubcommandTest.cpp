/*
 * Runs the export subcommand in-process against a seeded database and checks the exit code, what
 * it prints and the file it leaves; one case also starts the built program as its own process.
 * SetUp inserts four test rows and two practice rows and writes the ini file that names the drive
 * folder. It then closes the database, so each command opens it itself. run() hands the command
 * the data directory, the arguments and two text streams over the strings of a Printed. The cases
 * cover refused command lines, option syntax, the TSC, RPT and workbook formats, refusing to
 * overwrite, default extensions, empty selections, a missing database and a file that cannot be
 * written.
 */
#include "logic/export/ExportSubcommand.h"
#include "core/ExitCode.h"
#include "ExportFixture.h"
#include "logic/export/ExportRequest.h"
#include "store/Database.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTextStream>

#include <algorithm>

namespace {
// What one command run produced: the code it returned, which stays -1 until run() sets it, and all
// it wrote to its output and error streams.
struct Printed {
    int code = -1;
    QString out;
    QString err;
};
} // namespace

class ExportSubcommandTest : public ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        // Each entry gives TestNum, TestNumB, Keyin, Score1 and Score as text, plus Selected. Only
        // seat 0101 is ticked, and the first TSC test counts that tick afterwards to show that
        // exporting leaves it alone.
        const char* const rows[][6] = {
            // TestNum, session, Keyin, Score1, Score, Selected
            {"0102", "01", "倉頡", "70", "70", "0"},
            {"0101", "01", "倉頡", "90", "90.5", "1"},
            {"0201", "02", "大易", "80", "80", "0"},
            {"0103", "01", "ENG", "60", "60", "0"},
        };
        for (const auto& row : rows)
            exec(QStringLiteral("INSERT INTO Temp_TestScore_Collection (Selected, StuName, "
                                "TestNum, TestNumB, Tno, Keyin, Score1, Err1, Score2, Err2, "
                                "Score, Err, UploadDay, ID) VALUES (?, '學生', ?, ?, 'X', ?, ?, "
                                "'1', ?, '2', ?, '3', '2024-05-01 09:00:00', 'A1')"),
                 {QString::fromUtf8(row[5]).toInt(), QString::fromUtf8(row[0]),
                  QString::fromUtf8(row[1]), QString::fromUtf8(row[2]), QString::fromUtf8(row[3]),
                  QString::fromUtf8(row[3]), QString::fromUtf8(row[4]).toDouble()});
        // Two ENG practice rows of the same class that differ in handing-in class, A班 and B班, so
        // --class can select one of them.
        exec(QStringLiteral("INSERT INTO Temp_Homescore (StuName, ClassName, ClassNum, "
                            "ClassNameB, Keyin, Average, UploadDay) VALUES ('陳一', '資一甲', 5, "
                            "'A班', 'ENG', 48, '2024-05-03 08:00:00'), ('陳二', '資一甲', 6, "
                            "'B班', 'ENG', 50, '2024-05-03 08:00:00')"));
        // The command finds the drive folder through this ini file in the data directory. sync()
        // writes the file out before any command runs.
        QSettings ini(QDir(dataDir()).filePath(QStringLiteral("score-monitor.ini")),
                      QSettings::IniFormat);
        // drivePath with an empty name is the drive folder itself. An RPT export without --out
        // writes its fixed-name file there.
        ini.setValue(QStringLiteral("paths/drive"), drivePath(QString()));
        ini.sync();
        // The command opens the database itself, as it does when run on its own.
        Database::close();
    }

    // Gives the command the data directory, the arguments and two streams over the Printed
    // strings, and stores the returned code.
    Printed run(const QStringList& arguments) {
        Printed printed;
        QTextStream out(&printed.out);
        QTextStream err(&printed.err);
        ExportSubcommand command;
        printed.code = command.run({dataDir(), arguments, out, err});
        // QTextStream buffers what is written to it. Without these flushes the strings could still
        // lack the command's last output when they are compared.
        out.flush();
        err.flush();
        return printed;
    }
};

// Every bad command line must end with Refused, name its problem in the error output and print
// nothing to standard output. The check after the loop shows that no refused RPT case wrote into
// the drive folder.
TEST_F(ExportSubcommandTest, BadCommandLinesAreRefused) {
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{}, "請指定匯出格式"},
        {{"csv", "--mode", "test", "--subject", "CHN"}, "不明的匯出格式：csv"},
        {{"rpt", "--mode", "exam", "--subject", "CHN"}, "--mode"},
        {{"rpt", "--mode", "test"}, "--subject"},
        {{"rpt", "--mode", "test", "--subject", "KOR"}, "--subject"},
        {{"rpt", "--mode", "test", "--subject", "CHN", "--class", "A"}, "--class 只用於練習成績"},
        {{"rpt", "--mode", "practice", "--subject", "CHN", "--session", "01"}, "--session 只用於"},
        {{"rpt", "--mode", "test", "--subject", "CHN", "--session", "01", "--class", "A"}, "擇一"},
        {{"tsc", "--mode", "practice", "--subject", "CHN", "--out", "x"}, "TSC 檔只有測驗成績"},
        {{"tsc", "--mode", "test", "--subject", "CHN"}, "需要 --out"},
        {{"xlsx", "--mode", "test", "--subject", "CHN"}, "需要 --out"},
        {{"rpt", "--mode", "test", "--mode", "test", "--subject", "CHN"}, "重複"},
        {{"rpt", "--mode", "test", "--subject", "CHN", "--force"}, "不明的選項：--force"},
        {{"rpt", "--mode", "test", "--subject"}, "--subject 需要一個值"},
        {{"rpt", "rpt", "--mode", "test", "--subject", "CHN"}, "多餘的參數"},
    };
    for (const auto& each : cases) {
        const Printed printed = run(each.arguments);
        EXPECT_EQ(printed.code, ExitCode::Refused) << each.arguments.join(' ').toStdString();
        EXPECT_TRUE(printed.err.contains(QString::fromUtf8(each.says)))
            << printed.err.toStdString();
        EXPECT_TRUE(printed.out.isEmpty());
    }
    EXPECT_TRUE(QDir(drivePath(QString())).isEmpty());
}

// ExportRequest::parse takes both --option=value and --option value, in any order around the
// format word. The subject comes back in upper case, and --out becomes an absolute path resolved
// against the working directory.
TEST_F(ExportSubcommandTest, OptionsTakeTheirValueEitherWay) {
    const OrFailure<ExportRequest> request = ExportRequest::parse(
        {QStringLiteral("--subject=eng"), QStringLiteral("xlsx"), QStringLiteral("--mode=practice"),
         QStringLiteral("--class"), QStringLiteral("資一甲"), QStringLiteral("--out=book.xlsx")});
    ASSERT_TRUE(request) << request.failure().toStdString();
    EXPECT_EQ(request->format, ExportFormat::Workbook);
    EXPECT_FALSE(request->testMode);
    EXPECT_EQ(request->subject, QStringLiteral("ENG"));
    EXPECT_EQ(request->scope, QStringLiteral("資一甲"));
    EXPECT_EQ(request->out, QFileInfo(QStringLiteral("book.xlsx")).absoluteFilePath());
}

// With --session 01 only seats 0101 and 0102 qualify, so the count printed is 2. Each line reads
// TestNum, Score1, Err1, Score2, Err2, Score, Err and ends in CR LF, and Score 90.5 keeps its
// fraction.
TEST_F(ExportSubcommandTest, TscOfASessionHoldsItsRowsOfTheSubjectInSeatOrder) {
    const QString path = outPath(QStringLiteral("01.TSC"));
    const Printed printed =
        run({QStringLiteral("tsc"), QStringLiteral("--mode"), QStringLiteral("test"),
             QStringLiteral("--subject"), QStringLiteral("chn"), QStringLiteral("--session"),
             QStringLiteral("01"), QStringLiteral("--out"), path});
    EXPECT_EQ(printed.code, ExitCode::Normal) << printed.err.toStdString();
    EXPECT_EQ(printed.out, QStringLiteral("已匯出 2 筆成績至 %1\n").arg(path));
    // The English row and session 02 are left out; seat 0101 comes first although 0102 was
    // handed in before it.
    EXPECT_EQ(readFile(path), QByteArray("0101,90,1,90,2,90.5,3\r\n0102,70,1,70,2,70,3\r\n"));

    // Every session, ordered by session.
    const QString all = outPath(QStringLiteral("all.TSC"));
    // Without --session the session 02 row is exported too, and because the rows are ordered by
    // session it comes last.
    ASSERT_EQ(run({QStringLiteral("tsc"), QStringLiteral("--mode=test"),
                   QStringLiteral("--subject=CHN"), QStringLiteral("--out=") + all})
                  .code,
              ExitCode::Normal);
    EXPECT_TRUE(readFile(all).endsWith("0201,80,1,80,2,80,3\r\n"));
    // The ticks are left as they were.
    ASSERT_EQ(Database::open(dataDir()), Database::OpenResult::Ok);
    EXPECT_EQ(tickedRows(QStringLiteral("Temp_TestScore_Collection")), 1);
}

// For both file formats, a file that already sits at --out makes the command return Refused with
// an exact message, and the file's bytes stay unchanged.
TEST_F(ExportSubcommandTest, AnExistingFileIsNeverReplaced) {
    for (const char* format : {"tsc", "xlsx"}) {
        const QString path = outPath(QStringLiteral("taken.") + QLatin1String(format));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        const Printed printed =
            run({QLatin1String(format), QStringLiteral("--mode=test"),
                 QStringLiteral("--subject=CHN"), QStringLiteral("--out"), path});
        EXPECT_EQ(printed.code, ExitCode::Refused) << format;
        EXPECT_EQ(printed.err, QStringLiteral("檔案已存在，未覆寫：%1\n").arg(path));
        EXPECT_EQ(readFile(path), QByteArray("keep me"));
    }
}

// A name without an extension gets the format's, as the save dialogs give it; one with an
// extension keeps it.
TEST_F(ExportSubcommandTest, ANameWithoutAnExtensionGetsTheFormats) {
    // Each case gives a format, the name passed to --out and the file expected. book.2024 already
    // has an extension, so nothing is appended to it.
    const struct {
        const char* format;
        const char* out;
        const char* written;
    } cases[] = {
        {"tsc", "session01", "session01.TSC"},
        {"xlsx", "book", "book.xlsx"},
        {"xlsx", "book.2024", "book.2024"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.out);
        const Printed printed = run({QLatin1String(each.format), QStringLiteral("--mode=test"),
                                     QStringLiteral("--subject=CHN"), QStringLiteral("--out"),
                                     outPath(QLatin1String(each.out))});
        EXPECT_EQ(printed.code, ExitCode::Normal) << printed.err.toStdString();
        const QString written = outPath(QLatin1String(each.written));
        // The message printed ends with the path actually written, which includes any extension
        // that was added.
        EXPECT_TRUE(printed.out.endsWith(written + QLatin1Char('\n'))) << printed.out.toStdString();
        EXPECT_TRUE(QFileInfo::exists(written));
    }
    // The bare name book never gets a file of its own; only book.xlsx is written.
    EXPECT_FALSE(QFileInfo::exists(outPath(QStringLiteral("book"))));
}

// Without --out the RPT goes to EngTrain.RPT in the drive folder named by the ini file and
// replaces what is there, unlike TSC and workbook files. --class B班 keeps only 陳二, so 1 row is
// reported and the file holds a caption line and one data line.
TEST_F(ExportSubcommandTest, RptGoesToItsFixedNameInTheDriveFolderAndIsReplaced) {
    const QString fixed = drivePath(QStringLiteral("EngTrain.RPT"));
    QFile old(fixed);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier export");
    old.close();
    const Printed printed = run({QStringLiteral("rpt"), QStringLiteral("--mode=practice"),
                                 QStringLiteral("--subject=ENG"), QStringLiteral("--class=B班")});
    EXPECT_EQ(printed.code, ExitCode::Normal) << printed.err.toStdString();
    EXPECT_EQ(printed.out, QStringLiteral("已匯出 1 筆成績至 %1\n").arg(fixed));
    const QStringList lines = unscrambledLines(fixed);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("姓名,系級簡稱,座號,繳交班級")));
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral(",成績,")));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("陳二,資一甲,6,B班,")));
    // 陳二's Average of 50 is followed by an empty field and then the receipt time written with
    // slashes instead of dashes.
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral(",50,,2024/05/03 08:00:00,")));

    // With --out the RPT goes to that path instead. Without --class both practice rows are
    // written, which gives a caption line plus two lines.
    const QString elsewhere = outPath(QStringLiteral("copy.RPT"));
    EXPECT_EQ(run({QStringLiteral("rpt"), QStringLiteral("--mode=practice"),
                   QStringLiteral("--subject=ENG"), QStringLiteral("--out"), elsewhere})
                  .code,
              ExitCode::Normal);
    EXPECT_EQ(unscrambledLines(elsewhere).size(), 3);
}

// The workbook holds all three CHN rows although only one is ticked. Row 1 holds captions and rows
// 2 to 4 the data in seat order, so 0201 lands in B4 and A5 is empty. R1 is the birth-date caption
// of the test layout.
TEST_F(ExportSubcommandTest, WorkbookCountsEveryRowAsTicked) {
    const QString path = outPath(QStringLiteral("book.xlsx"));
    const Printed printed = run({QStringLiteral("xlsx"), QStringLiteral("--mode=test"),
                                 QStringLiteral("--subject=CHN"), QStringLiteral("--out"), path});
    EXPECT_EQ(printed.code, ExitCode::Normal) << printed.err.toStdString();
    const std::optional<WorkbookReader> book = WorkbookReader::open(path);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->cell(QStringLiteral("B4"))->value, QStringLiteral("0201"));
    EXPECT_EQ(book->cell(QStringLiteral("R1"))->value, QStringLiteral("出生日期"));
    EXPECT_FALSE(book->cell(QStringLiteral("A5")));
}

// JPN matches no seeded row, so each format, RPT included, is refused with the same message and no
// file appears at --out.
TEST_F(ExportSubcommandTest, NoMatchingRowsWritesNothing) {
    for (const char* format : {"tsc", "xlsx", "rpt"}) {
        const QString path = outPath(QStringLiteral("none.") + QLatin1String(format));
        const Printed printed =
            run({QLatin1String(format), QStringLiteral("--mode=test"),
                 QStringLiteral("--subject=JPN"), QStringLiteral("--out"), path});
        EXPECT_EQ(printed.code, ExitCode::Refused) << format;
        EXPECT_EQ(printed.err, QStringLiteral("沒有符合條件的成績，未寫入檔案\n"));
        EXPECT_FALSE(QFileInfo::exists(path)) << format;
    }
}

// Once the database file is removed, the command fails with Failed and a not-found message before
// anything is written to the drive folder.
TEST_F(ExportSubcommandTest, AMissingDatabaseEndsWithTwo) {
    QFile::remove(Database::filePath(dataDir()));
    const Printed printed = run(
        {QStringLiteral("rpt"), QStringLiteral("--mode=test"), QStringLiteral("--subject=CHN")});
    EXPECT_EQ(printed.code, ExitCode::Failed);
    EXPECT_TRUE(printed.err.contains(QStringLiteral("找不到資料庫")));
    EXPECT_TRUE(QDir(drivePath(QString())).isEmpty());
}

// An --out inside a folder that does not exist passes every check, but the write fails; this gives
// Failed and an error starting with 無法匯出：.
TEST_F(ExportSubcommandTest, AFileThatCannotBeWrittenEndsWithTwo) {
    const Printed printed =
        run({QStringLiteral("tsc"), QStringLiteral("--mode=test"), QStringLiteral("--subject=CHN"),
             QStringLiteral("--out"), outPath(QStringLiteral("missing-folder/01.TSC"))});
    EXPECT_EQ(printed.code, ExitCode::Failed);
    EXPECT_TRUE(printed.err.startsWith(QStringLiteral("無法匯出：")));
}

// Starts the built program with the offscreen platform plugin so it needs no display; --data-dir
// comes before the export word. Only the ENG row 0103 qualifies, and ENG lines write 0 in the
// three error places, hence 0103,60,0,60,0,60,0.
TEST_F(ExportSubcommandTest, TheProgramRunsTheCommandWithoutADisplay) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    const QString path = outPath(QStringLiteral("cli.TSC"));
    program.start(QStringLiteral(SCORE_MONITOR_BIN),
                  {QStringLiteral("--data-dir"), dataDir(), QStringLiteral("export"),
                   QStringLiteral("tsc"), QStringLiteral("--mode"), QStringLiteral("test"),
                   QStringLiteral("--subject"), QStringLiteral("ENG"), QStringLiteral("--out"),
                   path});
    // Waits up to 60 seconds, so a program that hangs fails the test instead of blocking it.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), ExitCode::Normal) << program.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()),
              QStringLiteral("已匯出 1 筆成績至 %1\n").arg(path));
    EXPECT_EQ(readFile(path), QByteArray("0103,60,0,60,0,60,0\r\n"));
}
