#pragma once

#include "LatencyStats.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>

// What every classroom run counts of its PCs, whatever the PCs play; a kind of run adds its own
// figures and prints them its own way (the benches read the text and the JSON as they are).
// Filled on the thread that runs the classroom.
class RunReport {
public:
    virtual ~RunReport() = default;

    QString description; // one line: PCs, what they play, console address
    int pcs = 0;
    int done = 0;   // PCs that finished the whole run
    int failed = 0; // PCs that stopped on a missing or wrong reply
    double wallMs = 0;
    QStringList failures; // first failures, "PC-07 127.0.0.8: reason"
    int failuresDropped = 0;

    static constexpr int kFailuresKept = 20;

    virtual bool ok() const { return failed == 0 && done == pcs; }
    void addFailure(const QString& failure);

    virtual QString toText() const = 0;
    virtual QByteArray toJson() const = 0;

protected:
    RunReport() = default;
    RunReport(const RunReport&) = default;
    RunReport& operator=(const RunReport&) = default;

    // A table of reply latencies in milliseconds: the header, and a row a kind of reply, its
    // name in a column `nameWidth` wide (negative: left-aligned), then the count, the given
    // percentiles and the maximum.
    static QString latencyHeader(const QString& title, int nameWidth,
                                 std::initializer_list<int> percentiles);
    static QString latencyRow(const QString& name, int nameWidth, const LatencyStats& stats,
                              std::initializer_list<int> percentiles);
    // A line a kept failure ("<prefix><failure>"), then `dropped` with the number of the others
    // in place of %1, when some were not kept.
    QString failureLines(const QString& prefix, const QString& dropped) const;
};
