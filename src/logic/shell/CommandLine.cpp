/*
 * Turns the program's arguments into a CommandLine::Result: a subcommand with its own arguments,
 * an exit with help, version or a usage error, a database initialisation, or a normal run with a
 * data folder, a window to open and demo settings. parse first finds where a subcommand name
 * stands, hands only the words before it to a QCommandLineParser, and pulls the `oa` demo word out
 * beforehand so --demo stays a plain switch. needsNoDisplay and missingDisplay decide, before the
 * windowing system starts, whether a display is needed and whether one is there.
 */
#include "logic/shell/CommandLine.h"

#include "core/ExitCode.h"
#include "logic/shell/MenuCommands.h"
#include "logic/shell/SubcommandRegistry.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {
// The parser's options; options() lists them in this order, which is also the order optionsHelp
// prints them in.
const QCommandLineOption kHelp({QStringLiteral("h"), QStringLiteral("help")},
                               QStringLiteral("顯示這份說明。"));
const QCommandLineOption kVersion({QStringLiteral("v"), QStringLiteral("version")},
                                  QStringLiteral("顯示版本。"));
const QCommandLineOption kDataDir(QStringLiteral("data-dir"),
                                  QStringLiteral("資料夾（Zovidizi.rer、設定檔與記錄檔所在處）。"
                                                 "未指定時用環境變數 SCORE_MONITOR_DATA，"
                                                 "再無則用 ~/ScoreMonitor。"),
                                  QStringLiteral("DIR"));
const QCommandLineOption kInitDb(QStringLiteral("init-db"),
                                 QStringLiteral("在資料夾中建立新的資料庫 Zovidizi.rer 後結束；"
                                                "資料庫已存在時拒絕執行。"));
const QCommandLineOption kOpen(QStringLiteral("open"),
                               QStringLiteral("啟動後開啟指定的作業視窗，如同選取它的選單"
                                              "（名稱見下方「可開啟的視窗」）。"),
                               QStringLiteral("NAME"));
// For the parser --demo is a switch; which demo is meant is read from the raw arguments by
// takeOfficeDemo and unknownDemo.
const QCommandLineOption
    kDemo(QStringLiteral("demo"),
          QStringLiteral("示範模式：在資料夾下的 demo 子資料夾（首次使用時建立）"
                         "開啟網路監控視窗，並以模擬教室的 30 台電腦"
                         "（127.0.0.2 起）登入、回報進度與繳交成績。"
                         "寫成 --demo oa 則開啟 ZRB2003CAI 試卷派送系統，"
                         "由 30 台模擬的 OA 測驗電腦連線、接收並確認派送的試卷。"));

const QString kOfficeDemo = QStringLiteral("oa");

// `--demo oa` and `--demo=oa` name the office-test demo; the word is taken out of the program's
// arguments (and `--demo=oa` becomes `--demo`) so the option itself stays a switch. True when it
// was there.
bool takeOfficeDemo(QStringList* arguments) {
    // Starts at 1 because index 0 is the program name. Only the first match is changed, e.g. `prog
    // --demo oa` becomes `prog --demo` and true is returned.
    for (qsizetype i = 1; i < arguments->size(); ++i) {
        const QString& argument = arguments->at(i);
        if (argument == QStringLiteral("--demo=") + kOfficeDemo) {
            (*arguments)[i] = QStringLiteral("--demo");
            return true;
        }
        if (argument == QLatin1String("--demo") && i + 1 < arguments->size() &&
            arguments->at(i + 1) == kOfficeDemo) {
            arguments->removeAt(i + 1);
            return true;
        }
    }
    return false;
}

// The word after --demo when it names no demo (`--demo foo`); takeOfficeDemo has taken `oa`.
std::optional<QString> unknownDemo(const QStringList& arguments) {
    // Only the first --demo is looked at; a following word starting with '-' is another option, so
    // `--demo --data-dir x` names no demo.
    const qsizetype at = arguments.indexOf(QStringLiteral("--demo"));
    if (at < 0 || at + 1 >= arguments.size() || arguments.at(at + 1).startsWith(QLatin1Char('-')))
        return std::nullopt;
    return arguments.at(at + 1);
}

