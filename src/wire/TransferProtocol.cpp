/*
 * Helpers around the transfer words: the return-socket keyword list built once on first use, a
 * test for words carrying parameters, block counting and peer-address text.
 */
#include "wire/TransferProtocol.h"

namespace transfer {

const QList<QByteArray>& returnKeywords() {
    static const QList<QByteArray> keywords = {kSendFileName,     kSendFile,
                                               kOpenFileToWrite,  kCommandTake,
                                               kTheEnd,           kClientReadyToSendScoreFile,
                                               kCanISendingNow,   kScoreSendFromClient,
                                               kFileSendedSucess, kEnterMode,
                                               kEndProcess};
    return keywords;
}

bool takesParameters(const QByteArray& keyword) {
    return keyword == kOpenFileToWrite || keyword == kScoreSendFromClient || keyword == kEnterMode;
}

// Rounds up: 2046 bytes make 2 blocks and 2047 make 3; zero or negative sizes give 0.
qint64 blockCount(qint64 size) {
    return size <= 0 ? 0 : (size + kBlockSize - 1) / kBlockSize;
}

QString peerIp(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace transfer
