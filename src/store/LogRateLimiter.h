#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// Keeps a noisy source from flooding a log: at most `perMinute` records per key (a student PC's
// address) in each minute that starts with the key's first record; the rest are only counted,
// and the count is handed out once that minute is over.
class LogRateLimiter {
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    // Without a clock, the system's monotonic clock.
    explicit LogRateLimiter(int perMinute, Clock clock = {});

    int perMinute() const { return m_perMinute; }
    // Whether a record for `key` may be written now; when not, it is counted under `module`.
    bool admit(const QString& key, const QString& module);

    struct Suppressed {
        QString key;
        QString module; // of the last record left out
        int count = 0;
    };
    // The counts of the minutes that are over (every count when `all`), each handed out once.
    QList<Suppressed> takeEnded(bool all);

private:
    struct Window {
        qint64 start = 0;
        int written = 0;
        int suppressed = 0;
        QString module;
    };

    static constexpr qint64 kMinuteMs = 60 * 1000;

    int m_perMinute;
    Clock m_clock;
    QHash<QString, Window> m_windows;
};
