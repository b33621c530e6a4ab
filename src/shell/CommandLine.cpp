/*
 * Turns the program's arguments into a CommandLine::Result: exit with output or with a usage
 * error, run a subcommand, create a database, or run the windows. subcommandIndex splits the
 * arguments at the first bare word, so QCommandLineParser checks only the options before it, and
 * everything after it goes to the subcommand unparsed. needsNoDisplay answers from the same parse
 * before the windowing system starts. dataDirFrom resolves the data folder, and checkOpenName
 * checks the --open name against the registered windows.
 */
#include "CommandLine.h"

#include "ExitCode.h"
#include "SubcommandRegistry.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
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
const QCommandLineOption
    kOpen(QStringLiteral("open"),
          QStringLiteral("啟動後開啟指定的作業視窗，如同選取它的選單："
                         "monitor、classes、sessions、oa-compose、oa-papers 或 review"
                         "（覆核中文測驗成績，所有場次）。"),
          QStringLiteral("NAME"));
const QCommandLineOption
    kDemo(QStringLiteral("demo"),
          QStringLiteral("示範模式：在資料夾下的 demo 子資料夾（首次使用時建立）"
                         "開啟網路監控視窗，並以模擬教室的 30 台電腦"
                         "（127.0.0.2 起）登入、回報進度與繳交成績。"));

QString description() {
    return QStringLiteral("QMX 網路成績收集＼試題派送＼網路監控系統\n\n"
                          "結束代碼：\n"
                          "  0  正常結束\n"
                          "  1  用法錯誤或拒絕執行（資料庫已存在、未知的視窗名稱）\n"
                          "  2  啟動失敗（程式已在執行中、資料庫找不到或已損毀、"
                          "資料夾無法寫入、設定值錯誤、螢幕解析度太低、無法建立資料庫）");
}

// Matches a single dash followed by two or more letters, such as -platform; -h and -v have only
// one letter and do not match.
const QRegularExpression kQtOption(QStringLiteral("^-[A-Za-z]{2,}"));

// Where the subcommand's name stands among the arguments; -1 when there is none. Options that
// take a value in the next argument are skipped with it, and so are Qt's own single-dash options
// (-platform offscreen) on a command line the windowing system has not seen yet.
qsizetype subcommandIndex(const QStringList& arguments) {
    // Only the separate form is listed; "--data-dir=DIR" is not equal to an entry and is stepped
    // over as one argument.
    static const QStringList withValue = {QStringLiteral("--data-dir"), QStringLiteral("--open")};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Nothing after "--" counts as a subcommand name.
        if (argument == QLatin1String("--"))
            return -1;
        if (withValue.contains(argument) || kQtOption.match(argument).hasMatch()) {
            // Skips the value as well. In "prog --data-dir sub run", "sub" is the folder and
            // "run", at index 3, is the name.
            ++i;
            continue;
        }
        if (!argument.startsWith(QLatin1Char('-')))
            return i;
    }
    return -1;
}

