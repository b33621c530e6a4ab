#pragma once

#include <QString>

// The words the console sends on the control channel, beside the parser of what the PCs send
// (ControlMessage). A head ends with its blank; the texts after some of them are the PCs' to
// show and stay as the student program expects them.
namespace controlwords {

// The greeting of every accepted connection.
inline QString connectionMode() {
    return QStringLiteral("[ConnectionMode] Survora");
}
// + school name + "," + school code.
inline QString schoolName() {
    return QStringLiteral("[SchoolName] ");
}
// + the offered classes: the login was registered.
inline QString enterSuccess() {
    return QStringLiteral("[EnterSeccess] ");
}
// + school name + "," + school code: the registration at the test start was taken.
inline QString registered() {
    return QStringLiteral("[] ");
}
inline QString allowSendScore() {
    return QStringLiteral("[ServerAllowSendScore] 允許學生開始傳送");
}
// + why not.
inline QString notAllowSendScore() {
    return QStringLiteral("[ServerNotAllowSendScore] ");
}
// The acknowledgement of a stored score.
inline QString scoreReceived() {
    return QStringLiteral("[ServerReciviedScore] 已收到成績");
}
// + what the teacher collects: a score of another kind.
inline QString wrongScoreKind() {
    return QStringLiteral("[ErrSendMode] ");
}
// The teacher's commands: + the value.
inline QString disableZhuyin() {
    return QStringLiteral("[DisableZY] ");
}
inline QString inputMethods() {
    return QStringLiteral("[KeyinSet] ");
}
inline QString deduction() {
    return QStringLiteral("[SubtractScoreSet] ");
}

} // namespace controlwords
