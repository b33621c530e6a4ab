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
        OutputPiledUp = 7,   // the PC does not read what the console answers
        MessageTooSlow = 8,  // a message still not whole long after its first byte
    };

    // The failures of a connection that breaks its stream's limits (StreamLimits).
    static ProtocolFailure bufferOverflow(qint64 bytes, qint64 cap) {
        return {BufferOverflow, QStringLiteral("接收緩衝區已有 %1 位元組仍未形成訊息，超過上限 %2")
                                    .arg(bytes)
                                    .arg(cap)};
    }
    static ProtocolFailure outputPiledUp(qint64 bytes, qint64 cap) {
        return {OutputPiledUp,
                QStringLiteral("學生電腦沒有讀取主控台的回覆：%1 位元組未送出，超過上限 %2")
                    .arg(bytes)
                    .arg(cap)};
    }
    static ProtocolFailure messageTooSlow(qint64 ms, int limitMs) {
        return {
            MessageTooSlow,
            QStringLiteral("一則訊息收了 %1 毫秒仍未收完，超過上限 %2 毫秒").arg(ms).arg(limitMs)};
    }

    static ProtocolFailure statement(const SqlError& error) {
        return {StatementFailed, error.text(), error.storage()};
    }

    Code code;
    QString reason;
    // Set when the database could not store what the PC sent (a full disk, another program
    // holding the database): not the PC's fault, so it keeps its connection and what it sent is
    // tried again.
    SqlError::Storage storage = SqlError::Storage::None;
};
