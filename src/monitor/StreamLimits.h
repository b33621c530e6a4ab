#pragma once

#include "store/Settings.h"

// Times and sizes that govern how a connection's byte stream is cut into messages: the quiet
// time that ends a message, the longer grace a tail that cannot be whole yet waits, and the most
// bytes a connection may pile up without forming a message.
struct StreamLimits {
    int settleMs = 25;
    int graceMs = 2000;
    qint64 bufferCap = 1024 * 1024;

    static StreamLimits of(const Settings& settings) {
        return {settings.settleMs, settings.graceMs, settings.bufferCap};
    }
};
