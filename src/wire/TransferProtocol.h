#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

// The words of the file-transfer exchange between the console and a student PC. Both directions
// use the same lock-step handshake with 1023-byte binary blocks.
namespace transfer {

constexpr qint64 kBlockSize = 1023;

// Console -> student (dispatch) and student -> console (return) share these words.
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

// Student -> console only.
inline const QByteArray kClientReadyToSendScoreFile =
    QByteArrayLiteral("ClientReadyToSendScoreFile");
inline const QByteArray kCanISendingNow = QByteArrayLiteral("Can_I_Sending_Now?");
inline const QByteArray kScoreSendFromClient = QByteArrayLiteral("ScoreSendFromClient");
inline const QByteArray kFileSendedSucess = QByteArrayLiteral("FileSendedSucess");
inline const QByteArray kEnterMode = QByteArrayLiteral("EnterMode");
inline const QByteArray kEndProcess = QByteArrayLiteral("EndProcess");

// Console -> student replies on the return socket.
inline const QByteArray kWaiting = QByteArrayLiteral("Waiting");
inline const QByteArray kScoreDataReceive = QByteArrayLiteral("ScoreDataReceive");
inline const QByteArray kCloseSending = QByteArrayLiteral("CloseSending");
inline const QByteArray kEnterSeccess = QByteArrayLiteral("EnterSeccess");

// Every word a student PC starts a message with on the return socket.
const QList<QByteArray>& returnKeywords();

// True for the words a student PC may follow with parameters ("OpenFileToWrite,0105").
bool takesParameters(const QByteArray& keyword);

// Number of blocks a file of `size` bytes travels in: the last block holds the remainder.
qint64 blockCount(qint64 size);

// The dotted IPv4 form of a peer address (an IPv4-mapped IPv6 address is unwrapped), the way
// the student PC table stores it.
QString peerIp(const QHostAddress& address);

} // namespace transfer
