#pragma once

#include "LatencyStats.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

// The phases whose reply latency a simulated PC measures.
enum class Phase {
    Connect,   // connect -> "[ConnectionMode] Survora"
    Login,     // ClientSystemSet x2 + EnterMode -> "[EnterSeccess]"
    Handshake, // ClientReadytoSendScore -> "[ServerAllowSendScore]"
    Score,     // ScoreSendFromClient -> "[ServerReciviedScore]"
    Probe,     // CheckUserExit -> "[CheckUserExit=True]" under steady load
};
constexpr int kPhaseCount = 5;
QString phaseName(Phase phase);

// What a whole run measured, printable as a table or as JSON.
class SimReport {
public:
    QString description; // one line: PCs, mode, subject, console address
    std::array<LatencyStats, kPhaseCount> phases;
    int pcs = 0;
    int done = 0;        // PCs that finished the whole scenario
    int failed = 0;      // PCs that stopped on a missing or wrong reply
    int handedIn = 0;    // scores acknowledged
    double scoreSum = 0; // sum of the acknowledged scores, to compare with the database
    qint64 repliesExpected = 0;
    qint64 repliesReceived = 0;
    qint64 updatesSent = 0;
    int misbehaved = 0;
    int closedByConsole = 0; // misbehaving connections the console closed
    double wallMs = 0;
    QStringList failures; // first failures, "PC-07 127.0.0.8: reason"

    static constexpr int kFailuresKept = 20;

    LatencyStats& stats(Phase phase) { return phases[static_cast<size_t>(phase)]; }
    const LatencyStats& stats(Phase phase) const { return phases[static_cast<size_t>(phase)]; }
    qint64 repliesMissing() const { return repliesExpected - repliesReceived; }
    bool ok() const { return failed == 0 && repliesMissing() == 0 && done == pcs; }

    QString toText() const;
    QByteArray toJson() const;
};
