/*
 * Tests CommandLine's static helpers. parse turns the arguments and the data folder value from the
 * environment into a Result: an action, an exit code, a data folder, a window name, and a
 * subcommand with its arguments. needsNoDisplay, checkOpenName, openableWindows and missingDisplay
 * are tested too. Each case puts a program name in front of its arguments, because the helpers
 * take the whole argument list with the program name first. Subcommand parsing goes through a
 * SubcommandRegistry that holds a RecordingSubcommand named backup. One test also reads the README
 * at SCORE_MONITOR_README to check that every openable window is named there.
 */
#include "logic/shell/CommandLine.h"
#include "core/ExitCode.h"
#include "logic/shell/SubcommandRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <memory>

#include <gtest/gtest.h>

namespace {
// Which fields the loop checks depends on action: for Exit only exitCode and errorContains,
// otherwise exitCode, dataDir and openName.
struct ParseCase {
    const char* label;
    QStringList arguments; // without the program name
    // Passed as parse's second argument. An empty value behaves as if none were given: the first
    // case expects the home default.
    QString environment;
    CommandLine::Action action;
    int exitCode;
    QString dataDir; // expected absolute data folder for Run/InitDatabase
    QString openName;
    QString errorContains; // for usage errors
};

// Builds the expected default folder under the user's home directory.
QString home(const QString& name) {
    return QDir::home().filePath(name);
}
} // namespace

TEST(CommandLine, ParsesOptionsDataFolderAndUsageErrors) {
    // Taken before the cases because the relative-folder case expects the current directory plus
    // /rel/dir.
    const QString cwd = QDir::currentPath();
    // The precedence runs --data-dir, then the environment, then ~/ScoreMonitor. A trailing slash
    // is dropped, so /data/x/ becomes /data/x, and both "--data-dir X" and "--data-dir=X" are
    // accepted. Each usage error must give Refused and name the word it rejects.
    const ParseCase cases[] = {
        {"defaults to ~/ScoreMonitor",
         {},
         {},
         CommandLine::Action::Run,
         0,
         home(QStringLiteral("ScoreMonitor")),
         {},
         {}},
        {"environment names the folder",
         {},
         QStringLiteral("/srv/score"),
         CommandLine::Action::Run,
         0,
         QStringLiteral("/srv/score"),
         {},
         {}},
        {"--data-dir beats the environment",
         {QStringLiteral("--data-dir"), QStringLiteral("/data/x/")},
         QStringLiteral("/srv/score"),
         CommandLine::Action::Run,
         0,
         QStringLiteral("/data/x"),
         {},
         {}},
        {"relative folder made absolute",
         {QStringLiteral("--data-dir=rel/dir")},
         {},
         CommandLine::Action::Run,
         0,
         cwd + QStringLiteral("/rel/dir"),
         {},
         {}},
        {"--init-db",
         {QStringLiteral("--init-db"), QStringLiteral("--data-dir"), QStringLiteral("/d")},
         {},
         CommandLine::Action::InitDatabase,
         0,
         QStringLiteral("/d"),
         {},
         {}},
        {"--open",
         {QStringLiteral("--open"), QStringLiteral("classes")},
         QStringLiteral("/e"),
         CommandLine::Action::Run,
         0,
         QStringLiteral("/e"),
         QStringLiteral("classes"),
         {}},
        {"unknown option",
         {QStringLiteral("--bogus")},
         {},
         CommandLine::Action::Exit,
         ExitCode::Refused,
         {},
         {},
         QStringLiteral("bogus")},
        {"stray argument",
         {QStringLiteral("monitor")},
         {},
         CommandLine::Action::Exit,
         ExitCode::Refused,
         {},
         {},
         QStringLiteral("monitor")},
        {"empty data folder",
         {QStringLiteral("--data-dir="), QStringLiteral("--init-db")},
         {},
         CommandLine::Action::Exit,
         ExitCode::Refused,
         {},
         {},
         QStringLiteral("--data-dir")},
        {"--open without a name",
         {QStringLiteral("--open")},
         {},
         CommandLine::Action::Exit,
         ExitCode::Refused,
         {},
         {},
         QStringLiteral("open")},
        {"--demo with a word that names no demo",
         {QStringLiteral("--demo"), QStringLiteral("foo")},
         {},
         CommandLine::Action::Exit,
         ExitCode::Refused,
         {},
         {},
         QStringLiteral("不明的示範「foo」")},
        {"--init-db with --open",
         {QStringLiteral("--init-db"), QStringLiteral("--open"), QStringLiteral("monitor")},
         {},
         CommandLine::Action::Exit,
         ExitCode::Refused,
         {},
         {},
         QStringLiteral("--init-db")},
    };
    for (const ParseCase& test : cases) {
        SCOPED_TRACE(test.label);
        const CommandLine::Result result = CommandLine::parse(
            QStringList{QStringLiteral("score-monitor")} + test.arguments, test.environment);
        EXPECT_EQ(result.action, test.action);
        EXPECT_EQ(result.exitCode, test.exitCode);
        // An Exit for a usage error must write only to error, never to output.
        if (test.action == CommandLine::Action::Exit) {
            EXPECT_TRUE(result.error.contains(test.errorContains)) << result.error.toStdString();
            EXPECT_TRUE(result.output.isEmpty());
        } else {
            EXPECT_EQ(result.dataDir, test.dataDir);
            EXPECT_EQ(result.openName, test.openName);
            EXPECT_TRUE(result.error.isEmpty());
        }
    }
}

