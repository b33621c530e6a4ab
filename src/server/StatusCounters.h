#pragma once

#include <QMetaType>
#include <QString>

// The status counters of the monitoring window, recomputed by the server's housekeeping.
struct StatusCounters {
    int connected = 0;      // control connections that are connected now
    int listed = 0;         // rows of the student PC table
    int handedIn = 0;       // rows with a score
    int testRoster = 0;     // expected students of a test (the window's roster box)
    int practiceRoster = 0; // students of a practice class (the window's roster box)

    // Differences never go below 0.
    int absent() const { return testRoster > listed ? testRoster - listed : 0; }
    int notHandedIn() const { return practiceRoster > handedIn ? practiceRoster - handedIn : 0; }

    QString connectedText() const {
        return QStringLiteral("已連線人數： ") + QString::number(connected);
    }
    QString handedInText() const {
        return QStringLiteral("已繳交人數：") + QString::number(handedIn);
    }
    // "缺考人數：" in test mode, "未繳人數：" in practice mode.
    QString missingText(bool testMode) const {
        return testMode ? QStringLiteral("缺考人數：") + QString::number(absent())
                        : QStringLiteral("未繳人數：") + QString::number(notHandedIn());
    }

    // A roster box's number; anything that is not a whole number counts as 0.
    static int rosterFromText(const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok && value > 0 ? value : 0;
    }
};

Q_DECLARE_METATYPE(StatusCounters)