const QCommandLineOption
    kScreenshot(QStringLiteral("screenshot"),
                QStringLiteral("與 --demo 一起使用：示範進行中把座位圖、成績統計圖與兩個清單的"
                               "畫面存成 PNG 圖片放到 DIR，示範結束時程式隨之結束。"),
                QStringLiteral("DIR"));

// A function-local static, so the list is built once on the first call.
const QList<QCommandLineOption>& options() {
    static const QList<QCommandLineOption> all{kHelp, kVersion, kDataDir,   kInitDb,
                                               kOpen, kDemo,    kScreenshot};
    return all;
}

// Two columns: the left one padded to `width` display columns (a CJK character takes two).
QString row(const QString& left, const QString& right, int width) {
    // Every code unit from U+1100 up counts as two columns; e.g. "--open NAME" is 11 columns, so
    // at width 22 it gets 11 spaces, and a left part at or past the width still gets one space.
    int shown = 0;
    for (const QChar c : left)
        shown += c.unicode() >= 0x1100 ? 2 : 1;
    return QStringLiteral("  ") + left + QString(std::max(1, width - shown), QLatin1Char(' ')) +
           right + QLatin1Char('\n');
}

QString optionsHelp() {
    QString text = QStringLiteral("選項：\n");
    for (const QCommandLineOption& option : options()) {
        QStringList names;
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            left += QLatin1Char(' ') + option.valueName();
        text += row(left, option.description(), 22);
    }
    return text;
}

QString windowsHelp() {
    QString text = QStringLiteral("\n可開啟的視窗（--open NAME）：\n");
    for (const MenuCommands::OpenableWindow& window : MenuCommands::openableWindows())
        text += row(window.name, window.description, 16);
    return text;
}

QString exitCodesHelp() {
    return QStringLiteral(
        "\n結束代碼：\n"
        "  0  正常結束\n"
        "  1  用法錯誤或拒絕執行（資料庫已存在、未知的視窗名稱、子命令無事可做或"
        "不會覆蓋已有的檔案）\n"
        "  2  啟動失敗（程式已在執行中、資料庫找不到或已損毀、"
        "資料夾無法寫入、設定值錯誤、螢幕解析度太低、沒有顯示器、無法建立資料庫），"
        "或子命令讀寫資料庫或檔案失敗\n");
}

// The parser's own error texts are English; the program speaks Chinese.
QString parseErrorText(const QCommandLineParser& parser) {
    // Unknown options come from the parser's list rather than its text, with dashes put back by
    // the same one-or-two rule as the help.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        QStringList shown;
        for (const QString& name : unknown)
            shown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        return QStringLiteral("不明的選項：%1").arg(shown.join(QStringLiteral(", ")));
    }
    // Other parser errors are recognised by their English message; the quoted option name is
    // captured and reused in the Chinese text, and any other message becomes a general one.
    static const QRegularExpression missing(QStringLiteral("Missing value after '([^']*)'"));
    static const QRegularExpression unexpected(QStringLiteral("Unexpected value after '([^']*)'"));
    const QString text = parser.errorText();
    if (const QRegularExpressionMatch match = missing.match(text); match.hasMatch())
        return QStringLiteral("選項 %1 後面需要一個值。").arg(match.captured(1));
    if (const QRegularExpressionMatch match = unexpected.match(text); match.hasMatch())
        return QStringLiteral("選項 %1 不接受值。").arg(match.captured(1));
    return QStringLiteral("命令列有誤。");
}

// One dash followed by two or more letters, as Qt's own options like -platform are written;
// single-letter options such as -h do not match.
const QRegularExpression kQtOption(QStringLiteral("^-[A-Za-z]{2,}"));

