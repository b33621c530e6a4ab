#pragma once

#include "LatencyStats.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a run of office-test client PCs saw, printable as text or as JSON.
class OfficeReport {
public:
    QString description;
    int pcs = 0;
    int done = 0;
    int failed = 0;
    int refused = 0;
    qint64 papers = 0; // papers confirmed, all PCs together
    int pcsWithPaper = 0;
    qint64 namesReported = 0;
    qint64 privateMessages = 0;
    int messagesSent = 0;
    int calls = 0;      // connections the console opened to the PCs ("connect all")
    int reconnects = 0; // PCs that connected again after the console called
    LatencyStats greeting;
    LatencyStats school;
    double wallMs = 0;
    QStringList failures;
    int failuresDropped = 0;

    static constexpr int kFailuresKept = 20;

    bool ok() const { return failed == 0 && done == pcs; }
    void addFailure(const QString& failure);
    QString toText() const;
    QByteArray toJson() const;
};
