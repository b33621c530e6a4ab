// bench-export: how long the score exports take for a large session and how much memory they
// need. Builds two data folders (a small and a large collection of test scores with their
// students) and
// - runs `score-monitor export` for the TSC file, the RPT file and the workbook on each, as a
//   school's script would run it: wall time, CPU time and peak memory of the whole program;
// - writes the same three files in this process from the large session's rows held in memory,
//   as the windows do from their grid once the teacher has named the file: the export itself.
#include "grids/ColumnLayout.h"
#include "grids/ReviewQuery.h"
#include "logic/export/ExportTable.h"
#include "logic/export/RptWriter.h"
#include "logic/export/TscWriter.h"
#include "logic/export/WorkbookWriter.h"
#include "store/Database.h"
#include "store/Sql.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {
// A row's name joins the family name chosen by i % 10, the given name chosen by i / 10 % 10 and
// the row number, so every name is distinct.
const char* const kFamilyNames[] = {"陳", "林", "黃", "張", "李", "王", "吳", "劉", "蔡", "楊"};
const char* const kGivenNames[] = {"怡君", "志明", "雅婷", "家豪", "佩珊",
                                   "俊傑", "宗翰", "欣怡", "承恩", "子涵"};

// exitCode stays −1 when the child could not be started or waited for, or did not exit normally;
// peakKb is filled only for a child program, bytes is the size of the written file.
struct Run {
    double wallMs = 0;
    double cpuMs = 0;
    long peakKb = 0;
    qint64 bytes = 0;
    int exitCode = -1;
};

// A data folder whose typing test collection holds `rows` Chinese scores in 40-seat sessions,
// each student in the register.
bool makeDataFolder(const QString& dir, int rows) {
    // A failed mkpath is turned into a Failure so both failures take the same report-and-return
    // path.
    const Failure failure = QDir().mkpath(dir) ? Database::create(dir)
                                               : Failure(QStringLiteral("cannot make the folder"));
    if (failure) {
        std::fprintf(stderr, "cannot create the database in %s: %s\n", qPrintable(dir),
                     qPrintable(*failure));
        return false;
    }
    // One transaction for all inserts, so tens of thousands of rows are written in a single
    // commit.
    Sql::transaction([rows] {
        for (int i = 0; i < rows; ++i) {
            // Row 4123 lands in session 4123 / 40 % 100 = 3 ("03") at seat 4123 % 40 + 1 = 4
            // ("04"), TestNum "0304"; session numbers repeat every 4000 rows.
            const QString session = QStringLiteral("%1").arg(i / 40 % 100, 2, 10, QLatin1Char('0'));
            const QString seat = QStringLiteral("%1").arg(i % 40 + 1, 2, 10, QLatin1Char('0'));
            const QString name = QString::fromUtf8(kFamilyNames[i % 10]) +
                                 QString::fromUtf8(kGivenNames[i / 10 % 10]) + QString::number(i);
            // IDs are distinct per row, so each score row has exactly one register row with the
            // same ID.
            const QString id = QStringLiteral("A%1").arg(100000000 + i);
            // Scores run from 40 to 100; Score1 and Score2 sit 5 below and above it, the overall
            // Score half a point above.
            const int score = 40 + i % 61;
            Sql::exec(
                QStringLiteral("INSERT INTO Temp_TestScore_Collection (Selected, ID, StuName, "
                               "TestNum, Tno, Keyin, Score1, Err1, Score2, Err2, TestDay, "
                               "Score, Err, SubtractScore, ErWords1, Erwords2, UploadDay, "
                               "LocalHostName, TestNumB) VALUES (0, ?, ?, ?, 'CHN0001', "
                               "'倉頡', ?, ?, ?, ?, '2024/05/01', ?, ?, '0.5', '的是在', "
                               "'了不', '2024-05-01 10:00:00', ?, ?)"),
                {id, name, session + seat, QString::number(score - 5), QString::number(i % 7),
                 QString::number(score + 5), QString::number(i % 5), score + 0.5,
                 QString::number(i % 6), QStringLiteral("PC-%1").arg(i % 40 + 1), session});
            Sql::exec(QStringLiteral("INSERT INTO Personal_Collection (ID, StuName, ClassName, "
                                     "ClassNum, Birthday) VALUES (?, ?, '資一甲', ?, "
                                     "'2008/03/04')"),
                      {id, name, seat});
        }
    });
    // The database is closed before the export program is run on this folder and before the next
    // folder is created.
    Database::close();
    return true;
}

