#include "ErrorLog.h"

#include "Settings.h"
#include "SqlError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

ErrorLog::ErrorLog(const Settings& settings) : ErrorLog(settings.dataDir, settings.logMaxBytes) {}

ErrorLog::ErrorLog(const QString& dataDir, qint64 maxBytes)
    : m_path(QDir(dataDir).filePath(QString::fromLatin1(kFileName))), m_maxBytes(maxBytes) {}

void ErrorLog::write(const QString& module, const QString& reason, const QString& code,
                     const QString& remark) const {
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
    const QByteArray bytes = record.toUtf8();
    LogRotation::makeRoom(m_path, bytes.size(), m_maxBytes);
    QFile file(m_path);
    if (file.open(QIODevice::Append))
        file.write(bytes);
}

void ErrorLog::write(const QString& module, const SqlError& error) const {
    write(module, error.text(), QStringLiteral("0"), QStringLiteral("無"));
}
