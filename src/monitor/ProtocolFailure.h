#pragma once

#include "store/SqlError.h"

#include <QString>

// Why a message from a student PC could not be handled. Thrown inside the server logic and caught
// where the handling of one message ends; that connection then takes the failure path (error
// log, connection closed) while the console keeps serving the others.
struct ProtocolFailure {
    // Written as the error code of the log record.
    enum Code {
        MissingBlank = 1,    // no blank between the keyword and the parameters
        TooFewFields = 2,    // a parameter list shorter than the command reads
        BadValue = 3,        // a number or truth value that is neither
        StatementFailed = 4, // the database refused a statement
        BufferOverflow = 5,  // bytes piled up past the cap without forming a message
        FieldTooLong = 6,    // a field longer than the field cap
    };

    static ProtocolFailure statement(const SqlError& error) {
        return {StatementFailed, error.text()};
    }

    Code code;
    QString reason;
};
