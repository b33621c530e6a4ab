#include "ErrorLog.h"

#include "SqlError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

ErrorLog::ErrorLog(const QString& dataDir)
    : m_path(QDir(dataDir).filePath(QString::fromLatin1(kFileName))) {}

void ErrorLog::write(const QString& module, const QString& reason, const QString& code,
                     const QString& remark) const {
    QFile file(m_path);
    if (!file.open(QIODevice::Append))
        return;
    const QString eol = QStringLiteral("\r\n");
    QString record;
    record += eol;
    record += QString(82, QLatin1Char('*')) + eol;
    record += QStringLiteral("觸發時間：") +
              QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + eol;
    record += QStringLiteral("錯誤模組：") + module + eol;
    record += QStringLiteral("錯誤原因：") + reason + eol;
    record += QStringLiteral("錯誤代碼：") + code + eol;
    record += QStringLiteral("補充說明：") + remark + eol;
    file.write(record.toUtf8());
}

void ErrorLog::write(const QString& module, const SqlError& error) const {
    write(module, error.text(), QStringLiteral("0"), QStringLiteral("無"));
}
