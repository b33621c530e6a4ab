#include "logic/export/ExportRequest.h"

#include "logic/export/ExportFile.h"
#include "logic/export/TscWriter.h"

#include <QFileInfo>
#include <QHash>

namespace {
const QStringList kOptions{QStringLiteral("--mode"), QStringLiteral("--subject"),
                           QStringLiteral("--session"), QStringLiteral("--class"),
                           QStringLiteral("--out")};

std::optional<ExportFormat> formatNamed(const QString& name) {
    if (name == QLatin1String("tsc"))
        return ExportFormat::Tsc;
    if (name == QLatin1String("rpt"))
        return ExportFormat::Rpt;
    if (name == QLatin1String("xlsx"))
        return ExportFormat::Workbook;
    return std::nullopt;
}

// The options and their values ("--out PATH" or "--out=PATH"), each at most once; the one
// argument that is not an option is the format.
bool split(const QStringList& arguments, QString* format, QHash<QString, QString>* options,
           QString* error) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            if (!format->isEmpty()) {
                *error = QStringLiteral("多餘的參數：%1").arg(argument);
                return false;
            }
            *format = argument;
            continue;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString option = equals < 0 ? argument : argument.left(equals);
        if (!kOptions.contains(option)) {
            *error = QStringLiteral("不明的選項：%1").arg(option);
            return false;
        }
        if (options->contains(option)) {
            *error = QStringLiteral("選項 %1 重複了").arg(option);
            return false;
        }
        QString value;
        if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        }
        if (value.trimmed().isEmpty()) {
            *error = QStringLiteral("選項 %1 需要一個值").arg(option);
            return false;
        }
        options->insert(option, value);
    }
    return true;
}
} // namespace

std::optional<ExportRequest> ExportRequest::parse(const QStringList& arguments, QString* error) {
    QString formatName;
    QHash<QString, QString> options;
    if (!split(arguments, &formatName, &options, error))
        return std::nullopt;

    ExportRequest request;
    const std::optional<ExportFormat> format = formatNamed(formatName);
    if (!format) {
        *error =
            formatName.isEmpty()
                ? QStringLiteral("請指定匯出格式：tsc、rpt 或 xlsx")
                : QStringLiteral("不明的匯出格式：%1（可用 tsc、rpt 或 xlsx）").arg(formatName);
        return std::nullopt;
    }
    request.format = *format;

    const QString mode = options.value(QStringLiteral("--mode"));
    if (mode != QLatin1String("test") && mode != QLatin1String("practice")) {
        *error = QStringLiteral("--mode 必須是 test 或 practice");
        return std::nullopt;
    }
    request.testMode = mode == QLatin1String("test");

    request.subject = options.value(QStringLiteral("--subject")).trimmed().toUpper();
    if (!TscWriter::knowsSubject(request.subject)) {
        *error = QStringLiteral("--subject 必須是 CHN、ENG、NUM 或 JPN");
        return std::nullopt;
    }

    const bool session = options.contains(QStringLiteral("--session"));
    const bool className = options.contains(QStringLiteral("--class"));
    if (session && className) {
        *error = QStringLiteral("--session 與 --class 只能擇一");
        return std::nullopt;
    }
    if (session && !request.testMode) {
        *error = QStringLiteral("--session 只用於測驗成績（--mode test）；練習成績請用 --class");
        return std::nullopt;
    }
    if (className && request.testMode) {
        *error =
            QStringLiteral("--class 只用於練習成績（--mode practice）；測驗成績請用 --session");
        return std::nullopt;
    }
    if (session)
        request.scope = options.value(QStringLiteral("--session"));
    if (className)
        request.scope = options.value(QStringLiteral("--class"));

    if (request.format == ExportFormat::Tsc && !request.testMode) {
        *error = QStringLiteral("TSC 檔只有測驗成績（--mode test）");
        return std::nullopt;
    }
    const QString out = options.value(QStringLiteral("--out"));
    if (out.isEmpty() && request.format != ExportFormat::Rpt) {
        *error = QStringLiteral("匯出 TSC 檔或活頁簿需要 --out 指定新檔案的路徑");
        return std::nullopt;
    }
    if (!out.isEmpty())
        request.out = QFileInfo(out).absoluteFilePath();
    // A file named without an extension gets its format's, as in the save dialogs.
    if (request.format == ExportFormat::Tsc)
        request.out = ExportFile::withExtension(request.out, QStringLiteral("TSC"));
    else if (request.format == ExportFormat::Workbook)
        request.out = ExportFile::withExtension(request.out, QStringLiteral("xlsx"));
    return request;
}
