#include "app/DemoClassroom.h"
#include "app/DemoMode.h"
#include "app/DemoScreenshots.h"
#include "core/AppContext.h"
#include "core/ExitCode.h"
#include "logic/export/ExportSubcommand.h"
#include "logic/oa/CatalogueSubcommand.h"
#include "logic/review/ImportSubcommand.h"
#include "logic/shell/BackupSubcommand.h"
#include "logic/shell/CommandLine.h"
#include "logic/shell/RestoreSubcommand.h"
#include "logic/shell/ScreenCheck.h"
#include "logic/shell/StartupSequence.h"
#include "logic/shell/SubcommandRegistry.h"
#include "logic/shell/WindowRegistry.h"
#include "server/ControlServer.h"
#include "server/ControlServerHub.h"
#include "server/OaDispatchServer.h"
#include "store/Database.h"
#include "store/ErrorLog.h"
#include "widgets/ConsoleDialogs.h"
#include "widgets/QtDialogs.h"
#include "widgets/QtTranslation.h"
#include "windows/classes/ClassesWindows.h"
#include "windows/monitor/MonitorWindow.h"
#include "windows/monitor/MonitorWindows.h"
#include "windows/monitor/SeatBoardView.h"
#include "windows/monitor/TestView.h"
#include "windows/oa/CompositionWindows.h"
#include "windows/oa/OaDispatchWindow.h"
#include "windows/oa/OaDispatchWindows.h"
#include "windows/review/ReviewWindows.h"
#include "windows/shell/MainWindow.h"
#include "windows/testfiles/TestfilesWindows.h"
#include "wire/DirectConnections.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {
QStringList rawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString environmentDataDir() {
    return qEnvironmentVariable(CommandLine::kDataDirVariable);
}

void print(FILE* stream, const QString& text) {
    if (text.isEmpty())
        return;
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// The program's icon on its frame and every work window (the menu entry's icon, in its sizes).
QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/score-monitor-%1.png").arg(size), QSize(size, size));
    return icon;
}

// Every module's command-line work.
void registerSubcommands(SubcommandRegistry& subcommands) {
    subcommands.add(std::make_unique<ExportSubcommand>());
    subcommands.add(std::make_unique<CatalogueSubcommand>());
    subcommands.add(std::make_unique<ImportSubcommand>());
    subcommands.add(std::make_unique<BackupSubcommand>());
    subcommands.add(std::make_unique<RestoreSubcommand>());
}

int runSubcommand(const CommandLine::Result& command, const SubcommandRegistry& subcommands) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = subcommands.find(command.subcommand)
                         ->run({command.dataDir, command.subcommandArguments, out, err});
    out.flush();
    err.flush();
    return code;
}

// Help, version, usage errors, --init-db and subcommands: print and end.
int runConsoleCommand(const CommandLine::Result& command, const SubcommandRegistry& subcommands) {
    if (command.action == CommandLine::Action::Subcommand)
        return runSubcommand(command, subcommands);
    if (command.action == CommandLine::Action::InitDatabase) {
        QString report;
        const int code = StartupSequence::initDatabase(command.dataDir, &report);
        print(code == ExitCode::Normal ? stdout : stderr, report);
        return code;
    }
    print(stdout, command.output);
    print(stderr, command.error);
    return command.exitCode;
}

// Qt warns on every start when the per-user runtime folder is not set (a root shell, a bare X
// server): give it a private one.
void useRuntimeFolder() {
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return;
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("score-monitor-runtime-%1").arg(getuid()));
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

// Every student connection's socket keeps a 16 KB receive block of which it uses a few hundred
// bytes. From the heap, thousands of them are resident page for page, each one's neighbours
// included; mapped on their own, only the pages written are. Blocks this large are rare
// otherwise (pictures, exports), and those are better given back to the system when freed too.
// SQLite's own large blocks come and go with every statement; it is asked to keep them small.
void mapSocketSizedBlocks() {
    constexpr int kSocketBlockBytes = 16 * 1024;
    mallopt(M_MMAP_THRESHOLD, kSocketBlockBytes);
    Database::keepSqliteBlocksSmall();
}

