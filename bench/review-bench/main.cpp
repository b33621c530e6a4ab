// bench-review: the review window and the review import over a full year of collected scores.
//
//   bench-review [--rows N] [--repeat R] [--program PATH]
//
// Builds a database in a temporary folder with N collected test scores (and N practice scores),
// and a permanent record already holding N reviewed scores of each kind, then measures, each R
// times on a fresh copy of that database:
//   - the whole view in the review window: opening it (clearing the ticks, reading the view)
//     until every row of the view is in its grid, the grid laid out for them and its last screen
//     painted; on the way, the time to its first screen;
//   - the import of N ticked rows: Importsub alone (reading the ticked rows, matching each against
//     the permanent table, writing, the duplicates file, one transaction), and the whole
//     "覆核已選取成績" command around it (duplicate seat check, import, the view opened again);
//   - the `import` command of the program (PATH, by default the score-monitor built beside the
//     benchmark) over the same rows: start-up, duplicate seat check, import, report.
// Prints the load average, the median and the slowest run of each with its CPU time, and exits 1
// when a goal is missed: the whole view under 1 s, Importsub under 3 s (median wall time; on a
// busy machine the CPU time tells what the work itself took).
#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "grids/ReviewQuery.h"
#include "logic/review/ReviewCommands.h"
#include "logic/review/ScoreImport.h"
#include "RunFigures.h"
#include "store/Database.h"
#include "store/Sql.h"
#include "widgets/ConsoleDialogs.h"
#include "windows/review/ReviewWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {
QTextStream out(stdout);

const char* const kNames[] = {"陳怡君", "林志明", "黃雅婷", "張家豪", "李佩珊",
                              "王俊傑", "吳宗翰", "劉欣怡", "蔡承恩", "楊子涵"};

// Student i: the same name, ID and seat in the collected and the permanent tables.
QString name(int i) {
    return QString::fromUtf8(kNames[i % 10]) + QString::number(i / 10);
}
QString id(int i) {
    return QStringLiteral("F%1").arg(100000000 + i);
}
// A seat number is the two-digit session and a two-digit seat, so a view holds at most this many
// scores without a repeated one; the import commands refuse a view with repeats.
constexpr int kSeatNumbers = 99 * 99;

// The session of the collected score i, and its seat number: unique for the first kSeatNumbers
// scores, so a view of no more passes the duplicate seat check.
QString session(int i) {
    return QStringLiteral("%1").arg(i % 99 + 1, 2, 10, QLatin1Char('0'));
}
QString seat(int i) {
    return session(i) + QStringLiteral("%1").arg(i / 99 % 99 + 1, 2, 10, QLatin1Char('0'));
}

// The collected scores of the year and what was reviewed before: the first half of the
// students are on record, half of them with a lower score than the new one.
void fill(int rows) {
    Sql::transaction([rows] {
        const QString test = QStringLiteral(
            "INSERT INTO Temp_TestScore_Collection (Selected, ID, StuName, TestNum, Tno, Keyin, "
            "Score1, Err1, Score2, Err2, TestDay, Score, Err, SubtractScore, ErWords1, Erwords2, "
            "UploadDay, LocalHostName, TestNumB) VALUES (0, ?, ?, ?, 'CHN0001', '倉頡', '78', "
            "'1', '82', '3', '2025/3/1', ?, '2', '1', '的了', '在是', '2025-03-01 09:00:00', "
            "'PC05', ?)");
        const QString practice = QStringLiteral(
            "INSERT INTO Temp_Homescore (Selected, ID, StuName, Topic, Tno, Keyin, UseTime, "
            "SubtractScore, TotalChr, RightChr, ErrChr, ErrPercen, Average, TestDate, ErWords, "
            "UploadDay, LocalHostName, ClassNameB, ClassNum, ClassName) VALUES (0, ?, ?, '單元一', "
            "'CHN0101', '倉頡', '10:00', '1', '420', '400', '20', '4.8', ?, '2025/3/2', '的了', "
            "'2025-03-02 10:00:00', 'PC07', ?, ?, ?)");
        const QString reviewedTest = QStringLiteral(
            "INSERT INTO TestScore_Collection (StuName, TestNum, Tno, score, Keyin, ID, Serial) "
            "VALUES (?, ?, 'CHN0001', ?, '倉頡', ?, 'S')");
        const QString reviewedPractice =
            QStringLiteral("INSERT INTO Chn_Homescore (Subject, StuName, ID, Average, Keyin, "
                           "Serial) VALUES ('中文輸入', ?, ?, ?, '倉頡', 'B')");
        for (int i = 0; i < rows; ++i) {
            const int score = 50 + i % 50;
            const QString className = QStringLiteral("資%1").arg(i % 40);
            Sql::exec(test, {id(i), name(i), seat(i), score, session(i)});
            Sql::exec(practice, {id(i), name(i), score, className, i % 50 + 1, className});
            // Another year's student keeps the permanent table at N rows.
            const int stored = i < rows / 2 ? i : rows + i;
            const int storedScore = i % 2 == 0 ? score - 5 : score + 5;
            Sql::exec(reviewedTest, {name(stored), seat(stored), storedScore, id(stored)});
            Sql::exec(reviewedPractice, {name(stored), id(stored), storedScore});
        }
    });
}

