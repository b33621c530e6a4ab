#pragma once

#include <QByteArray>

// The words of the typing client's file exchanges, as a student PC sends and expects them. The
// simulator keeps its own copy rather than the console's, so a word the console gets wrong shows
// up as a failed exchange instead of being agreed with.
namespace filewords {

constexpr qint64 kBlockSize = 1023;

inline const QByteArray kSendFile = QByteArrayLiteral("SendFile");
inline const QByteArray kAcceptFile = QByteArrayLiteral("AcceptFile");
inline const QByteArray kSendFileName = QByteArrayLiteral("SendFileName");
inline const QByteArray kAcceptFileName = QByteArrayLiteral("AcceptFileName");
inline const QByteArray kGetFileName = QByteArrayLiteral("GetFileName");
inline const QByteArray kOpenFileToWrite = QByteArrayLiteral("OpenFileToWrite");
inline const QByteArray kReadyToAccept = QByteArrayLiteral("ReadyToAccept");
inline const QByteArray kCommandTake = QByteArrayLiteral("Command-Take");
inline const QByteArray kGetCommandTake = QByteArrayLiteral("GetCommand-Take");
inline const QByteArray kGetBinaryData = QByteArrayLiteral("GetBinaryData");
inline const QByteArray kTheEnd = QByteArrayLiteral("TheEnd");
inline const QByteArray kFileSendedSucess = QByteArrayLiteral("FileSendedSucess");
inline const QByteArray kEndProcess = QByteArrayLiteral("EndProcess");

} // namespace filewords