// Where the subcommand's name stands among the arguments; -1 when there is none. Options that
// take a value in the next argument are skipped with it, and so are Qt's own single-dash options
// (-platform offscreen) on a command line the windowing system has not seen yet.
qsizetype subcommandIndex(const QStringList& arguments) {
    static const QStringList withValue = {QStringLiteral("--data-dir"), QStringLiteral("--open"),
                                          QStringLiteral("--screenshot")};
    // Index 0 is the program name and a `--` ends the search with no subcommand. Each skipped
    // option also skips the next word: in `prog --data-dir d backup f` the index is 3.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            return -1;
        // The word after --demo names the demo (`--demo oa`), a wrong one included.
        const bool demoKind = argument == QLatin1String("--demo") && i + 1 < arguments.size() &&
                              !arguments.at(i + 1).startsWith(QLatin1Char('-'));
        // A Qt option is taken to carry a value, so `prog -platform offscreen backup x` also gives
        // index 3.
        if (demoKind || withValue.contains(argument) || kQtOption.match(argument).hasMatch()) {
            ++i;
            continue;
        }
        // The first plain word is the name, even one no registry knows; parse reports that case.
        if (!argument.startsWith(QLatin1Char('-')))
            return i;
    }
    return -1;
}

QString subcommandHelp(const SubcommandRegistry* subcommands) {
    // With no registry, or one without names, the help has no subcommand section.
    if (!subcommands || subcommands->names().isEmpty())
        return QString();
    QString text =
        QStringLiteral("\n子命令（score-monitor [--data-dir DIR] 子命令 ...，不需要顯示器）：\n");
    for (const QString& line : subcommands->usage())
        text += QStringLiteral("  ") + line + QLatin1Char('\n');
    return text;
}

QString helpText(const SubcommandRegistry* subcommands) {
    return QStringLiteral(
               "用法：score-monitor [選項]\n"
               "      score-monitor [--data-dir DIR] 子命令 [參數 ...]\n\n"
               "QMX 網路成績收集＼試題派送＼網路監控系統：電腦教室的教師端主控台。\n\n") +
           optionsHelp() + windowsHelp() + subcommandHelp(subcommands) + exitCodesHelp();
}

// Usage errors end with ExitCode::Refused and point to --help; the text goes to `error`, not
// `output`.
CommandLine::Result usageError(const QString& text) {
    CommandLine::Result result;
    result.action = CommandLine::Action::Exit;
    result.exitCode = ExitCode::Refused;
    result.error = QStringLiteral("%1\n請用 --help 查看用法。\n").arg(text);
    return result;
}
} // namespace

