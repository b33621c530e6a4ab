#pragma once

#include <QString>

// The words the office-test dispatch console sends to its PCs, beside the parser of what they
// send (OaMessage).
namespace oawords {

// + "True" or "False": the greeting, and whether a new connection is welcome.
inline QString connectionMode() {
    return QStringLiteral("[ConnectionMode] LinkCondi=");
}
// + why the connection is refused.
inline QString error() {
    return QStringLiteral("[Error] ");
}
// + the paper's fields joined with "|".
inline QString testData() {
    return QStringLiteral("[GetTestData] ");
}
// + the teacher's message.
inline QString privateMessage() {
    return QStringLiteral("[PM] ");
}
inline QString reportComputerName() {
    return QStringLiteral("[ReportComputerName] ");
}

} // namespace oawords
