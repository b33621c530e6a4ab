#pragma once

#include "ScenarioConfig.h"

#include <QString>
#include <QStringList>

#include <optional>

// The simulator's command line.
class SimOptions {
public:
    struct Result {
        std::optional<ScenarioConfig> config; // empty on an error or a help request
        QString message;                      // the error, or the help text
        bool help = false;
    };

    static Result parse(const QStringList& arguments);

    // Only 127.0.0.0/8 is ever contacted; everything else is refused.
    static bool isLoopback(const QHostAddress& address);
};
