#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QProcessEnvironment;
class SubcommandRegistry;

// The program's command line: where the data folder is, whether to create the database, and which
// work window to open once the console has started.
class CommandLine {
public:
    enum class Action {
        Run,          // start the console
        InitDatabase, // create the database and end
        Subcommand,   // run `subcommand` with `subcommandArguments` and end
        Exit,         // help, version or a usage error: print `output`/`error` and end
    };

    struct Result {
        Action action = Action::Run;
        int exitCode = 0;
        QString output; // for standard output (help, version)
        QString error;  // for standard error (usage errors)
        QString dataDir;
        QString openName;
        // --demo: the monitoring window over a simulated classroom, in DIR/demo.
        bool demo = false;
        // --demo oa: the office-test dispatch console over simulated office-test PCs instead.
        bool officeDemo = false;
        // --screenshot DIR (with --demo): where the demo's pictures go; the program ends with the
        // demo.
        QString screenshotDir;
        QString subcommand;
        QStringList subcommandArguments;
    };

    // The environment variable that names the data folder when --data-dir is not given.
    static constexpr const char* kDataDirVariable = "SCORE_MONITOR_DATA";
    // Set to 1 when the screen is one nobody looks at (scripts/run starts one where there is no
    // display): messages go to the terminal and questions are answered No.
    static constexpr const char* kVirtualScreenVariable = "SCORE_MONITOR_VIRTUAL_SCREEN";

    // `arguments` includes the program name first, as QCoreApplication::arguments() does.
    // `environmentDataDir` is the value of SCORE_MONITOR_DATA (empty when unset). The first
    // argument that is neither an option nor an option's value names a subcommand of
    // `subcommands`; the arguments after it are the subcommand's own.
    static Result parse(const QStringList& arguments, const QString& environmentDataDir,
                        const SubcommandRegistry* subcommands = nullptr);

    // True when the arguments ask for something that needs no display (help, version, creating
    // the database, or a usage error), so the program can answer without starting the windowing
    // system. A command line with Qt's own single-dash options (-platform, -style, ...) is left
    // to the windowing system, which removes them before the program's own parsing.
    static bool needsNoDisplay(const QStringList& arguments,
                               const SubcommandRegistry* subcommands = nullptr);

    // A line for the terminal when the windowing system would find no display (no DISPLAY or
    // WAYLAND_DISPLAY, and no platform chosen with QT_QPA_PLATFORM or -platform); nullopt when
    // there is one. Without this check Qt aborts.
    static std::optional<QString> missingDisplay(const QStringList& arguments,
                                                 const QProcessEnvironment& environment);

    // --data-dir when given, else SCORE_MONITOR_DATA, else ~/ScoreMonitor; always absolute.
    static QString dataDirFrom(const QString& option, const QString& environmentDataDir);

    // The work windows --open accepts, each opened as its menu item would.
    static QStringList openableWindows();
    // An error message when `name` is not one of the openable windows that `registered` holds.
    static std::optional<QString> checkOpenName(const QString& name, const QStringList& registered);
};
