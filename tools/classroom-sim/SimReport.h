#pragma once

#include "LatencyStats.h"
#include "RunReport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// The phases whose reply latency a simulated PC measures.
enum class Phase {
    Connect,   // connect -> "[ConnectionMode] Survora"
    Login,     // ClientSystemSet x2 + EnterMode -> "[EnterSeccess]"
    Handshake, // ClientReadytoSendScore -> "[ServerAllowSendScore]"
    Score,     // ScoreSendFromClient -> "[ServerReciviedScore]"
    Probe,     // CheckUserExit -> "[CheckUserExit=True]" under steady load
    // Returning a file to the console's file socket, step by step.
    ReturnOffer,     // "SendFile" -> "AcceptFile"
    ReturnNameOffer, // "SendFileName" -> "AcceptFileName"
    ReturnName,      // the file name -> "GetFileName"
    ReturnOpen,      // "OpenFileToWrite,<seat>" -> "ReadyToAccept"
    ReturnTake,      // "Command-Take" -> "GetCommand-Take"
    ReturnBlock,     // a full 1023-byte block -> "GetBinaryData"
    ReturnLastBlock, // a shorter last block -> "GetBinaryData"
    ReturnEnd,       // "TheEnd" -> "TheEnd"
    ReturnFile,      // a whole file: "SendFile" -> "TheEnd"
    // A file dispatched to the PC: "SendFile" arriving -> "TheEnd" answered.
    ReceiveFile,
};
constexpr int kPhaseCount = 15;
QString phaseName(Phase phase);

// What a run of typing-client PCs measured, printable as a table or as JSON.
class SimReport : public RunReport {
public:
    std::array<LatencyStats, kPhaseCount> phases;
    int handedIn = 0;    // scores acknowledged
    double scoreSum = 0; // sum of the acknowledged scores, to compare with the database
    qint64 repliesExpected = 0;
    qint64 repliesReceived = 0;
    qint64 updatesSent = 0;
    int misbehaved = 0;
    int closedByConsole = 0; // misbehaving connections the console closed

    // Files returned to the console and files dispatched to the PCs.
    struct ReturnedFile {
        int pc = 0;
        QString name;
        qint64 size = 0;
        QByteArray md5; // hex
        double ms = 0;
    };
    QList<ReturnedFile> returned; // every file the console confirmed, in order of completion
    qint64 bytesReturned = 0;
    double returnWallMs = 0; // first "SendFile" to the last file's "TheEnd"
    qint64 filesReceived = 0;
    qint64 bytesReceived = 0;
    int receiveFailures = 0; // dispatch connections that broke off or went wrong

    LatencyStats& stats(Phase phase) { return phases[static_cast<size_t>(phase)]; }
    const LatencyStats& stats(Phase phase) const { return phases[static_cast<size_t>(phase)]; }
    qint64 repliesMissing() const { return repliesExpected - repliesReceived; }
    bool ok() const override {
        return RunReport::ok() && repliesMissing() == 0 && receiveFailures == 0;
    }
    // Megabytes (10^6 bytes) returned per second of return wall time.
    double returnMegabytesPerSecond() const;

    QString toText() const override;
    QByteArray toJson() const override;
};
