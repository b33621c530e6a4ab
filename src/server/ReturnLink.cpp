/*
 * Default link behaviour: a file is synced at once on the caller's thread, and acknowledgements go
 * out through reply.
 */
#include "server/ReturnLink.h"

#include "wire/SyncedReply.h"

#include <QFileDevice>

#include <unistd.h>

void ReturnLink::syncToDisk(QFileDevice& file, const std::function<void(bool synced)>& done) {
    // A failed flush skips fdatasync and reports false.
    done(file.flush() && ::fdatasync(file.handle()) == 0);
}

std::shared_ptr<SyncedReply> ReturnLink::replyOnSync(const QByteArray&) {
    return nullptr;
}

void ReturnLink::sendReply(const QByteArray& bytes) {
    reply(bytes);
}