CommandLine::Result CommandLine::parse(const QStringList& arguments,
                                       const QString& environmentDataDir,
                                       const SubcommandRegistry* subcommands) {
    QCommandLineParser parser;
    parser.addOptions(options());

    // Only the words before the subcommand's name reach the parser, so the subcommand's own
    // options are not rejected as unknown.
    const qsizetype nameIndex = subcommandIndex(arguments);
    QStringList programArguments = nameIndex < 0 ? arguments : arguments.mid(0, nameIndex);
    // The oa word must be gone before parsing: the parser treats --demo as a switch, and `oa`
    // would otherwise be a positional argument rejected below.
    const bool officeDemo = takeOfficeDemo(&programArguments);
    if (!parser.parse(programArguments))
        return usageError(parseErrorText(parser));
    // Help and version win over the remaining checks, e.g. `--help --init-db --open x` still exits
    // with the help.
    if (parser.isSet(kHelp)) {
        Result result;
        result.action = Action::Exit;
        result.output = helpText(subcommands);
        return result;
    }
    if (parser.isSet(kVersion)) {
        Result result;
        result.action = Action::Exit;
        result.output =
            QStringLiteral("score-monitor %1\n").arg(QStringLiteral(SCORE_MONITOR_VERSION));
        return result;
    }
    // Checked before positional arguments so `--demo foo` gets the demo message, not the general
    // unknown-argument one.
    if (const std::optional<QString> kind = unknownDemo(programArguments))
        return usageError(QStringLiteral("不明的示範「%1」：--demo 是打字測驗的示範，"
                                         "--demo oa 是 ZRB2003CAI 試卷派送的示範。")
                              .arg(*kind));
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("不明的參數：%1")
                              .arg(parser.positionalArguments().join(QLatin1Char(' '))));
    if (nameIndex >= 0) {
        const QString name = arguments.at(nameIndex);
        if (!subcommands || !subcommands->find(name)) {
            const QStringList known = subcommands ? subcommands->names() : QStringList();
            return usageError(QStringLiteral("不明的子命令：%1。可用的子命令：%2")
                                  .arg(name, known.isEmpty() ? QStringLiteral("（目前沒有）")
                                                             : known.join(QStringLiteral(", "))));
        }
        // Subcommands run without windows, so the options that start a window or create the
        // database are refused with them; of the program's options only --data-dir applies.
        if (parser.isSet(kInitDb) || parser.isSet(kOpen) || parser.isSet(kDemo) ||
            parser.isSet(kScreenshot))
            return usageError(QStringLiteral(
                "子命令不能與 --init-db、--open、--demo 或 --screenshot 同時使用。"));
        if (parser.isSet(kDataDir) && parser.value(kDataDir).trimmed().isEmpty())
            return usageError(QStringLiteral("--data-dir 需要一個資料夾路徑。"));
        Result result;
        result.action = Action::Subcommand;
        result.dataDir = dataDirFrom(parser.value(kDataDir), environmentDataDir);
        result.subcommand = name;
        // Everything after the name, options included, belongs to the subcommand.
        result.subcommandArguments = arguments.mid(nameIndex + 1);
        return result;
    }
    // A blank --data-dir would fall back to the environment or home folder in dataDirFrom, so it
    // is refused instead.
    if (parser.isSet(kDataDir) && parser.value(kDataDir).trimmed().isEmpty())
        return usageError(QStringLiteral("--data-dir 需要一個資料夾路徑。"));
    if (parser.isSet(kOpen) && parser.value(kOpen).trimmed().isEmpty())
        return usageError(QStringLiteral("--open 需要一個視窗名稱。"));
    if (parser.isSet(kInitDb) && parser.isSet(kOpen))
        return usageError(QStringLiteral("--init-db 不能與 --open 同時使用。"));
    if (parser.isSet(kDemo) && (parser.isSet(kInitDb) || parser.isSet(kOpen)))
        return usageError(QStringLiteral("--demo 不能與 --init-db 或 --open 同時使用。"));
    if (parser.isSet(kScreenshot) && !parser.isSet(kDemo))
        return usageError(QStringLiteral("--screenshot 只能與 --demo 一起使用。"));
    if (parser.isSet(kScreenshot) && parser.value(kScreenshot).trimmed().isEmpty())
        return usageError(QStringLiteral("--screenshot 需要一個資料夾路徑。"));
    if (parser.isSet(kScreenshot) && officeDemo)
        return usageError(QStringLiteral("--screenshot 只拍監控視窗，不能與 --demo oa 同時使用。"));

    Result result;
    result.action = parser.isSet(kInitDb) ? Action::InitDatabase : Action::Run;
    result.dataDir = dataDirFrom(parser.value(kDataDir), environmentDataDir);
    result.openName = parser.value(kOpen).trimmed();
    // A demo works in DIR/demo under the resolved folder and opens its own window, replacing the
    // --open value, which the checks above already forbid with --demo.
    if (parser.isSet(kDemo)) {
        result.demo = true;
        result.officeDemo = officeDemo;
        result.dataDir = QDir(result.dataDir).filePath(QStringLiteral("demo"));
        result.openName = officeDemo ? QStringLiteral("oa-dispatch") : QStringLiteral("monitor");
        if (parser.isSet(kScreenshot))
            result.screenshotDir =
                QDir::cleanPath(QFileInfo(parser.value(kScreenshot).trimmed()).absoluteFilePath());
    }
    return result;
}