// Help must name every option, the SCORE_MONITOR_DATA variable and the exit code heading, and list
// the codes as the digits 1 and 2 padded with two spaces on each side.
TEST(CommandLine, HelpListsOptionsAndExitCodesVersionNamesTheRelease) {
    const CommandLine::Result help =
        CommandLine::parse({QStringLiteral("score-monitor"), QStringLiteral("--help")}, {});
    EXPECT_EQ(help.action, CommandLine::Action::Exit);
    EXPECT_EQ(help.exitCode, ExitCode::Normal);
    for (const char* text :
         {"--data-dir", "--init-db", "--open", "SCORE_MONITOR_DATA", "結束代碼", "  1  ", "  2  "})
        EXPECT_TRUE(help.output.contains(QString::fromUtf8(text))) << text;

    const CommandLine::Result version =
        CommandLine::parse({QStringLiteral("score-monitor"), QStringLiteral("-v")}, {});
    EXPECT_EQ(version.exitCode, ExitCode::Normal);
    // SCORE_MONITOR_VERSION is a macro given to the test build, so -v must print the release the
    // build was made from.
    EXPECT_TRUE(version.output.contains(QStringLiteral(SCORE_MONITOR_VERSION)));
}

// needsNoDisplay is true for runs answered on the console without a window: help, version,
// --init-db and usage errors. It is false whenever a window is going to open.
TEST(CommandLine, AnswersWithoutDisplayOnlyWhenNoWindowIsNeeded) {
    const struct {
        QStringList arguments;
        bool consoleOnly;
    } cases[] = {
        {{}, false},
        {{QStringLiteral("--data-dir"), QStringLiteral("/d")}, false},
        {{QStringLiteral("--open"), QStringLiteral("monitor")}, false},
        {{QStringLiteral("--help")}, true},
        {{QStringLiteral("-v")}, true},
        {{QStringLiteral("--data-dir"), QStringLiteral("/d"), QStringLiteral("--init-db")}, true},
        {{QStringLiteral("--bogus")}, true},
        // Qt's own options are removed by the windowing system before our parsing.
        {{QStringLiteral("-platform"), QStringLiteral("offscreen")}, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(CommandLine::needsNoDisplay(QStringList{QStringLiteral("score-monitor")} +
                                              test.arguments),
                  test.consoleOnly);
    }
}

// An empty optional means the name is accepted. Matching is case-sensitive, so Monitor is refused.
// collection is registered but still refused, so being registered is not enough. The error lists
// only the accepted names, in registered order.
TEST(CommandLine, OpenNameMustBeAnOpenableRegisteredWindow) {
    const QStringList registered = {QStringLiteral("monitor"), QStringLiteral("classes"),
                                    QStringLiteral("collection"), QStringLiteral("review")};
    EXPECT_FALSE(CommandLine::checkOpenName(QStringLiteral("monitor"), registered));
    EXPECT_FALSE(CommandLine::checkOpenName(QStringLiteral("classes"), registered));
    EXPECT_FALSE(CommandLine::checkOpenName(QStringLiteral("review"), registered));
    for (const QString& name : {QStringLiteral("sessions"), QStringLiteral("collection"),
                                QStringLiteral("Monitor"), QStringLiteral("../x")}) {
        const auto error = CommandLine::checkOpenName(name, registered);
        ASSERT_TRUE(error) << name.toStdString();
        EXPECT_TRUE(error->contains(name));
        EXPECT_TRUE(error->contains(QStringLiteral("monitor, classes, review")))
            << error->toStdString();
    }
}

namespace {
// The smallest subcommand possible: only its name and its usage line matter to parsing, and run
// just reports Normal.
class RecordingSubcommand : public Subcommand {
public:
    QString name() const override { return QStringLiteral("backup"); }
    QStringList usage() const override { return {QStringLiteral("backup FILE  寫入備份")}; }
    int run(const SubcommandRun&) override { return ExitCode::Normal; }
};
} // namespace

TEST(CommandLine, SubcommandsTakeTheArgumentsAfterTheirName) {
    SubcommandRegistry subcommands;
    subcommands.add(std::make_unique<RecordingSubcommand>());
    const QString program = QStringLiteral("score-monitor");

    // Options before the subcommand name are the program's own, here --data-dir. Everything after
    // the name, including --mode, which parse itself does not know, goes to the subcommand
    // unchanged.
    const CommandLine::Result run = CommandLine::parse(
        {program, QStringLiteral("--data-dir"), QStringLiteral("/tmp/school"),
         QStringLiteral("backup"), QStringLiteral("--mode"), QStringLiteral("/tmp/copy.rer")},
        {}, &subcommands);
    EXPECT_EQ(run.action, CommandLine::Action::Subcommand);
    EXPECT_EQ(run.subcommand, QStringLiteral("backup"));
    EXPECT_EQ(run.dataDir, QStringLiteral("/tmp/school"));
    EXPECT_EQ(run.subcommandArguments,
              (QStringList{QStringLiteral("--mode"), QStringLiteral("/tmp/copy.rer")}));
    EXPECT_TRUE(CommandLine::needsNoDisplay({program, QStringLiteral("backup")}, &subcommands));

    // A misspelled subcommand is refused, and the error names both the unknown word and the
    // registered subcommands.
    const CommandLine::Result unknown =
        CommandLine::parse({program, QStringLiteral("restor")}, {}, &subcommands);
    EXPECT_EQ(unknown.action, CommandLine::Action::Exit);
    EXPECT_EQ(unknown.exitCode, ExitCode::Refused);
    EXPECT_TRUE(unknown.error.contains(QStringLiteral("restor")));
    EXPECT_TRUE(unknown.error.contains(QStringLiteral("backup")));

    // --init-db together with a subcommand is refused as a usage error.
    const CommandLine::Result mixed = CommandLine::parse(
        {program, QStringLiteral("--init-db"), QStringLiteral("backup")}, {}, &subcommands);
    EXPECT_EQ(mixed.exitCode, ExitCode::Refused);

    // Help has to include each registered subcommand's usage line.
    const CommandLine::Result help =
        CommandLine::parse({program, QStringLiteral("--help")}, {}, &subcommands);
    EXPECT_TRUE(help.output.contains(QStringLiteral("backup FILE  寫入備份")));
}

// One list of openable windows: --open accepts each, --help and the README name each.
TEST(CommandLine, EveryOpenableWindowIsAcceptedAndNamedInHelpAndReadme) {
    QFile readme(QStringLiteral(SCORE_MONITOR_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString readmeText = QString::fromUtf8(readme.readAll());
    const QString help =
        CommandLine::parse({QStringLiteral("score-monitor"), QStringLiteral("--help")}, {}).output;
    const QStringList names = CommandLine::openableWindows();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(CommandLine::checkOpenName(name, names).has_value());
        // Help lists each window indented by two spaces and followed by a space. The README writes
        // each one in backticks.
        EXPECT_TRUE(help.contains(QStringLiteral("  ") + name + QLatin1Char(' ')));
        EXPECT_TRUE(readmeText.contains(QLatin1Char('`') + name + QLatin1Char('`')));
    }
    // The refusal for an unknown name must list every openable window.
    const std::optional<QString> refused = CommandLine::checkOpenName(QStringLiteral("x"), names);
    ASSERT_TRUE(refused.has_value());
    for (const QString& name : names)
        EXPECT_TRUE(refused->contains(name));
}

// A platform that needs a display which is not there is explained instead of aborting in Qt.
TEST(CommandLine, AMissingDisplayIsFoundForThePlatformAskedFor) {
    const struct {
        const char* label;
        QStringList arguments;
        QStringList environment; // NAME=VALUE
        bool missing;
    } cases[] = {
        {"nothing set", {}, {}, true},
        {"an X display", {}, {"DISPLAY=:0"}, false},
        {"a Wayland display", {}, {"WAYLAND_DISPLAY=wayland-0"}, false},
        {"offscreen", {}, {"QT_QPA_PLATFORM=offscreen"}, false},
        {"xcb without DISPLAY", {}, {"QT_QPA_PLATFORM=xcb"}, true},
        {"xcb with DISPLAY", {}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:1"}, false},
        {"xcb with only Wayland", {}, {"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=w"}, true},
        {"wayland or xcb", {}, {"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:1"}, false},
        {"platform with options", {}, {"QT_QPA_PLATFORM=offscreen:fontengine=freetype"}, false},
        {"-platform xcb", {"-platform", "xcb"}, {"QT_QPA_PLATFORM=offscreen"}, true},
        {"-platform offscreen", {"-platform", "offscreen"}, {}, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        // A default QProcessEnvironment is empty, so the machine's own DISPLAY cannot affect a
        // case. Each entry is split at its first '=':
        // QT_QPA_PLATFORM=offscreen:fontengine=freetype gives the name QT_QPA_PLATFORM and the
        // value offscreen:fontengine=freetype.
        QProcessEnvironment environment;
        for (const QString& entry : test.environment)
            environment.insert(entry.section(QLatin1Char('='), 0, 0),
                               entry.section(QLatin1Char('='), 1));
        const std::optional<QString> missing = CommandLine::missingDisplay(
            QStringList{QStringLiteral("score-monitor")} + test.arguments, environment);
        // The cases cover these rules: an argument given with -platform wins over QT_QPA_PLATFORM;
        // xcb needs DISPLAY, and a Wayland display does not count for it; options after a colon
        // are ignored; and wayland;xcb with only DISPLAY set is not missing.
        EXPECT_EQ(missing.has_value(), test.missing);
        if (missing) {
            EXPECT_TRUE(missing->contains(QStringLiteral("找不到顯示器")));
        }
    }
}
