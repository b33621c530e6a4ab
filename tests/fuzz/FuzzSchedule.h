#pragma once

#include <QByteArray>
#include <QList>

// How a fuzz input reaches a parser, as a network would deliver it. The input's first byte picks
// the driver's variant (a work mode, the return-files box); its second seeds the cutting of the
// rest into arrivals, a few of them followed by a quiet time. The marks kQuiet and kGraceOver in
// the rest put a quiet time (past the grace, for the second) exactly there, so seeds can spell out
// whole exchanges. The same input always gives the same schedule.
struct FuzzSchedule {
    struct Arrival {
        enum class Quiet { None, Settle, Grace };
        QByteArray bytes;
        Quiet quiet = Quiet::None;
    };

    static constexpr const char* kQuiet = "\x01\x02Q";
    static constexpr const char* kGraceOver = "\x01\x02G";

    quint8 variant = 0;
    QList<Arrival> arrivals;

    static FuzzSchedule of(const QByteArray& input);
    // An input of `variant` whose stream is `parts`, each followed by a quiet time.
    static QByteArray input(quint8 variant, const QList<QByteArray>& parts);
};
