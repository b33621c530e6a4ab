/*
 * Creates a session for each accepted socket, parented to the service, keeps a count of open
 * sessions and signals each time one closes. It also builds the path of the current subject's
 * return folder under the data directory.
 */
#include "ReturnService.h"

#include "ReturnNames.h"
#include "ReturnSession.h"

#include "shell/AppContext.h"
#include "shell/TypingSubjects.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QTcpSocket>

ReturnService::ReturnService(const AppContext& context, ReturnHost& host,
                             std::shared_ptr<const TextCodec> codec, ErrorLog log, QObject* parent)
    : QObject(parent), m_context(context), m_host(host), m_codec(std::move(codec)),
      m_log(std::move(log)),
      m_overwrites(context.settings.driveDir(), context.settings.logMaxBytes),
      m_scores(context.mode, m_pcs) {}

ReturnService::~ReturnService() = default;

ReturnSession* ReturnService::accept(QTcpSocket* socket) {
    auto* session = new ReturnSession(socket, *this, this);
    ++m_sessions;
    // Connected before start, because start may hand early bytes to the exchange and end the
    // session at once; the count then still goes down.
    connect(session, &ReturnSession::closed, this, [this] {
        --m_sessions;
        emit sessionClosed();
    });
    session->start();
    return session;
}

QString ReturnService::subjectFolder() const {
    // For a data directory "/d" and return folder "ETest" this gives "/d/Test/ETest".
    return QDir(m_context.settings.dataDir)
        .filePath(QStringLiteral("Test/") +
                  TypingSubjects::returnFolderOf(m_context.collection.subject));
}
