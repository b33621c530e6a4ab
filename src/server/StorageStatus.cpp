/*
 * Turns a storage fault kind into the teacher's words: a short status-bar line, which is empty for
 * None, and a longer message that puts the database's own detail after a fixed explanation that
 * scores wait unanswered.
 */
#include "server/StorageStatus.h"

namespace StorageStatus {
QString statusText(SqlError::Storage storage) {
    switch (storage) {
    case SqlError::Storage::None:
        break;
    case SqlError::Storage::Busy:
        return QStringLiteral("資料庫忙碌中：成績等候存入");
    case SqlError::Storage::Full:
        return QStringLiteral("磁碟已滿：成績等候存入，請清出磁碟空間");
    case SqlError::Storage::Io:
        return QStringLiteral("磁碟寫入失敗：成績等候存入");
    }
    // Reached for None, and for any value the switch does not name, giving empty text.
    return QString();
}

QString message(SqlError::Storage storage, const QString& detail) {
    QString what;
    switch (storage) {
    case SqlError::Storage::Full:
        what = QStringLiteral("資料夾所在的磁碟已滿，學生繳交的成績暫時無法存入資料庫。\n"
                              "請清出磁碟空間（例如刪除不需要的檔案或舊的備份）。");
        break;
    case SqlError::Storage::Busy:
        what = QStringLiteral("另一個程式正占用資料庫，學生繳交的成績暫時無法存入。");
        break;
    case SqlError::Storage::Io:
    // None shares the Io wording, so the message always has a lead sentence.
    case SqlError::Storage::None:
        what = QStringLiteral("資料庫寫入磁碟時發生錯誤，學生繳交的成績暫時無法存入。");
        break;
    }
    return what + QStringLiteral("\n\n成績會保留在學生電腦的連線上，資料庫可以寫入時自動存入；"
                                 "存入之前學生電腦不會收到「已收到成績」，也不會被中斷連線。\n\n"
                                 "資料庫訊息：%1")
                      .arg(detail);
}
} // namespace StorageStatus
