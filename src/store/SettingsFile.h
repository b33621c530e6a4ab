#pragma once

#include "store/Failure.h"

#include <QString>

// Writes score-monitor.ini in a data folder as a person reads it: every key of SettingKey's table
// under its section, with a comment that says what it is for, its default and the values it
// allows, and the key itself commented out at its default. Changing one value keeps the rest of
// the file, comments included, as it was (QSettings would write the file anew without them).
// Used on the thread that owns the data folder's start-up (the GUI thread).
class SettingsFile {
public:
    explicit SettingsFile(const QString& dataDir);

    QString path() const { return m_path; }

    // The commented file of every key at its default.
    static QString commentedDefaults();

    // Writes the commented file when the folder has no settings file yet. Whether it was written
    // (false: one is there already, left as it is), or the failure when it cannot be written.
    OrFailure<bool> writeWhenMissing();

    // Sets `key` ("board/columns") to `value`: its line, or its commented default, becomes
    // `entry=value`; a key not in the file yet is added to its section. The failure when the
    // file cannot be read or written.
    [[nodiscard]] Failure setValue(const QString& key, const QString& value);

private:
    QString m_path;
};