// True for a known subcommand, for help, version or init-db anywhere in the arguments, and for any
// other command line that parse ends at once, such as a usage error; any Qt option such as
// -platform makes this false.
bool CommandLine::needsNoDisplay(const QStringList& arguments,
                                 const SubcommandRegistry* subcommands) {
    const qsizetype nameIndex = subcommandIndex(arguments);
    if (nameIndex >= 0 && subcommands && subcommands->find(arguments.at(nameIndex)))
        return true;
    static const QStringList consoleOptions = {
        QStringLiteral("-h"),        QStringLiteral("--help"),    QStringLiteral("-v"),
        QStringLiteral("--version"), QStringLiteral("--init-db"),
    };
    bool qtOptions = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Matched as whole words anywhere after the program name, without parsing.
        if (consoleOptions.contains(arguments.at(i)))
            return true;
        qtOptions = qtOptions || kQtOption.match(arguments.at(i)).hasMatch();
    }
    // parse gets an empty environment folder here because only the action is read.
    return !qtOptions && parse(arguments, QString(), subcommands).action == Action::Exit;
}

std::optional<QString> CommandLine::missingDisplay(const QStringList& arguments,
                                                   const QProcessEnvironment& environment) {
    // A variable set to an empty string counts as unset.
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    // The platforms asked for with -platform or QT_QPA_PLATFORM ("xcb", "wayland;xcb",
    // "offscreen:fontengine=freetype"); without either Qt picks X11 or Wayland itself.
    QString asked = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // -platform on the command line wins over QT_QPA_PLATFORM.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("-platform"));
        at >= 0 && at + 1 < arguments.size())
        asked = arguments.at(at + 1);
    const QStringList platforms = asked.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (platforms.isEmpty() && (x11 || wayland))
        return std::nullopt;
    for (const QString& platform : platforms) {
        const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();
        // Any platform other than xcb or wayland* needs no display variable and passes; e.g.
        // "wayland;xcb" with only DISPLAY set passes on its second entry, and
        // "offscreen:fontengine=freetype" is read as offscreen.
        const bool found = name == QLatin1String("xcb")                ? x11
                           : name.startsWith(QLatin1String("wayland")) ? wayland
                                                                       : true;
        if (found)
            return std::nullopt;
    }
    // Reached with no platform and no display variable, or when every platform asked for lacks its
    // variable.
    const QString which =
        platforms.isEmpty()
            ? QStringLiteral("未設定 DISPLAY 或 WAYLAND_DISPLAY")
            : QStringLiteral("平台 %1 需要的 DISPLAY 或 WAYLAND_DISPLAY 未設定").arg(asked);
    return QStringLiteral("找不到顯示器（%1）：請在桌面環境中執行，"
                          "或用 xvfb-run score-monitor ... 在虛擬螢幕上執行。")
        .arg(which);
}

// Option, then environment, then ~/ScoreMonitor, with blanks counting as unset; the result is
// absolute and cleaned, e.g. `data/../x` run from /home/a gives /home/a/x.
QString CommandLine::dataDirFrom(const QString& option, const QString& environmentDataDir) {
    QString dir = option.trimmed();
    if (dir.isEmpty())
        dir = environmentDataDir.trimmed();
    if (dir.isEmpty())
        dir = QDir::home().filePath(QStringLiteral("ScoreMonitor"));
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

QStringList CommandLine::openableWindows() {
    QStringList names;
    for (const MenuCommands::OpenableWindow& window : MenuCommands::openableWindows())
        names << window.name;
    return names;
}

// A name is accepted only when the menu offers that window and `registered` holds it; the
// comparison is exact, case included.
std::optional<QString> CommandLine::checkOpenName(const QString& name,
                                                  const QStringList& registered) {
    QStringList known;
    for (const QString& window : openableWindows()) {
        if (registered.contains(window))
            known << window;
    }
    if (known.contains(name))
        return std::nullopt;
    // The message ends with a newline, like the usage errors.
    return QStringLiteral("--open 的視窗名稱「%1」不正確。可用的名稱：%2\n")
        .arg(name,
             known.isEmpty() ? QStringLiteral("（目前沒有）") : known.join(QStringLiteral(", ")));
}
