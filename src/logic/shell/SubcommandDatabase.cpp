/*
 * Loads the data folder's settings, then opens its database, and reports each failure as one line
 * on `err`; `m_open` is set only on a successful open, so the destructor closes only a database
 * this object opened.
 */
#include "logic/shell/SubcommandDatabase.h"

#include "store/Database.h"

#include <QTextStream>

SubcommandDatabase::~SubcommandDatabase() {
    if (m_open)
        Database::close();
}

// Settings come first, so a bad setting is reported without touching the database.
std::optional<Settings> SubcommandDatabase::open(const QString& dataDir, QTextStream& err) {
    OrFailure<Settings> settings = Settings::load(dataDir);
    if (!settings) {
        err << settings.failure() << Qt::endl;
        return std::nullopt;
    }
    QString detail;
    switch (Database::open(dataDir, &detail)) {
    case Database::OpenResult::Ok:
        m_open = true;
        return std::move(*settings);
    case Database::OpenResult::Missing:
        err << QStringLiteral("找不到資料庫 %1；請先用 --init-db 建立。")
                   .arg(Database::filePath(dataDir))
            << Qt::endl;
        return std::nullopt;
    case Database::OpenResult::Damaged:
        err << QStringLiteral("資料庫 %1 無法使用：%2").arg(Database::filePath(dataDir), detail)
            << Qt::endl;
        return std::nullopt;
    }
    // Reached only when the result matches none of the three cases above.
    return std::nullopt;
}
