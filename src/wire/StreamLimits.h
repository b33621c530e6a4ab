#pragma once

#include "store/Settings.h"

// Times and sizes that govern how a connection's byte stream is cut into messages: the quiet
// time that ends a message, the longer grace a tail that cannot be whole yet waits, the most
// bytes a connection may pile up without forming a message (received or unsent), and how long a
// message may take to arrive.
struct StreamLimits {
    int settleMs = 25;
    int graceMs = 2000;
    qint64 bufferCap = 1024 * 1024;
    // Unsent bytes a connection may pile up before it is closed: a peer that does not read.
    qint64 outputCap = 256 * 1024;
    // The longest a message may take from its first byte to its last.
    int messageMs = 30000;

    static StreamLimits of(const Settings& settings) {
        return {settings.settleMs, settings.graceMs, settings.bufferCap, settings.outputCap,
                settings.messageMs};
    }
};