// CPU time of this whole process, all threads together, for timing the in-process writers.
double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// The rows of the review window's opening view of the session's Chinese test scores, every row
// ticked: what the window's grid holds.
ExportTable heldRows() {
    const ReviewQuery query =
        ReviewQuery::opening(true, QStringLiteral("CHN"), QStringLiteral("*"));
    ExportTable table;
    table.subject = QStringLiteral("CHN");
    // mid(1) drops the query's first column, and each row below drops its first value the same
    // way, so values stay aligned with their columns.
    for (const QString& field : query.columnNames().mid(1))
        table.columns.append({field, ColumnLayout::reviewCaption(field, true, table.subject)});
    Sql::forEachRow(query.statement(), query.values(), [&table](const QVariantList& row) {
        // Every row is marked true, as if ticked in the grid.
        table.rows.append({row.mid(1), true});
    });
    return table;
}

// Writes every row of `table` with the writer `open` makes.
Run writeHeld(const ExportTable& table, const std::function<std::unique_ptr<ExportWriter>()>& open,
              const QString& path) {
    Run run;
    // The timing includes constructing the writer and its commit, not only the add calls.
    const double cpuStart = cpuMs();
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<ExportWriter> writer = open();
    for (const ExportTable::Row& row : table.rows)
        writer->add(row.values);
    writer->commit();
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.cpuMs = cpuMs() - cpuStart;
    // Read after commit so the size is the finished file's.
    run.bytes = QFileInfo(path).size();
    run.exitCode = 0;
    return run;
}

