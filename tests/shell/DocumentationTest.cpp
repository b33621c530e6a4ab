/*
 * Checks the manual page and the README against what the program reports. It runs the built binary
 * through programrun::run with --help and with an unknown subcommand, pulls the option names and
 * subcommand names out of its output, and requires the manual to name each. It also checks the
 * manual for every openable window, every SettingKey with its default, the virtual screen variable
 * and the license name. The README must hold a table row for each setting.
 */
#include "logic/shell/CommandLine.h"
#include "store/SettingKey.h"

#include "ProgramRun.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

// The manual page and the README describe what the program has: every option and subcommand the
// program itself lists, every window --open opens, every setting with its default.
namespace {
// An unreadable file gives an empty string, which the tests' isEmpty assertions catch.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The manual as a reader sees its words: roff's escaped hyphens are plain ones.
QString manual() {
    return readText(QStringLiteral(SCORE_MONITOR_MANUAL))
        .replace(QStringLiteral("\\-"), QStringLiteral("-"));
}

// Collects capture group 1 of every match. Duplicates are dropped, and the first occurrence of
// each keeps its place.
QStringList matches(const QString& text, const QRegularExpression& pattern) {
    QStringList found;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text))
        found << match.captured(1);
    found.removeDuplicates();
    return found;
}
} // namespace

TEST(Documentation, TheManualNamesEveryOptionSubcommandWindowAndSetting) {
    const QString page = manual();
    ASSERT_FALSE(page.isEmpty());

    const programrun::Finished help =
        programrun::run(QStringLiteral(SCORE_MONITOR_BIN), {QStringLiteral("--help")});
    ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
    // Keeps only the help text between the options heading and the heading for openable windows,
    // so window names are not read as options.
    const QString options = help.out.section(QStringLiteral("\n選項：\n"), 1)
                                .section(QStringLiteral("\n可開啟的視窗（"), 0, 0);
    const QStringList optionNames =
        matches(options, QRegularExpression(QStringLiteral("(--[a-z][a-z-]*)")));
    // Requiring at least seven names stops a failed extraction from passing with an empty list.
    ASSERT_GE(optionNames.size(), 7);
    for (const QString& option : optionNames)
        EXPECT_TRUE(page.contains(option)) << option.toStdString();

    // The program names its subcommands when it is given one it does not know.
    const programrun::Finished unknown =
        programrun::run(QStringLiteral(SCORE_MONITOR_BIN), {QStringLiteral("nosuchcommand")});
    // Takes the rest of the line after the available-subcommands label and splits it on ", ".
    const QStringList subcommands = unknown.err.section(QStringLiteral("可用的子命令："), 1)
                                        .section(QLatin1Char('\n'), 0, 0)
                                        .trimmed()
                                        .split(QStringLiteral(", "));
    ASSERT_GE(subcommands.size(), 5) << unknown.err.toStdString();
    for (const QString& subcommand : subcommands)
        EXPECT_TRUE(page.contains(QStringLiteral(".BI \"") + subcommand.trimmed()))
            << subcommand.toStdString();

    for (const QString& window : CommandLine::openableWindows())
        EXPECT_TRUE(page.contains(QStringLiteral(".B ") + window)) << window.toStdString();

    for (const SettingKey& key : SettingKey::all()) {
        SCOPED_TRACE(key.name().toStdString());
        const QString entry = QStringLiteral(".BR ") + key.name();
        ASSERT_TRUE(page.contains(entry));
        // A setting with no default text only needs its entry. Otherwise the entry must be
        // followed by the default in parentheses, inside a quoted roff argument.
        if (!key.defaultText().isEmpty()) {
            EXPECT_TRUE(page.contains(entry + QStringLiteral(" \" (") + key.defaultText() +
                                      QStringLiteral(")\"")));
        }
    }
    EXPECT_TRUE(page.contains(QString::fromLatin1(CommandLine::kVirtualScreenVariable)));
    EXPECT_TRUE(page.contains(QStringLiteral("GNU General Public License")));
}

TEST(Documentation, TheReadmeListsEverySettingWithItsDefault) {
    const QString readme = readText(QStringLiteral(SCORE_MONITOR_README));
    ASSERT_FALSE(readme.isEmpty());
    for (const SettingKey& key : SettingKey::all()) {
        SCOPED_TRACE(key.name().toStdString());
        // Each setting must be a README table row, starting with its name in backticks and then
        // its default, if it has one.
        const QString row = QStringLiteral("| `%1` | ").arg(key.name());
        ASSERT_TRUE(readme.contains(row));
        if (!key.defaultText().isEmpty()) {
            EXPECT_TRUE(readme.contains(row + key.defaultText() + QStringLiteral(" |")));
        }
    }
}
