/*
 * Keeps, per return folder, the address of the last PC that delivered into it. Folders are keyed
 * by their cleaned absolute path, so different spellings of one folder meet. A first delivery, or
 * a repeat from the same address, only updates the map. A delivery from another address appends a
 * dated UTF-8 record that names both addresses, with CRLF line ends and a closing rule of 112
 * equals signs. The map lives only in memory, so it starts empty on each run.
 */
#include "server/OverwriteRecorder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

OverwriteRecorder::OverwriteRecorder(const QString& driveDir, qint64 maxBytes)
    : m_path(QDir(driveDir).filePath(QString::fromUtf8(kFileName))), m_maxBytes(maxBytes) {}

bool OverwriteRecorder::fileLanded(const QString& folder, const QString& seat,
                                   const QString& fileName, const QString& ip) {
    const QString key = QDir::cleanPath(QDir(folder).absolutePath());
    const QString earlier = m_lastSender.value(key);
    // The map is updated before the comparison, so deliveries from A, then B, then A each change
    // sender and write two records in all.
    m_lastSender.insert(key, ip);
    if (earlier.isEmpty() || earlier == ip)
        return false;
    append(key, seat, fileName, ip, earlier);
    return true;
}

void OverwriteRecorder::append(const QString& folder, const QString& seat, const QString& fileName,
                               const QString& ip, const QString& earlierIp) const {
    const QString eol = QStringLiteral("\r\n");
    QString record;
    record += QStringLiteral("發生日期：") +
              QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + eol;
    record += QStringLiteral("發生原因：測驗檔案可能有互相覆蓋的情形") + eol;
    record += QStringLiteral("目錄名稱：") + QDir(folder).dirName() + eol;
    record += QStringLiteral("覆蓋者IP：") + ip + eol;
    record += QStringLiteral("目錄所在位置：") + QDir::toNativeSeparators(folder) + eol;
    record += QStringLiteral("詳述：系統偵測到場次座號 ") + seat +
              QStringLiteral(" 的學生將檔案 ") + fileName +
              QStringLiteral(" 傳入原先由學生被電腦IP:") + earlierIp +
              QStringLiteral(" 傳送檔案的目錄，可能") + QStringLiteral(" 覆蓋") + eol;
    record += eol;
    record += QString(112, QLatin1Char('=')) + eol;
    const QByteArray bytes = record.toUtf8();
    // Room is made for the record's UTF-8 byte count, not its character count, before it is
    // appended.
    LogRotation::makeRoom(m_path, bytes.size(), m_maxBytes);
    QFile file(m_path);
    // The file is opened for appending, so earlier records stay ahead of this one.
    if (file.open(QIODevice::Append))
        file.write(bytes);
}