Run runExport(const QString& program, const QString& dataDir, const QString& format,
              const QString& out) {
    // argv[0] is the program path itself, since execv takes the path and the argument vector
    // separately.
    const QStringList arguments{program,
                                QStringLiteral("--data-dir"),
                                dataDir,
                                QStringLiteral("export"),
                                format,
                                QStringLiteral("--mode"),
                                QStringLiteral("test"),
                                QStringLiteral("--subject"),
                                QStringLiteral("CHN"),
                                QStringLiteral("--out"),
                                out};
    // The encoded bytes stay alive in `bytes` until execv, and the char pointers are taken only
    // after every argument has been added.
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& each : bytes)
        argv.push_back(each.data());
    argv.push_back(nullptr);

    Run run;
    // Flushed before fork: otherwise the child would inherit the buffered table text and write it
    // a second time when its stdout is reopened.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The child runs without a display and discards the program's standard output; if the
        // redirect or execv fails it exits 127, which main treats as a failed export.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!freopen("/dev/null", "w", stdout))
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 also returns the child's resource usage; a failed fork or wait leaves the Run at its
    // defaults, exitCode −1.
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return run;
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // User and system time added together; the microsecond parts may sum past a million, which the
    // division by 1000 still turns into correct milliseconds.
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    // ru_maxrss is in kilobytes on Linux; main divides by 1024 to print MB.
    run.peakKb = usage.ru_maxrss;
    // A child ended by a signal counts as exit code −1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.bytes = QFileInfo(out).size();
    return run;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times `score-monitor export` on a small and a large test session."));
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
                                        QStringLiteral("Rows of the large session (100000)."),
                                        QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption smallOption(QStringLiteral("small"),
                                         QStringLiteral("Rows of the small session (10000)."),
                                         QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption programOption(QStringLiteral("program"),
                                           QStringLiteral("The score-monitor program."),
                                           QStringLiteral("path"));
    const QCommandLineOption workOption(
        QStringLiteral("work"),
        QStringLiteral("Folder for the data folders and the exports "
                       "(default: a temporary folder, removed after)."),
        QStringLiteral("dir"));
    parser.addOptions({rowsOption, smallOption, programOption, workOption});
    parser.process(app);
    const int large = parser.value(rowsOption).toInt();
    const int small = parser.value(smallOption).toInt();
    const QString program = parser.value(programOption);
    // A zero or non-numeric --rows or --small parses to 0 and is rejected here, as is a --program
    // that is not an executable file.
    if (large <= 0 || small <= 0 || !QFileInfo(program).isExecutable()) {
        std::fputs("--rows and --small must be positive and --program the score-monitor program\n",
                   stderr);
        return 2;
    }
    QTemporaryDir temporary;
    // The temporary folder is always made but used only without --work; it is removed when main
    // returns, while a --work folder keeps its data.
    const QString work = parser.isSet(workOption) ? parser.value(workOption) : temporary.path();

    QFile loadFile(QStringLiteral("/proc/loadavg"));
    if (loadFile.open(QIODevice::ReadOnly)) {
        // The first field of /proc/loadavg is the one-minute average; above the number of online
        // CPUs, wall times include waiting.
        const QByteArray load = loadFile.readLine().split(' ').value(0);
        const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
        std::printf("load average at start: %s on %ld CPUs%s\n", load.constData(), cpus,
                    load.toDouble() > cpus ? " (busy: wall times include waiting for a CPU)" : "");
    }
    std::printf("%-6s %8s %10s %10s %10s %12s\n", "format", "rows", "wall ms", "cpu ms", "peak MB",
                "file bytes");
    struct Figures {
        Run small;
        Run large;
    };
    Figures tsc, rpt, xlsx;
    // The small session runs first, then the large one, each in its own folder named by its row
    // count.
    for (const int rows : {small, large}) {
        const QString dataDir = QDir(work).filePath(QStringLiteral("data-%1").arg(rows));
        if (!makeDataFolder(dataDir, rows))
            return 2;
        const struct {
            const char* format;
            Figures* figures;
        } formats[] = {{"tsc", &tsc}, {"rpt", &rpt}, {"xlsx", &xlsx}};
        for (const auto& each : formats) {
            const QString out =
                QDir(dataDir).filePath(QStringLiteral("scores.") + QLatin1String(each.format));
            const Run run = runExport(program, dataDir, QLatin1String(each.format), out);
            // Any export ending with a nonzero code stops the whole benchmark with exit code 2.
            if (run.exitCode != 0) {
                std::fprintf(stderr, "export %s failed with exit code %d\n", each.format,
                             run.exitCode);
                return 2;
            }
            (rows == small ? each.figures->small : each.figures->large) = run;
            std::printf("%-6s %8d %10.0f %10.0f %10.1f %12lld\n", each.format, rows, run.wallMs,
                        run.cpuMs, run.peakKb / 1024.0, static_cast<long long>(run.bytes));
        }
    }

    // The export itself, from rows held in memory, on the large session.
    const QString largeDir = QDir(work).filePath(QStringLiteral("data-%1").arg(large));
    QString detail;
    // Reopens the large session in this process to read the rows the in-process writers need.
    if (Database::open(largeDir, &detail) != Database::OpenResult::Ok) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(largeDir), qPrintable(detail));
        return 2;
    }
    // All rows are read into memory before any timing, so writeHeld measures only the writers.
    const ExportTable table = heldRows();
    std::printf("\nthe export from %lld rows held in memory (as the windows write them):\n",
                static_cast<long long>(table.rows.size()));
    std::printf("%-6s %10s %10s %12s\n", "format", "wall ms", "cpu ms", "file bytes");
    const QString held = QDir(work).filePath(QStringLiteral("held"));
    const struct {
        const char* format;
        std::function<std::unique_ptr<ExportWriter>()> open;
    } writers[] = {
        {"tsc",
         [&] {
             return std::make_unique<TscWriter>(held + QStringLiteral(".tsc"),
                                                ExportFile::Existing::Keep, table.fields(),
                                                table.subject);
         }},
        {"rpt",
         [&] {
             return std::make_unique<RptWriter>(held + QStringLiteral(".rpt"), table.columns);
         }},
        {"xlsx",
         [&] {
             return std::make_unique<WorkbookWriter>(
                 held + QStringLiteral(".xlsx"), ExportFile::Existing::Keep, table.columns, true);
         }},
    };
    Run heldTsc, heldXlsx;
    for (const auto& each : writers) {
        const Run run =
            writeHeld(table, each.open, held + QLatin1Char('.') + QLatin1String(each.format));
        std::printf("%-6s %10.0f %10.0f %12lld\n", each.format, run.wallMs, run.cpuMs,
                    static_cast<long long>(run.bytes));
        // Only the TSC and workbook runs feed the goals; the RPT run is printed for comparison.
        if (QLatin1String(each.format) == QLatin1String("tsc"))
            heldTsc = run;
        if (QLatin1String(each.format) == QLatin1String("xlsx"))
            heldXlsx = run;
    }
    Database::close();

    // Flat memory: the large session needs no more than a few MB above the small one.
    constexpr double kFlatMb = 16;
    // Compares the command's peak memory for the workbook between the two sessions: 60 MB small
    // and 70 MB large gives 10 MB, under the 16 MB allowed.
    const double growthMb = (xlsx.large.peakKb - xlsx.small.peakKb) / 1024.0;
    // The speed goals use the in-process writes; the command's times are printed beside them for
    // comparison only.
    const bool tscFast = heldTsc.wallMs < 1000;
    const bool xlsxFast = heldXlsx.wallMs < 5000;
    const bool flat = growthMb < kFlatMb;
    std::printf("\ngoals (%d rows):\n", large);
    std::printf("  TSC export under 1 s:      %s (%.0f ms; the command: %.0f ms, %.0f ms CPU)\n",
                tscFast ? "met" : "MISSED", heldTsc.wallMs, tsc.large.wallMs, tsc.large.cpuMs);
    std::printf("  workbook export under 5 s: %s (%.0f ms; the command: %.0f ms, %.0f ms CPU)\n",
                xlsxFast ? "met" : "MISSED", heldXlsx.wallMs, xlsx.large.wallMs, xlsx.large.cpuMs);
    std::printf("  workbook memory flat:      %s (the command's peak %+.1f MB from %d to %d rows, "
                "allowed %.0f)\n",
                flat ? "met" : "MISSED", growthMb, small, large, kFlatMb);
    // Exits 0 only when all three goals are met.
    return tscFast && xlsxFast && flat ? 0 : 1;
}
