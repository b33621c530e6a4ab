#include "server/ReturnService.h"

#include "server/ReturnNames.h"
#include "server/ReturnSession.h"

#include "core/AppContext.h"
#include "core/TypingSubjects.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QFileDevice>
#include <QPointer>
#include <QTcpSocket>

#include <unistd.h>

namespace {
// Syncs at the same time: several PCs finishing together do not wait for one another's disk
// writes, and the disk gets them together.
constexpr int kSyncThreads = 4;
} // namespace

ReturnService::ReturnService(const AppContext& context, ReturnHost& host,
                             std::shared_ptr<const TextCodec> codec, ErrorLog log, QObject* parent)
    : QObject(parent), m_context(context), m_host(host), m_codec(std::move(codec)),
      m_log(std::move(log)),
      m_overwrites(context.settings.driveDir(), context.settings.logMaxBytes),
      m_scores(context.mode, m_pcs) {
    m_syncs.setMaxThreadCount(kSyncThreads);
}

ReturnService::~ReturnService() {
    // A sync still running reports back to this service.
    m_syncs.waitForDone();
}

ReturnSession* ReturnService::accept(QTcpSocket* socket) {
    auto* session = new ReturnSession(socket, *this, this);
    ++m_sessions;
    connect(session, &ReturnSession::closed, this, [this] {
        --m_sessions;
        emit sessionClosed();
    });
    session->start();
    return session;
}

QString ReturnService::subjectFolder() const {
    return QDir(m_context.settings.dataDir)
        .filePath(QStringLiteral("Test/") +
                  TypingSubjects::returnFolderOf(m_context.collection.subject));
}

void ReturnService::syncToDisk(QFileDevice& file, QObject* requester,
                               std::function<void(bool synced)> done) {
    // The sync thread works on a descriptor of its own: the file may be closed meanwhile.
    const int descriptor = file.flush() ? ::dup(file.handle()) : -1;
    if (descriptor < 0) {
        done(false);
        return;
    }
    const QPointer<QObject> alive(requester);
    m_syncs.start([this, descriptor, alive, done = std::move(done)] {
        const bool synced = ::fdatasync(descriptor) == 0;
        ::close(descriptor);
        QMetaObject::invokeMethod(
            this,
            [alive, done, synced] {
                if (alive)
                    done(synced);
            },
            Qt::QueuedConnection);
    });
}
