#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

// Everything a simulated classroom run does; filled from the command line by SimOptions.
struct ScenarioConfig {
    enum class Misbehaviour { None, Garbage, Oversize, Disconnect };

    // Where the console is and how it speaks.
    QHostAddress host{QHostAddress::LocalHost};
    quint16 port = 690;
    QByteArray encoding = "CP950";

    // The classroom.
    int count = 1;
    QHostAddress firstAddress{QStringLiteral("127.0.0.2")};
    int firstSession = 1;
    int staggerMs = 0; // delay between two PCs starting

    // What every student does.
    bool test = true;          // test score (TRUE) or practice score (FALSE)
    bool officeScores = false; // office-test ("OA_CAI") score records instead of typing ones
    QString subject = QStringLiteral("CHN");
    int paper = 1; // Tno = subject + four digits
    int updates = 3;
    int intervalMs = 0; // between two UpdateState messages; 0 = back to back
    int durationMs = 0; // > 0: keep reporting for this long instead of a fixed count
    int spreadMs = 0;   // hand-ins spread over the last part of the duration
    int probeEvery = 0; // every Nth report also asks CheckUserExit and times the reply
    int scoreMin = 60;
    int scoreMax = 100;
    quint32 seed = 1;
    int holdMs = 0; // stay connected this long after handing in

    // How bytes go on the wire.
    bool splitBytes = false;
    int splitGapMs = 1;
    bool merge = false;

    // Misbehaving PCs (the first `misbehavers` PCs) do this once, then reconnect and behave.
    Misbehaviour misbehaviour = Misbehaviour::None;
    int misbehavers = 1;
    int oversizeBytes = 1536 * 1024 + 1;

    // The control channel: log in, report progress, hand in the score. Off: the PCs only do the
    // file exchanges below.
    bool control = true;

    // Receiving dispatched files: every PC listens on its own address at the student port and
    // stores what arrives under receiveDir/<address>/. Off while receiveDir is empty.
    quint16 studentPort = 580; // 0: the first PC takes a free port and the others the same one
    QString receiveDir;
    int receiveSettleMs = 25;    // quiet time that ends a file name or a short block; 0: one read
    int expectFiles = 0;         // a PC is done once it has this many; 0: receive until stopped
    int receiveReplyDelayMs = 0; // every answer to the console waits this long

    // Returning files to the console's file port, one file per size, after the hand-in (or at
    // once without the control channel).
    quint16 filesPort = 700;
    QList<qint64> returnSizes;

    // Office-test clients (--oa) instead of typing clients: they connect to the dispatch
    // console's port (`port`), log in with `officeMode` and a client tag, and confirm every paper
    // the console dispatches.
    bool office = false;
    QString officeMode = QStringLiteral("OA_CAI");
    int expectPapers = 1; // a PC is done once it has confirmed this many; 0: until interrupted
    bool askSchool = true;
    QString officeMessage; // "text:style" sent once as "[Message] " after the login; empty: none
    int messagePcs = 0;    // how many PCs (the first ones) send it; 0: every PC
    int messageDelayMs = 0;
    int officeListenPort = -1; // where a PC waits for the console's calls: -1 `port`, 0 nowhere

    int timeoutMs = 10000; // per expected reply
    int progressMs = 0;    // print progress this often; 0 = never
    bool json = false;
    bool demo = false;
};