// Wall and CPU milliseconds of each run of a phase: a busy machine stretches the one, the work
// itself shows in the other.
struct Phase {
    std::vector<double> wall;
    std::vector<double> cpu;
};

double elapsed(const std::function<void()>& work, Phase* phase = nullptr) {
    QElapsedTimer timer;
    const double cpu = RunFigures::cpuMilliseconds();
    timer.start();
    work();
    const double wall = timer.nsecsElapsed() / 1e6;
    if (phase) {
        phase->wall.push_back(wall);
        phase->cpu.push_back(RunFigures::cpuMilliseconds() - cpu);
    }
    return wall;
}

AppContext contextFor(const QString& dir, bool testMode) {
    AppContext context(Settings::defaults(dir));
    context.mode.testMode = testMode;
    context.mode.subMode = testMode ? QStringLiteral("Keyin_Test") : QStringLiteral("Keyin_Train");
    context.review.subject = QStringLiteral("CHN");
    context.review.session = QStringLiteral("*");
    context.review.className = QStringLiteral("*");
    context.review.target = QStringLiteral("B");
    return context;
}

// Importsub as the window runs it on its ticked rows: every collected row ticked.
void importsub(const QString& dir, bool testMode, Phase* phase, int* imported, int* duplicates) {
    Sql::exec(QStringLiteral("UPDATE %1 SET Selected = 1").arg(ReviewQuery::table(testMode)));
    ScoreImport::Request request;
    request.testMode = testMode;
    request.subject = QStringLiteral("CHN");
    request.label = testMode ? QStringLiteral("S") : QStringLiteral("B");
    request.fileLabel = request.label;
    request.driveDir = dir;
    elapsed(
        [&] {
            const ReviewQuery ticked = ReviewQuery::ticked(testMode, request.subject);
            const ScoreImport::Result result = ScoreImport::run(request, ticked);
            *imported = result.imported;
            *duplicates = result.duplicates;
        },
        phase);
}

// Opens the review window on every collected test score and shows all of them: the window reads
// its first screen at once and the rest on the next pass of the event loop, as for the teacher;
// the phase ends when the grid holds every row, is laid out for them and shows the last one.
// Returns the rows in the grid.
int openWholeView(AppContext& context, Dialogs& dialogs, Phase* firstScreen, Phase* wholeView) {
    QElapsedTimer timer;
    const double cpu = RunFigures::cpuMilliseconds();
    timer.start();
    ReviewWindow window(context, dialogs);
    window.resize(1280, 800);
    window.show();
    // Painting the window is its first screen.
    window.grab();
    firstScreen->wall.push_back(timer.nsecsElapsed() / 1e6);
    firstScreen->cpu.push_back(RunFigures::cpuMilliseconds() - cpu);
    while (!window.commands().model().isComplete())
        QCoreApplication::processEvents();
    // The grid lays itself out for the new rows on the pass after they came.
    QCoreApplication::processEvents();
    window.grid()->scrollToBottom();
    window.grab();
    wholeView->wall.push_back(timer.nsecsElapsed() / 1e6);
    wholeView->cpu.push_back(RunFigures::cpuMilliseconds() - cpu);
    return window.grid()->model()->rowCount();
}

// CPU milliseconds of the finished child processes.
double childCpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The program's import of every collected Chinese test score, as a school's script runs it.
bool importCommand(const QString& program, const QString& dir, Phase* phase) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    const double cpu = childCpuMilliseconds();
    timer.start();
    process.start(program,
                  {QStringLiteral("--data-dir"), dir, QStringLiteral("import"),
                   QStringLiteral("--mode"), QStringLiteral("test"), QStringLiteral("--subject"),
                   QStringLiteral("CHN"), QStringLiteral("--target"), QStringLiteral("S")});
    const bool finished = process.waitForFinished(600000);
    phase->wall.push_back(timer.nsecsElapsed() / 1e6);
    phase->cpu.push_back(childCpuMilliseconds() - cpu);
    if (!finished || process.exitCode() != 0) {
        std::fprintf(stderr, "import command failed: %s\n",
                     process.readAllStandardError().constData());
        return false;
    }
    return true;
}

