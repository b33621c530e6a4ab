#include "Settings.h"

#include "TextCodec.h"

#include <QDir>
#include <QSettings>

namespace {
struct PortKey {
    const char* key;
    quint16 Settings::*field;
};

struct IntKey {
    const char* key;
    qint64 low;
    qint64 high;
    int Settings::*field;
};

bool readInt(const QSettings& ini, const QString& key, qint64 low, qint64 high, qint64* value,
             QString* error) {
    if (!ini.contains(key))
        return true;
    bool ok = false;
    const qint64 parsed = ini.value(key).toString().trimmed().toLongLong(&ok);
    if (!ok || parsed < low || parsed > high) {
        *error = QStringLiteral("設定檔 %1 的 %2 值「%3」不正確，必須是 %4 到 %5 的整數")
                     .arg(QString::fromLatin1(Settings::kFileName), key, ini.value(key).toString())
                     .arg(low)
                     .arg(high);
        return false;
    }
    *value = parsed;
    return true;
}
} // namespace

QString Settings::driveDir() const {
    return drivePath.isEmpty() ? dataDir : drivePath;
}

Settings Settings::defaults(const QString& dataDir) {
    Settings settings;
    settings.dataDir = dataDir;
    return settings;
}

std::optional<Settings> Settings::load(const QString& dataDir, QString* error) {
    Settings settings = defaults(dataDir);
    const QSettings ini(QDir(dataDir).filePath(QString::fromLatin1(kFileName)),
                        QSettings::IniFormat);
    if (ini.status() == QSettings::FormatError) {
        *error = QStringLiteral("設定檔 %1 格式錯誤").arg(QString::fromLatin1(kFileName));
        return std::nullopt;
    }
    const PortKey ports[] = {{"ports/control", &Settings::controlPort},
                             {"ports/files", &Settings::filesPort},
                             {"ports/student", &Settings::studentPort},
                             {"ports/oa", &Settings::oaPort}};
    for (const PortKey& port : ports) {
        qint64 value = settings.*port.field;
        if (!readInt(ini, QString::fromLatin1(port.key), 0, 65535, &value, error))
            return std::nullopt;
        settings.*port.field = static_cast<quint16>(value);
    }
    const IntKey numbers[] = {
        {"network/settleMs", 1, 10000, &Settings::settleMs},
        {"network/graceMs", 1, 600000, &Settings::graceMs},
        {"network/messageMs", 100, 3600000, &Settings::messageMs},
        {"network/maxPerAddress", 1, 1000, &Settings::maxPerAddress},
        {"network/maxConnections", 1, 100000, &Settings::maxConnections},
        {"network/fieldCap", 16, 1024 * 1024, &Settings::fieldCap},
        {"logs/peerRecordsPerMinute", 1, 10000, &Settings::logPerMinute},
        {"dispatch/parallel", 1, 256, &Settings::dispatchParallel},
        {"backup/keep", 0, 1000, &Settings::backupKeep},
        {"board/columns", 1, kMostBoardColumns, &Settings::boardColumns},
    };
    for (const IntKey& number : numbers) {
        qint64 value = settings.*number.field;
        if (!readInt(ini, QString::fromLatin1(number.key), number.low, number.high, &value, error))
            return std::nullopt;
        settings.*number.field = static_cast<int>(value);
    }
    if (!readInt(ini, QStringLiteral("network/bufferCap"), 4096, 256LL * 1024 * 1024,
                 &settings.bufferCap, error) ||
        !readInt(ini, QStringLiteral("network/outputCap"), 4096, 256LL * 1024 * 1024,
                 &settings.outputCap, error) ||
        !readInt(ini, QStringLiteral("logs/maxBytes"), 4096, 1024LL * 1024 * 1024,
                 &settings.logMaxBytes, error))
        return std::nullopt;

    if (ini.contains(QStringLiteral("network/encoding"))) {
        const QByteArray encoding =
            ini.value(QStringLiteral("network/encoding")).toString().trimmed().toLatin1();
        if (!TextCodec::isSupported(encoding)) {
            *error = QStringLiteral("設定檔 %1 的 network/encoding 值「%2」不是可用的編碼")
                         .arg(QString::fromLatin1(kFileName),
                              ini.value(QStringLiteral("network/encoding")).toString());
            return std::nullopt;
        }
        settings.encoding = encoding.toUpper();
    }
    settings.drivePath = ini.value(QStringLiteral("paths/drive")).toString().trimmed();
    if (ini.contains(QStringLiteral("database/password")))
        settings.databasePassword = ini.value(QStringLiteral("database/password")).toString();
    return settings;
}

bool Settings::saveBoardColumns(const QString& dataDir, int columns, QString* error) {
    QSettings ini(QDir(dataDir).filePath(QString::fromLatin1(kFileName)), QSettings::IniFormat);
    ini.setValue(QStringLiteral("board/columns"), columns);
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        *error = QStringLiteral("無法寫入設定檔 %1").arg(ini.fileName());
        return false;
    }
    return true;
}