QString subcommandHelp(const SubcommandRegistry* subcommands) {
    // A null registry or one with no names adds no section to the help text.
    if (!subcommands || subcommands->names().isEmpty())
        return QString();
    QString text =
        QStringLiteral("\n子命令（score-monitor [--data-dir DIR] 子命令 ...，不需要顯示器）：\n");
    for (const QString& line : subcommands->usage())
        text += QStringLiteral("  ") + line + QLatin1Char('\n');
    return text;
}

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
    parser.setApplicationDescription(description());
    parser.addOptions({kHelp, kVersion, kDataDir, kInitDb, kOpen, kDemo});

    // The parser sees only what comes before the name. Example: "prog --data-dir D list --help"
    // parses "prog --data-dir D", and "--help" goes to the subcommand.
    const qsizetype nameIndex = subcommandIndex(arguments);
    const QStringList programArguments = nameIndex < 0 ? arguments : arguments.mid(0, nameIndex);
    if (!parser.parse(programArguments))
        return usageError(parser.errorText());
    // Help is answered before version, before any conflict check and before the subcommand name is
    // checked.
    if (parser.isSet(kHelp)) {
        Result result;
        result.action = Action::Exit;
        result.output = parser.helpText() + subcommandHelp(subcommands);
        return result;
    }
    if (parser.isSet(kVersion)) {
        Result result;
        result.action = Action::Exit;
        result.output =
            QStringLiteral("score-monitor %1\n").arg(QStringLiteral(SCORE_MONITOR_VERSION));
        return result;
    }
    // Without a subcommand name, any bare word the parser still reports, such as one after "--",
    // is refused.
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
        // A subcommand allows --data-dir and no other program option, because help and version
        // have already returned.
        if (parser.isSet(kInitDb) || parser.isSet(kOpen) || parser.isSet(kDemo))
            return usageError(
                QStringLiteral("子命令不能與 --init-db、--open 或 --demo 同時使用。"));
        // A blank value would otherwise fall back silently in dataDirFrom to the environment or
        // the home folder.
        if (parser.isSet(kDataDir) && parser.value(kDataDir).trimmed().isEmpty())
            return usageError(QStringLiteral("--data-dir 需要一個資料夾路徑。"));
        Result result;
        result.action = Action::Subcommand;
        result.dataDir = dataDirFrom(parser.value(kDataDir), environmentDataDir);
        result.subcommand = name;
        result.subcommandArguments = arguments.mid(nameIndex + 1);
        return result;
    }
    if (parser.isSet(kDataDir) && parser.value(kDataDir).trimmed().isEmpty())
        return usageError(QStringLiteral("--data-dir 需要一個資料夾路徑。"));
    if (parser.isSet(kOpen) && parser.value(kOpen).trimmed().isEmpty())
        return usageError(QStringLiteral("--open 需要一個視窗名稱。"));
    if (parser.isSet(kInitDb) && parser.isSet(kOpen))
        return usageError(QStringLiteral("--init-db 不能與 --open 同時使用。"));
    if (parser.isSet(kDemo) && (parser.isSet(kInitDb) || parser.isSet(kOpen)))
        return usageError(QStringLiteral("--demo 不能與 --init-db 或 --open 同時使用。"));

    Result result;
    // --init-db selects InitDatabase; otherwise Run, with openName empty when --open is absent.
    result.action = parser.isSet(kInitDb) ? Action::InitDatabase : Action::Run;
    result.dataDir = dataDirFrom(parser.value(kDataDir), environmentDataDir);
    result.openName = parser.value(kOpen).trimmed();
    if (parser.isSet(kDemo)) {
        result.demo = true;
        // Demo uses the "demo" subfolder of the resolved folder (for example ~/ScoreMonitor/demo)
        // and always opens the monitor window.
        result.dataDir = QDir(result.dataDir).filePath(QStringLiteral("demo"));
        result.openName = QStringLiteral("monitor");
    }
    return result;
}

bool CommandLine::needsNoDisplay(const QStringList& arguments,
                                 const SubcommandRegistry* subcommands) {
    const qsizetype nameIndex = subcommandIndex(arguments);
    // A known subcommand never needs a display.
    if (nameIndex >= 0 && subcommands && subcommands->find(arguments.at(nameIndex)))
        return true;
    static const QStringList consoleOptions = {
        QStringLiteral("-h"),        QStringLiteral("--help"),    QStringLiteral("-v"),
        QStringLiteral("--version"), QStringLiteral("--init-db"),
    };
    bool qtOptions = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Help, version or init-db anywhere counts, even after a subcommand name.
        if (consoleOptions.contains(arguments.at(i)))
            return true;
        // While Qt's own options are present, the parse is not trusted, so a display is assumed to
        // be needed.
        qtOptions = qtOptions || kQtOption.match(arguments.at(i)).hasMatch();
    }
    // Otherwise any parse that ends in Exit, usage errors included, needs no display; the folder
    // does not matter here, so the environment is passed empty.
    return !qtOptions && parse(arguments, QString(), subcommands).action == Action::Exit;
}

QString CommandLine::dataDirFrom(const QString& option, const QString& environmentDataDir) {
    // The order is the option, then the environment, then ~/ScoreMonitor, and whitespace counts as
    // empty. With the working folder /w, "data/../x" becomes /w/x.
    QString dir = option.trimmed();
    if (dir.isEmpty())
        dir = environmentDataDir.trimmed();
    if (dir.isEmpty())
        dir = QDir::home().filePath(QStringLiteral("ScoreMonitor"));
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

QStringList CommandLine::openableWindows() {
    return {QStringLiteral("monitor"),    QStringLiteral("classes"),   QStringLiteral("sessions"),
            QStringLiteral("oa-compose"), QStringLiteral("oa-papers"), QStringLiteral("review")};
}

std::optional<QString> CommandLine::checkOpenName(const QString& name,
                                                  const QStringList& registered) {
    QStringList known;
    // Only names that are both openable and registered are accepted, listed in openableWindows
    // order.
    for (const QString& window : openableWindows()) {
        if (registered.contains(window))
            known << window;
    }
    // nullopt means accepted; otherwise the error text names the valid choices.
    if (known.contains(name))
        return std::nullopt;
    return QStringLiteral("--open 的視窗名稱「%1」不正確。可用的名稱：%2\n")
        .arg(name,
             known.isEmpty() ? QStringLiteral("（目前沒有）") : known.join(QStringLiteral(", ")));
}
