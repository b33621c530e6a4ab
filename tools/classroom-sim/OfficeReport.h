#pragma once

#include "LatencyStats.h"
#include "RunReport.h"

#include <QByteArray>
#include <QString>

// What a run of office-test client PCs saw, printable as text or as JSON.
class OfficeReport : public RunReport {
public:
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

    QString toText() const override;
    QByteArray toJson() const override;
};
