/*
 * Turns a file path into a catalogue import or export and reports each result as an Outcome whose
 * status separates a refusal of the input from a failure of the disk or database. Import checks
 * the path, size and readability, lets CatalogueCsv::parse validate every row, and only then calls
 * QuestionCatalogue::merge, so a faulty row leaves the database untouched. Export reads every
 * question first and writes through QSaveFile. Any SqlError from either catalogue call is caught
 * here and turned into a message.
 */
#include "logic/oa/CatalogueFiles.h"

#include "logic/oa/CatalogueCsv.h"
#include "logic/oa/QuestionCatalogue.h"
#include "store/SqlError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
using Outcome = CatalogueFiles::Outcome;
using Status = Outcome::Status;

// Paths in messages use the platform's separators, so on Windows the user sees backslashes.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}
} // namespace

CatalogueFiles::Outcome CatalogueFiles::importFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {Status::Refused, QStringLiteral("找不到檔案 %1").arg(shown(path))};
    if (!info.isFile())
        return {Status::Refused, QStringLiteral("%1 不是檔案").arg(shown(path))};
    // Checked before opening, so an oversized file is never read into memory; the size shown is
    // rounded down to whole MiB, e.g. 20 000 000 bytes shows as 19.
    if (info.size() > kMaxFileSize)
        return {Status::Refused, QStringLiteral("檔案 %1 太大（%2 MB），不是題目清單")
                                     .arg(shown(path))
                                     .arg(info.size() / (1024 * 1024))};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Status::Failed,
                QStringLiteral("無法讀取檔案 %1：%2").arg(shown(path), file.errorString())};
    const QByteArray bytes = file.readAll();
    // readAll hands back whatever it got even when reading fails partway, so the device error is
    // checked separately to avoid parsing a truncated file.
    if (file.error() != QFileDevice::NoError)
        return {Status::Failed,
                QStringLiteral("無法讀取檔案 %1：%2").arg(shown(path), file.errorString())};

    const CatalogueCsv::Parsed parsed = CatalogueCsv::parse(bytes);
    if (parsed.failure) {
        // A line of 0 marks a fault of the whole file, so no line prefix is shown then.
        const QString where = parsed.failure->line > 0
                                  ? QStringLiteral("第 %1 行：").arg(parsed.failure->line)
                                  : QString();
        return {Status::Refused, QStringLiteral("題目清單 %1 %2%3。沒有匯入任何題目。")
                                     .arg(shown(path), where, parsed.failure->reason)};
    }
    // Only the database step can throw here, since parsing has already succeeded.
    try {
        const QuestionCatalogue::MergeCount count = QuestionCatalogue::merge(parsed.questions);
        QString message = QStringLiteral("已匯入題目清單 %1：新增 %2 題，更新 %3 題，"
                                         "%4 題沒有變動。")
                              .arg(shown(path))
                              .arg(count.added)
                              .arg(count.updated)
                              .arg(count.unchanged);
        // The count of replaced separators is reported only once the merge has succeeded.
        if (parsed.separatorsReplaced > 0)
            message += QStringLiteral("其中 %1 題的 FileNum 或題目標題含有「,」或「|」，"
                                      "已改為全形的「，」或「｜」，以免打亂試卷的題目清單。")
                           .arg(parsed.separatorsReplaced);
        return {Status::Done, message};
    } catch (const SqlError& error) {
        return {Status::Failed,
                QStringLiteral("題目清單無法寫入資料庫，沒有匯入任何題目：%1").arg(error.text())};
    }
}

CatalogueFiles::Outcome CatalogueFiles::exportFile(const QString& path) {
    // Any existing path is refused before the database is touched.
    if (QFileInfo::exists(path))
        return {Status::Refused,
                QStringLiteral("檔案 %1 已存在，沒有覆寫；請換一個檔名，或先移走原來的檔案。")
                    .arg(shown(path))};
    QList<QuestionCatalogue::Question> questions;
    try {
        questions = QuestionCatalogue::all();
    } catch (const SqlError& error) {
        return {Status::Failed, QStringLiteral("無法讀取題目清單：%1").arg(error.text())};
    }
    // Refused before any file is created, so an empty catalogue leaves nothing behind.
    if (questions.isEmpty())
        return {Status::Refused, QStringLiteral("題目清單是空的，沒有可匯出的題目。")};

    // QSaveFile writes to a temporary file and puts it at the path only on commit; commit is
    // reached only if open and write succeeded, and on any failure nothing appears at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(CatalogueCsv::write(questions)) < 0 ||
        !file.commit())
        return {Status::Failed,
                QStringLiteral("無法寫入檔案 %1：%2").arg(shown(path), file.errorString())};
    return {Status::Done,
            QStringLiteral("已匯出 %1 題到 %2。").arg(questions.size()).arg(shown(path))};
}
