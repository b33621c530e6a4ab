/*
 * Builds each record as one UTF-8 block of CRLF-ended lines: a blank line, a rule of 82 stars, the
 * time, and four labelled fields, each escaped and cut. It asks LogRotation to make room for
 * exactly those bytes before appending them, and sends the whole block to standard error when the
 * append fails. Records from student PCs pass the shared limiter first. Before each one, the
 * counts of minutes already over are written, so a count appears at the next peer record or at an
 * explicit flush.
 */
#include "store/ErrorLog.h"

#include "store/LogRateLimiter.h"
#include "store/Settings.h"
#include "store/SqlError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {
bool breaksLines(char16_t c) {
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

// The cut comes before escaping, so the limit counts the original characters. A 2500-character
// reason keeps its first 2000, escaped, followed by the marker naming 2500.
QString field(const QString& text) {
    const QString line = ErrorLog::escaped(text.left(ErrorLog::kMaxFieldChars));
    if (text.size() <= ErrorLog::kMaxFieldChars)
        return line;
    return line + QStringLiteral("…（共 %1 字）").arg(text.size());
}
} // namespace

ErrorLog::ErrorLog(const Settings& settings, std::shared_ptr<LogRateLimiter> limiter)
    : ErrorLog(settings.dataDir, settings.logMaxBytes, std::move(limiter)) {}

ErrorLog::ErrorLog(const QString& dataDir, qint64 maxBytes, std::shared_ptr<LogRateLimiter> limiter)
    : m_path(QDir(dataDir).filePath(QString::fromLatin1(kFileName))), m_maxBytes(maxBytes),
      m_limiter(std::move(limiter)) {}

// Reserves the input's length; escapes only make the line longer.
QString ErrorLog::escaped(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u'\\')
            line += QStringLiteral("\\\\");
        else if (code == u'\r')
            line += QStringLiteral("\\r");
        else if (code == u'\n')
            line += QStringLiteral("\\n");
        else if (code == u'\t')
            line += QStringLiteral("\\t");
        else if (breaksLines(code))
            line += QStringLiteral("\\u%1").arg(uint(code), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    return line;
}

void ErrorLog::write(const QString& module, const QString& reason, const QString& code,
                     const QString& remark) const {
    const QString eol = QStringLiteral("\r\n");
    QString record;
    record += eol;
    record += QString(82, QLatin1Char('*')) + eol;
    record += QStringLiteral("觸發時間：") +
              QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + eol;
    record += QStringLiteral("錯誤模組：") + field(module) + eol;
    record += QStringLiteral("錯誤原因：") + field(reason) + eol;
    record += QStringLiteral("錯誤代碼：") + field(code) + eol;
    record += QStringLiteral("補充說明：") + field(remark) + eol;
    // The size in UTF-8 bytes, since the rotation limit counts bytes on disk.
    const QByteArray bytes = record.toUtf8();
    // Runs before the open; when the log has just been renamed away, the Append open below creates
    // a fresh file.
    LogRotation::makeRoom(m_path, bytes.size(), m_maxBytes);
    QFile file(m_path);
    // A short write or a failed flush also counts as a failure, so the whole record goes to
    // standard error even if part of it reached the file.
    if (file.open(QIODevice::Append) && file.write(bytes) == bytes.size() && file.flush())
        return;
    // A full disk or a folder gone must not swallow the record: the terminal (or the journal of
    // the desktop session) gets it instead.
    const QByteArray fallback = QStringLiteral("score-monitor：無法寫入 %1（%2），紀錄如下：")
                                    .arg(m_path, file.errorString())
                                    .toUtf8() +
                                bytes + "\n";
    std::fwrite(fallback.constData(), 1, static_cast<size_t>(fallback.size()), stderr);
    std::fflush(stderr);
}

// The fixed code "0" and remark "無" fill the fields a statement failure has no value for.
void ErrorLog::write(const QString& module, const SqlError& error) const {
    write(module, error.text(), QStringLiteral("0"), QStringLiteral("無"));
}

void ErrorLog::writeFromPeer(const QString& address, const QString& module, const QString& reason,
                             const QString& code, const QString& remark) const {
    // Without a limiter, peer records are written like any other.
    if (m_limiter) {
        // Flushing first erases windows whose minute is over. Otherwise admit would keep counting
        // into an ended window that still holds a count, because it only starts afresh once that
        // count is gone.
        flushSuppressed();
        if (!m_limiter->admit(address, module))
            return;
    }
    write(module, reason, code, remark);
}

void ErrorLog::flushSuppressed(bool all) const {
    if (!m_limiter)
        return;
    // takeEnded drops each window it hands out, so each count is written once, under the module of
    // the last record left out.
    for (const LogRateLimiter::Suppressed& left : m_limiter->takeEnded(all))
        write(left.module,
              QStringLiteral("來自 %1 的錯誤紀錄一分鐘內超過 %2 筆，另有 %3 筆未寫入")
                  .arg(left.key)
                  .arg(m_limiter->perMinute())
                  .arg(left.count),
              QStringLiteral("0"), QStringLiteral("無"));
}
