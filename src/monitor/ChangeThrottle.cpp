/*
 * A single-shot timer fires `triggered` one interval after the first notice of a burst.
 */
#include "ChangeThrottle.h"

ChangeThrottle::ChangeThrottle(int intervalMs, QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ChangeThrottle::triggered);
}

// A notice that arrives while the timer runs does not restart it, so a steady stream still fires
// once per interval.
void ChangeThrottle::notify() {
    if (!m_timer.isActive())
        m_timer.start();
}
