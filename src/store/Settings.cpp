/*
 * Reads score-monitor.ini into a copy of the defaults. Each key goes through SettingKey's table,
 * and every fault is collected before the load is refused as a whole. driveDir falls back to the
 * data folder, and saveBoardColumns rewrites one key through SettingsFile.
 */
#include "store/Settings.h"

#include "store/SettingKey.h"
#include "store/SettingsFile.h"

#include <QDir>
#include <QSettings>

namespace {
// QSettings reads a value with a comma as a list; the setting is the text as written.
QString textOf(const QVariant& value) {
    // For example, a value written as a,b arrives as the list ["a", "b"] and is joined back into
    // "a,b".
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                    : value.toString();
}
} // namespace

QString Settings::driveDir() const {
    return drivePath.isEmpty() ? dataDir : drivePath;
}

// Every value but dataDir comes from the member initializers.
Settings Settings::defaults(const QString& dataDir) {
    Settings settings;
    settings.dataDir = dataDir;
    return settings;
}

OrFailure<Settings> Settings::load(const QString& dataDir) {
    Settings settings = defaults(dataDir);
    const QString file = QString::fromLatin1(kFileName);
    const QSettings ini(QDir(dataDir).filePath(file), QSettings::IniFormat);
    if (ini.status() == QSettings::AccessError)
        return OrFailure<Settings>::failed(QStringLiteral("設定檔 %1 無法讀取").arg(file));
    if (ini.status() == QSettings::FormatError)
        return OrFailure<Settings>::failed(QStringLiteral("設定檔 %1 格式錯誤").arg(file));
    QStringList faults;
    for (const QString& name : ini.allKeys()) {
        // QSettings takes a line of its own that starts with '#' for a key; people write such
        // lines as comments.
        if (name.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('#')))
            continue;
        const SettingKey* key = SettingKey::find(name);
        if (!key) {
            // An unknown key never stops the loop; it adds a message, with a suggestion when one
            // is within two edits.
            const QString nearest = SettingKey::nearest(name);
            faults << (nearest.isEmpty()
                           ? QStringLiteral("不明的設定 %1（可用的設定見 man score-monitor）")
                                 .arg(name)
                           : QStringLiteral("不明的設定 %1（是不是 %2？）").arg(name, nearest));
            continue;
        }
        // Faults are gathered rather than returned, so one load reports every bad key. The partly
        // filled settings are then discarded.
        if (const std::optional<QString> refused = key->apply(textOf(ini.value(name)), settings))
            faults << *refused;
    }
    if (!faults.isEmpty())
        return OrFailure<Settings>::failed(
            QStringLiteral("設定檔 %1 有 %2 處錯誤：\n").arg(file).arg(faults.size()) +
            faults.join(QLatin1Char('\n')));
    return settings;
}

Failure Settings::saveBoardColumns(const QString& dataDir, int columns) {
    // Only board/columns is rewritten, and SettingsFile's failure is passed back unchanged.
    return SettingsFile(dataDir).setValue(QStringLiteral("board/columns"),
                                          QString::number(columns));
}