void report(const char* what, const Phase& phase, double goal) {
    out << QStringLiteral("%1  median %2 ms, slowest %3 ms, CPU median %4 ms")
               .arg(QString::fromUtf8(what), -44)
               .arg(RunFigures::percentile(phase.wall, 50), 6, 'f', 0)
               .arg(RunFigures::percentile(phase.wall, 100), 6, 'f', 0)
               .arg(RunFigures::percentile(phase.cpu, 50), 6, 'f', 0);
    if (goal > 0)
        out << QStringLiteral("  (goal < %1 ms)").arg(goal);
    out << Qt::endl;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("collected rows"),
                                        QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"), QStringLiteral("runs"),
                                          QStringLiteral("R"), QStringLiteral("3"));
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("the score-monitor program"),
        QStringLiteral("PATH"),
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("../../src/app/score-monitor")));
    parser.addOptions({rowsOption, repeatOption, programOption});
    parser.addHelpOption();
    parser.process(app);
    const int rows = parser.value(rowsOption).toInt();
    const int repeat = std::max(1, parser.value(repeatOption).toInt());
    const QString program = QFileInfo(parser.value(programOption)).absoluteFilePath();
    const bool withProgram = QFileInfo(program).isExecutable();
    // Beyond that many scores the view repeats a seat number and both import commands stop at
    // their duplicate seat check.
    const bool commandsRun = rows <= kSeatNumbers;

    QFile loadFile(QStringLiteral("/proc/loadavg"));
    if (loadFile.open(QIODevice::ReadOnly)) {
        const double load = loadFile.readLine().split(' ').value(0).toDouble();
        const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
        out << QStringLiteral("load average at start: %1 on %2 CPUs%3")
                   .arg(load)
                   .arg(cpus)
                   .arg(load > cpus ? QStringLiteral(" (busy: wall times include waiting for a "
                                                     "CPU)")
                                    : QString())
            << Qt::endl;
    }

    QTemporaryDir work;
    const QString templateDir = QDir(work.path()).filePath(QStringLiteral("template"));
    const QString runDir = QDir(work.path()).filePath(QStringLiteral("run"));
    QDir().mkpath(templateDir);
    QDir().mkpath(runDir);
    if (const Failure failure = Database::create(templateDir)) {
        std::fprintf(stderr, "%s\n", qPrintable(*failure));
        return 2;
    }
    const double setup = elapsed([rows] { fill(rows); });
    Database::close();
    out << QStringLiteral("bench-review: %1 collected test and practice scores, %1 reviewed of "
                          "each on record (set up in %2 s), %3 runs")
               .arg(rows)
               .arg(setup / 1000, 0, 'f', 1)
               .arg(repeat)
        << Qt::endl;
    if (!commandsRun)
        out << QStringLiteral("the import commands are not run: a view of more than %1 scores "
                              "repeats a seat number, and they stop at their duplicate seat check")
                   .arg(kSeatNumbers)
            << Qt::endl;

    // Messages go nowhere: the benchmark measures, nobody reads them.
    QBuffer discard;
    discard.open(QIODevice::WriteOnly);
    ConsoleDialogs dialogs(&discard);
    Phase firstScreen;
    Phase wholeView;
    Phase importTest;
    Phase importPractice;
    Phase command;
    Phase importProgram;
    int imported = 0;
    int duplicates = 0;
    const auto freshCopy = [&] {
        Database::close();
        QFile::remove(Database::filePath(runDir));
        QFile::copy(Database::filePath(templateDir), Database::filePath(runDir));
        QString detail;
        return Database::open(runDir, &detail) == Database::OpenResult::Ok;
    };
    for (int run = 0; run < repeat; ++run) {
        if (!freshCopy())
            return 2;
        AppContext context = contextFor(runDir, true);
        const int shown = openWholeView(context, dialogs, &firstScreen, &wholeView);
        if (shown != rows) {
            std::fprintf(stderr, "the review window shows %d of the %d rows\n", shown, rows);
            return 2;
        }
        importsub(runDir, true, &importTest, &imported, &duplicates);
        out << QStringLiteral("  run %1: test import %2 taken, %3 duplicates; ")
                   .arg(run + 1)
                   .arg(imported)
                   .arg(duplicates);
        importsub(runDir, false, &importPractice, &imported, &duplicates);
        out << QStringLiteral("practice import %1 taken, %2 duplicates")
                   .arg(imported)
                   .arg(duplicates)
            << Qt::endl;

        if (!commandsRun)
            continue;
        if (!freshCopy())
            return 2;
        ReviewCommands::Hooks hooks;
        hooks.askTarget = [] {
            return true;
        };
        hooks.editSeats = [](const QList<qint64>&) {
        };
        ReviewCommands commands(context, dialogs, hooks);
        commands.open();
        commands.toggleSelectAll();
        elapsed([&] { commands.importTicked(); }, &command);

        if (withProgram) {
            if (!freshCopy())
                return 2;
            Database::close();
            if (!importCommand(program, runDir, &importProgram))
                return 2;
        }
    }
    Database::close();

    report("the whole view in the review window", wholeView, 1000);
    report("  of it, the first screen", firstScreen, 0);
    report("Importsub, test scores", importTest, 3000);
    report("Importsub, practice scores", importPractice, 3000);
    if (commandsRun)
        report("the import command (check, import, view again)", command, 0);
    if (commandsRun && withProgram)
        report("score-monitor import (start, check, import)", importProgram, 0);
    const bool met = RunFigures::percentile(wholeView.wall, 50) < 1000 &&
                     RunFigures::percentile(importTest.wall, 50) < 3000 &&
                     RunFigures::percentile(importPractice.wall, 50) < 3000;
    out << (met ? QStringLiteral("goals met") : QStringLiteral("GOAL MISSED")) << Qt::endl;
    return met ? 0 : 1;
}
