/*
 * Runs the import subcommand. parse turns the arguments into a ScoreImport request plus a session
 * or class scope. run checks the request, opens the data folder's database to get the drive
 * folder, and builds the review window's opening query for that scope. In test mode the query's
 * seats are checked for faulty and repeated numbers before anything is written; an empty selection
 * is then refused, and ScoreImport::run imports the rows and prints its counts. Refusals return
 * ExitCode::Refused, while database and import failures return ExitCode::Failed.
 */
#include "logic/review/ImportSubcommand.h"

#include "core/ExitCode.h"
#include "grids/ReviewQuery.h"
#include "logic/review/ReviewCommands.h"
#include "logic/review/ScoreImport.h"
#include "logic/shell/SubcommandDatabase.h"
#include "store/Sql.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {
// This marks the scope as every session or class; an empty --session or --class value is read as
// this too.
const QString kAll = QStringLiteral("*");

struct Options {
    ScoreImport::Request request;
    QString scope = kAll;
};

std::optional<Options> parse(const QStringList& arguments, QString* error) {
    const QCommandLineOption mode(QStringLiteral("mode"), QString(), QStringLiteral("MODE"));
    const QCommandLineOption subject(QStringLiteral("subject"), QString(), QStringLiteral("CODE"));
    const QCommandLineOption session(QStringLiteral("session"), QString(), QStringLiteral("S"));
    const QCommandLineOption className(QStringLiteral("class"), QString(), QStringLiteral("C"));
    const QCommandLineOption target(QStringLiteral("target"), QString(), QStringLiteral("LABEL"));
    QCommandLineParser parser;
    parser.addOptions({mode, subject, session, className, target});
    // A program name is put in front because QCommandLineParser takes the first element as the
    // program and parses only what follows it.
    if (!parser.parse(QStringList{QStringLiteral("import")} + arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("不明的參數：%1")
                     .arg(parser.positionalArguments().join(QLatin1Char(' ')));
        return std::nullopt;
    }
    Options options;
    const QString modeName = parser.value(mode);
    // An absent --mode, which reads as an empty value, is refused just like any other word.
    if (modeName != QLatin1String("test") && modeName != QLatin1String("practice")) {
        *error = QStringLiteral("--mode 必須是 test 或 practice");
        return std::nullopt;
    }
    ScoreImport::Request& request = options.request;
    request.testMode = modeName == QLatin1String("test");
    // The subject is trimmed and upper-cased before the check, so " eng" passes as "ENG".
    request.subject = parser.value(subject).trimmed().toUpper();
    if (!QStringList{"CHN", "ENG", "NUM", "JPN"}.contains(request.subject)) {
        *error = QStringLiteral("--subject 必須是 CHN、ENG、NUM 或 JPN");
        return std::nullopt;
    }
    // own is the option that fits the mode (--session for test, --class for practice), and giving
    // the other one is refused. For example, --mode test --class A fails with "--class 不能用於 --mode
    // test".
    const QCommandLineOption& own = request.testMode ? session : className;
    const QCommandLineOption& other = request.testMode ? className : session;
    if (parser.isSet(other)) {
        *error =
            QStringLiteral("--%1 不能用於 --mode %2").arg(other.names().constFirst(), modeName);
        return std::nullopt;
    }
    if (parser.isSet(own))
        options.scope = parser.value(own);
    // Importing every session or class requires --target, since there is no single scope name to
    // label the review with.
    if (options.scope.isEmpty() || options.scope == kAll) {
        options.scope = kAll;
        if (!parser.isSet(target)) {
            *error = QStringLiteral("匯入所有%1的成績時，請以 --target 指定覆核到的名稱")
                         .arg(request.testMode ? QStringLiteral("場次") : QStringLiteral("班級"));
            return std::nullopt;
        }
    }
    // An explicitly empty --target is refused even when a session or class is given.
    if (parser.isSet(target) && parser.value(target).isEmpty()) {
        *error = QStringLiteral("--target 需要一個名稱");
        return std::nullopt;
    }
    // The label defaults to the scope, so --mode test --session 01 without --target gives the
    // label "01".
    request.label = parser.isSet(target) ? parser.value(target) : options.scope;
    // A review of all classes is filed under the name the review-target dialog gives it.
    request.fileLabel = request.testMode        ? request.label
                        : options.scope == kAll ? QStringLiteral("跨班級覆核")
                                                : options.scope;
    return options;
}

// Turns CR LF pairs into single line feeds for console output.
QString lines(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

QStringList ImportSubcommand::usage() const {
    return {QStringLiteral("import --mode test|practice --subject CHN|ENG|NUM|JPN "
                           "[--session S | --class C] [--target LABEL]"),
            QStringLiteral("    覆核匯入：覆核視窗開啟時的成績（限定場次或班級時只取該場次或班級）"
                           "每筆都算已選取，匯入永久成績表；"),
            QStringLiteral("    LABEL 為覆核場次（測驗）或覆核梯次（練習），預設為 S 或 C；"
                           "測驗成績有重覆場次座號時不匯入。")};
}

int ImportSubcommand::run(const SubcommandRun& run) {
    QString error;
    std::optional<Options> options = parse(run.arguments, &error);
    if (!options) {
        run.err << error << Qt::endl
                << QStringLiteral("用法：score-monitor [--data-dir DIR] ")
                << usage().join(QLatin1Char('\n')) << Qt::endl;
        return ExitCode::Refused;
    }
    ScoreImport::Request& request = options->request;
    // The request is refused before any database is opened.
    if (const std::optional<QString> refused = ScoreImport::refusal(request)) {
        run.err << *refused << Qt::endl;
        return ExitCode::Refused;
    }
    SubcommandDatabase database;
    const std::optional<Settings> settings = database.open(run.dataDir, run.err);
    if (!settings)
        return ExitCode::Failed;
    // The duplicates file is written to the drive folder named in the opened settings.
    request.driveDir = settings->driveDir();

    const ReviewQuery view =
        ReviewQuery::opening(request.testMode, request.subject, options->scope);
    try {
        if (request.testMode) {
            QStringList seats;
            // This is the position of TestNum among the query's columns, so each row's seat can be
            // read by index.
            const int seat =
                static_cast<int>(view.columnNames().indexOf(QStringLiteral("TestNum")));
            Sql::forEachRow(view.statement(), view.values(),
                            [&](const QVariantList& row) { seats << row.at(seat).toString(); });
            // Faulty seats are reported before repeated ones; either one stops the command before
            // any score is written.
            if (const auto faulty = ReviewCommands::firstFaultySeat(seats)) {
                run.err << lines(ReviewCommands::faultySeatMessage(faulty->first, faulty->second))
                        << Qt::endl;
                return ExitCode::Refused;
            }
            if (const auto repeated = ReviewCommands::firstRepeatedSeat(seats)) {
                run.err << lines(ReviewCommands::duplicateSeatMessage(repeated->first,
                                                                      repeated->second))
                        << Qt::endl;
                return ExitCode::Refused;
            }
        }
        // The same query with count(*) as its only column, so an empty selection is refused with
        // its own message.
        const ReviewQuery counted = view.selecting({QStringLiteral("count(*)")});
        if (Sql::value(counted.statement(), counted.values()).toInt() == 0) {
            run.err << QStringLiteral("沒有符合條件的成績可匯入") << Qt::endl;
            return ExitCode::Refused;
        }
        // The scores are imported only once the seat and count checks have passed, using the
        // view's import form of the query.
        const ScoreImport::Result result = ScoreImport::run(request, view.forImport());
        run.out << QStringLiteral("匯入成功筆數：%1").arg(result.imported) << Qt::endl
                << QStringLiteral("匯入重覆筆數：%1").arg(result.duplicates) << Qt::endl;
        // The saved-file message is printed only when duplicates were found.
        if (result.duplicates > 0)
            run.out << ReviewCommands::duplicatesSavedMessage(request.testMode, request.label,
                                                              result.duplicatesPath)
                    << Qt::endl;
    } catch (const SqlError& failure) {
        run.err << QStringLiteral("無法讀取成績：") << failure.text() << Qt::endl;
        return ExitCode::Failed;
    } catch (const ScoreImport::Failure& failure) {
        run.err << QStringLiteral("成績匯入失敗，沒有匯入任何成績：") << failure.reason << Qt::endl;
        return ExitCode::Failed;
    }
    return ExitCode::Normal;
}
