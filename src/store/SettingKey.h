#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

class Settings;

// One key of score-monitor.ini: its name, the field of Settings it fills, the values it allows
// and the comment the settings file carries above it. The table of all keys (all()) is the one
// list the reader, its checks, the written settings file and the documentation tests share; a
// new setting is a field in Settings and a line in that table.
// Plain values: any thread may read the table.
class SettingKey {
public:
    // A port number, 0 to 65535 (0: one the system chooses).
    static SettingKey port(const char* name, quint16 Settings::*field, const char* comment);
    // A whole number from `low` to `high`.
    static SettingKey number(const char* name, int Settings::*field, qint64 low, qint64 high,
                             const char* comment);
    static SettingKey bytes(const char* name, qint64 Settings::*field, qint64 low, qint64 high,
                            const char* comment);
    // A text encoding TextCodec knows.
    static SettingKey encoding(const char* name, QByteArray Settings::*field, const char* comment);
    // Any text; `emptyMeans` says what an empty value stands for.
    static SettingKey text(const char* name, QString Settings::*field, const char* comment,
                           const char* emptyMeans = nullptr);

    // Every key, in the order the settings file lists them.
    static const QList<SettingKey>& all();
    static const SettingKey* find(const QString& name);
    // The known key closest to a misspelt `name` (a letter or two off, another case); empty
    // when none is close.
    static QString nearest(const QString& name);

    QString name() const { return m_name; }       // "ports/control"
    QString section() const;                      // "ports"
    QString entry() const;                        // "control"
    QString comment() const { return m_comment; } // what the key is for
    QString defaultText() const;                  // the default, as the file writes it
    QString allowed() const;                      // which values are allowed, in words
    QString emptyMeans() const { return m_emptyMeans; }

    // Reads `text` into `settings`; the line that names the key and what it allows when the
    // value is refused.
    std::optional<QString> apply(const QString& text, Settings& settings) const;

private:
    struct Port {
        quint16 Settings::*field;
    };
    struct Number {
        int Settings::*field;
        qint64 low;
        qint64 high;
    };
    struct Bytes {
        qint64 Settings::*field;
        qint64 low;
        qint64 high;
    };
    struct Encoding {
        QByteArray Settings::*field;
    };
    struct Text {
        QString Settings::*field;
    };
    using Field = std::variant<Port, Number, Bytes, Encoding, Text>;

    SettingKey(const char* name, Field field, const char* comment, const char* emptyMeans);
    QString current(const Settings& settings) const;
    QString refusal(const QString& text) const;

    QString m_name;
    Field m_field;
    QString m_comment;
    QString m_emptyMeans;
};
