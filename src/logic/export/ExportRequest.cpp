/*
 * Turns the arguments of the `export` command into an ExportRequest. `split` separates the single
 * format word from the options and refuses options that are unknown, repeated or without a value.
 * `parse` then checks format, mode, subject, session or class, the mode a TSC file needs, and the
 * output path, in that order, and returns the first failure as text. That order decides which
 * message a teacher sees when several things are wrong.
 */
#include "logic/export/ExportRequest.h"

#include "logic/export/ExportFile.h"
#include "logic/export/TscWriter.h"

#include <QFileInfo>
#include <QHash>

namespace {
// Only these options are accepted; any other argument that starts with "--" fails.
const QStringList kOptions{QStringLiteral("--mode"), QStringLiteral("--subject"),
                           QStringLiteral("--session"), QStringLiteral("--class"),
                           QStringLiteral("--out")};

// Names must be lowercase: "TSC" is refused.
std::optional<ExportFormat> formatNamed(const QString& name) {
    if (name == QLatin1String("tsc"))
        return ExportFormat::Tsc;
    if (name == QLatin1String("rpt"))
        return ExportFormat::Rpt;
    if (name == QLatin1String("xlsx"))
        return ExportFormat::Workbook;
    return std::nullopt;
}

struct Arguments {
    QString format;
    QHash<QString, QString> options;
};

// The options and their values ("--out PATH" or "--out=PATH"), each at most once; the one
// argument that is not an option is the format.
OrFailure<Arguments> split(const QStringList& arguments) {
    using Split = OrFailure<Arguments>;
    Arguments given;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A second word that is not an option fails: with "tsc rpt", "rpt" is reported as extra.
        if (!argument.startsWith(QLatin1String("--"))) {
            if (!given.format.isEmpty())
                return Split::failed(QStringLiteral("多餘的參數：%1").arg(argument));
            given.format = argument;
            continue;
        }
        // The split is at the first "=": "--out=a=b.TSC" gives the option "--out" and the value
        // "a=b.TSC".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString option = equals < 0 ? argument : argument.left(equals);
        if (!kOptions.contains(option))
            return Split::failed(QStringLiteral("不明的選項：%1").arg(option));
        if (given.options.contains(option))
            return Split::failed(QStringLiteral("選項 %1 重複了").arg(option));
        QString value;
        if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        }
        // A missing value at the end, or one of spaces only, fails; any other value is kept
        // untrimmed.
        if (value.trimmed().isEmpty())
            return Split::failed(QStringLiteral("選項 %1 需要一個值").arg(option));
        given.options.insert(option, value);
    }
    return given;
}
} // namespace

OrFailure<ExportRequest> ExportRequest::parse(const QStringList& arguments) {
    using Parsed = OrFailure<ExportRequest>;
    const OrFailure<Arguments> given = split(arguments);
    if (!given)
        return Parsed::failed(given.failure());
    const QString& formatName = given->format;
    const QHash<QString, QString>& options = given->options;

    ExportRequest request;
    const std::optional<ExportFormat> format = formatNamed(formatName);
    // No format word gets the request to name one; an unknown word is quoted back.
    if (!format)
        return Parsed::failed(
            formatName.isEmpty()
                ? QStringLiteral("請指定匯出格式：tsc、rpt 或 xlsx")
                : QStringLiteral("不明的匯出格式：%1（可用 tsc、rpt 或 xlsx）").arg(formatName));
    request.format = *format;

    const QString mode = options.value(QStringLiteral("--mode"));
    // A missing --mode reads as empty and fails, so the mode is always given.
    if (mode != QLatin1String("test") && mode != QLatin1String("practice"))
        return Parsed::failed(QStringLiteral("--mode 必須是 test 或 practice"));
    request.testMode = mode == QLatin1String("test");

    // " eng" becomes "ENG" before the subject check.
    request.subject = options.value(QStringLiteral("--subject")).trimmed().toUpper();
    if (!TscWriter::knowsSubject(request.subject))
        return Parsed::failed(QStringLiteral("--subject 必須是 CHN、ENG、NUM 或 JPN"));

    const bool session = options.contains(QStringLiteral("--session"));
    const bool className = options.contains(QStringLiteral("--class"));
    // At most one scope is allowed, and each is tied to its mode; giving neither leaves the scope
    // empty.
    if (session && className)
        return Parsed::failed(QStringLiteral("--session 與 --class 只能擇一"));
    if (session && !request.testMode)
        return Parsed::failed(
            QStringLiteral("--session 只用於測驗成績（--mode test）；練習成績請用 --class"));
    if (className && request.testMode)
        return Parsed::failed(
            QStringLiteral("--class 只用於練習成績（--mode practice）；測驗成績請用 --session"));
    if (session)
        request.scope = options.value(QStringLiteral("--session"));
    if (className)
        request.scope = options.value(QStringLiteral("--class"));

    if (request.format == ExportFormat::Tsc && !request.testMode)
        return Parsed::failed(QStringLiteral("TSC 檔只有測驗成績（--mode test）"));
    const QString out = options.value(QStringLiteral("--out"));
    // Only RPT may leave out --out; the other formats need a path.
    if (out.isEmpty() && request.format != ExportFormat::Rpt)
        return Parsed::failed(QStringLiteral("匯出 TSC 檔或活頁簿需要 --out 指定新檔案的路徑"));
    if (!out.isEmpty())
        request.out = QFileInfo(out).absoluteFilePath();
    // A file named without an extension gets its format's, as in the save dialogs.
    if (request.format == ExportFormat::Tsc)
        request.out = ExportFile::withExtension(request.out, QStringLiteral("TSC"));
    else if (request.format == ExportFormat::Workbook)
        request.out = ExportFile::withExtension(request.out, QStringLiteral("xlsx"));
    // For RPT, `out` stays as given, which may be empty.
    return request;
}
