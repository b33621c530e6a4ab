/*
 * Keeps one window per key: when its minute started, how many records were written and how many
 * were held back. admit opens a window at a key's first record, and a fresh one once the minute is
 * over and no count is waiting; takeEnded hands out and drops the ended windows.
 */
#include "store/LogRateLimiter.h"

#include <QDeadlineTimer>

LogRateLimiter::LogRateLimiter(int perMinute, Clock clock)
    : m_perMinute(perMinute), m_clock(std::move(clock)) {
    // QDeadlineTimer::current() reads the monotonic clock, and deadline() gives it in
    // milliseconds.
    if (!m_clock)
        m_clock = [] {
            return QDeadlineTimer::current().deadline();
        };
}

bool LogRateLimiter::admit(const QString& key, const QString& module) {
    const qint64 now = m_clock();
    auto window = m_windows.find(key);
    // A minute that is over starts afresh once its count has been handed out (takeEnded).
    if (window == m_windows.end() || (now - window->start >= kMinuteMs && window->suppressed == 0))
        window = m_windows.insert(key, Window{now, 0, 0, QString()});
    // With perMinute 3, a key's first three records in a minute pass; the fourth returns false and
    // counts 1.
    if (window->written < m_perMinute) {
        ++window->written;
        return true;
    }
    ++window->suppressed;
    window->module = module;
    return false;
}

QList<LogRateLimiter::Suppressed> LogRateLimiter::takeEnded(bool all) {
    const qint64 now = m_clock();
    QList<Suppressed> ended;
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (!all && now - it->start < kMinuteMs) {
            ++it;
            continue;
        }
        if (it->suppressed > 0)
            ended.append({it.key(), it->module, it->suppressed});
        it = m_windows.erase(it);
    }
    return ended;
}
