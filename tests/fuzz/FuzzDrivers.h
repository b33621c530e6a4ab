#pragma once

#include "FuzzDriver.h"

#include "wire/MessageRules.h"

#include <functional>

class FuzzWorld;

// The fuzz drivers of every parser that reads a student PC's bytes: the control channel (framer,
// message parser, commands, score filing), the file socket (return framer and exchange) and the
// office-test dispatch console (its framing rules and command handler, through messageStream()).
class FuzzDrivers {
public:
    // `world` outlives the drivers.
    explicit FuzzDrivers(FuzzWorld& world);

    QList<FuzzDriver> all() const;
    FuzzDriver control() const;
    FuzzDriver returns() const;
    FuzzDriver office() const;

    // A protocol of messages cut as a ControlConnection cuts them: framed by `rules`, the buffer
    // capped at `bufferCap`, a tail that waits let wait unless the grace is over, the tail taken
    // at the end of the stream. `prepare` sets the variant up before each input; `handle` takes
    // one whole message and returns false once the connection would be closed.
    static FuzzDriver messageStream(QString name, MessageRules rules, qint64 bufferCap,
                                    std::function<void(quint8 variant)> prepare,
                                    std::function<bool(const QByteArray& message)> handle,
                                    QList<QByteArray> seeds, QList<QByteArray> dictionary);

private:
    FuzzWorld& m_world;
};