// The virtual platforms have no real screen.
bool isVirtualDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// Nobody answers a message box on a virtual platform, on the virtual screen scripts/run starts
// where there is no display (it sets SCORE_MONITOR_VIRTUAL_SCREEN=1), or while the demo takes
// its pictures: messages then go to the terminal, so a start-up failure ends the program
// instead of waiting for a click nobody can give.
bool nobodyAtTheScreen(const CommandLine::Result& command) {
    return isVirtualDisplay() ||
           qEnvironmentVariableIntValue(CommandLine::kVirtualScreenVariable) == 1 ||
           !command.screenshotDir.isEmpty();
}

// Ctrl+C in the terminal (SIGINT) and a polite kill (SIGTERM) end the console through its event
// loop, without the exit question: its windows, connections and database close in order while
// the display is still there (scripts/virtual-screen ends its screen only after the console), so
// nothing is cut off and the windowing system reports no broken connection. The handler only
// writes the signal's number to a pipe; the event loop reads it.
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void endOnSignals(QApplication& app) {
    if (::pipe2(signalPipe, O_CLOEXEC) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char number = 0;
        if (::read(signalPipe[0], &number, 1) == 1)
            QCoreApplication::exit(128 + number);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
} // namespace

int main(int argc, char** argv) {
    // What needs no display is served before the windowing system starts, so --init-db, --help
    // and usage errors work on a machine without one.
    SubcommandRegistry subcommands;
    registerSubcommands(subcommands);
    if (CommandLine::needsNoDisplay(rawArguments(argc, argv), &subcommands)) {
        QCoreApplication app(argc, argv);
        const CommandLine::Result command =
            CommandLine::parse(app.arguments(), environmentDataDir(), &subcommands);
        if (command.action != CommandLine::Action::Run)
            return runConsoleCommand(command, subcommands);
    }

    if (const std::optional<QString> missing = CommandLine::missingDisplay(
            rawArguments(argc, argv), QProcessEnvironment::systemEnvironment())) {
        print(stderr, *missing + QLatin1Char('\n'));
        return ExitCode::StartupFailed;
    }
    useRuntimeFolder();
    mapSocketSizedBlocks();
    QApplication app(argc, argv);
    useDirectConnections();
    const CommandLine::Result command =
        CommandLine::parse(app.arguments(), environmentDataDir(), &subcommands);
    if (command.action != CommandLine::Action::Run)
        return runConsoleCommand(command, subcommands);
    QtTranslation::install(app);
    QApplication::setWindowIcon(programIcon());
    endOnSignals(app);

    const bool headless = isVirtualDisplay();
    const bool terminalDialogs = nobodyAtTheScreen(command);
    std::unique_ptr<Dialogs> dialogs;
    QtDialogs* windowDialogs = nullptr;
    if (terminalDialogs) {
        dialogs = std::make_unique<ConsoleDialogs>();
    } else {
        auto qtDialogs = std::make_unique<QtDialogs>();
        windowDialogs = qtDialogs.get();
        dialogs = std::move(qtDialogs);
    }

    if (command.demo) {
        if (const Failure failure = DemoMode::prepare(command.dataDir)) {
            print(stderr, *failure + QLatin1Char('\n'));
            return ExitCode::StartupFailed;
        }
    }

    AppContext context;
    WindowRegistry registry;
    // The demo's classroom is on loopback addresses only.
    const QHostAddress listenAddress =
        command.demo ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any);
    ControlServerHub controlServer(context, *dialogs, listenAddress);
    registerMonitorWindows(registry, context, *dialogs, controlServer);
    registerClassesWindows(registry, context, *dialogs);
    registerTestfilesWindows(registry, context, *dialogs, controlServer);
    registerOaCompositionWindows(registry, context, *dialogs);
    registerReviewWindows(registry, context, *dialogs);
    // Opened by `--open oa-dispatch` (or the office-test demo), the console listens at once.
    registerOaDispatchWindows(registry, context, *dialogs, listenAddress,
                              command.openName == QLatin1String("oa-dispatch"));
    if (!command.openName.isEmpty()) {
        if (const auto error = CommandLine::checkOpenName(command.openName, registry.names())) {
            print(stderr, *error);
            return ExitCode::Refused;
        }
    }

    StartupSequence startup(context, *dialogs);
    if (const int failure = startup.run(command.dataDir)) {
        print(stderr, startup.failureLine() + QLatin1Char('\n'));
        return failure;
    }

    MainWindow window(context, registry, *dialogs);
    if (windowDialogs)
        windowDialogs->setParent(&window);
    if (headless)
        window.setScreenSizeSource(nullptr);
    window.setStartupWindow(command.openName);
    QObject::connect(
        &window, &MainWindow::startupFailed, &app,
        [&context](int code) {
            // Only the screen check ends the start-up with this code here; the log keeps it.
            if (code == ExitCode::StartupFailed)
                ErrorLog(context.settings)
                    .write(QStringLiteral("frm_MDI_Activate"), ScreenCheck::message(),
                           QString::number(code), QStringLiteral("無"));
            QCoreApplication::exit(code);
        },
        Qt::QueuedConnection);
    if (terminalDialogs) {
        // Scripts and tests that start the program wait for this line.
        QObject::connect(&window, &MainWindow::initialised, &app, [&command] {
            print(stderr, QStringLiteral("score-monitor 已就緒：%1\n").arg(command.dataDir));
        });
    }
    DemoClassroom classroom;
    QPointer<MonitorWindow> demoMonitor;
    std::unique_ptr<DemoScreenshots> screenshots;
    if (!command.screenshotDir.isEmpty())
        screenshots = std::make_unique<DemoScreenshots>(
            command.screenshotDir, DemoClassroom::kPcs, &window,
            [&window](const QString& name) { window.openAsMenu(name); });
    if (command.demo) {
        QObject::connect(&window, &MainWindow::initialised, &classroom, [&] {
            const bool office = command.officeDemo;
            demoMonitor = office ? nullptr : window.findChild<MonitorWindow*>();
            if (demoMonitor) {
                demoMonitor->testView().setRosterSize(DemoClassroom::kRoster);
                if (screenshots)
                    screenshots->watch(demoMonitor);
            }
            const QString simulator =
                DemoMode::simulatorPath(QCoreApplication::applicationDirPath());
            // The ports the consoles listen on (the settings may leave the choice to the system).
            auto* dispatch = window.findChild<OaDispatchWindow*>();
            const quint16 port = office ? (dispatch ? dispatch->server().port() : quint16(0))
                                        : controlServer.server().controlPort();
            const Failure failure =
                office ? classroom.startOffice(simulator, port) : classroom.start(simulator, port);
            if (!failure) {
                print(stderr,
                      QStringLiteral("示範教室已啟動（classroom-sim，PID %1）：%2 台%3電腦連線至 "
                                     "127.0.0.1:%4\n")
                          .arg(classroom.processId())
                          .arg(DemoClassroom::kPcs)
                          .arg(office ? QStringLiteral(" OA 測驗") : QString())
                          .arg(port));
                return;
            }
            print(stderr, *failure + QLatin1Char('\n'));
            if (screenshots)
                QCoreApplication::exit(ExitCode::Failed);
        });
        QObject::connect(&classroom, &DemoClassroom::finished, &classroom, [&](int exitCode) {
            print(stderr, screenshots ? QStringLiteral("示範教室已下課：收到的成績留在示範資料夾"
                                                       "中；拍完其餘的圖片後程式結束。\n")
                                      : QStringLiteral("示範教室已下課：收到的成績留在示範資料夾"
                                                       "中，監控視窗可繼續操作。\n"));
            if (demoMonitor)
                demoMonitor->showNotice(DemoClassroom::endedNotice(
                    exitCode, demoMonitor->testView().seatBoard()->board().handedIn(),
                    screenshots != nullptr));
            if (!screenshots)
                return;
            const QStringList missing = screenshots->finish();
            for (const QString& name : screenshots->saved())
                print(stderr, QStringLiteral("已存圖片：%1\n")
                                  .arg(QDir(command.screenshotDir).filePath(name)));
            if (!missing.isEmpty())
                print(
                    stderr,
                    QStringLiteral("沒有拍到的圖片：%1\n").arg(missing.join(QStringLiteral("、"))));
            QCoreApplication::exit(missing.isEmpty() && exitCode == 0 ? ExitCode::Normal
                                                                      : ExitCode::Failed);
        });
    }
    if (screenshots && headless) {
        // A virtual display has no screen of its own: the pictures show a 1280×1024 screen.
        window.setGeometry(0, 0, 1280, 1024);
        window.show();
        return app.exec();
    }
    window.showFillingScreen();
    return app.exec();
}
