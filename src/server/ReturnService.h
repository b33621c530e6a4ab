#pragma once

#include "records/ScoreFiling.h"
#include "records/StudentPcTable.h"
#include "server/OverwriteRecorder.h"
#include "store/ErrorLog.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

class AppContext;
class QFileDevice;
class QTcpSocket;
class ReturnHost;
class ReturnSession;
class TextCodec;

// The console's side of returned files: takes over the accepted connections of the file socket
// and holds what their sessions share (the overwrite memory, the wire codec). Lives on the event
// loop's thread; returned files are synced to the disk on threads of its own, so that one PC's
// sync never holds the other PCs' exchanges.
class ReturnService : public QObject {
    Q_OBJECT
public:
    // `codec`: the wire encoding, shared with the control channel; `log`: where the sessions'
    // failures go (rate-limited per address with the control channel's).
    ReturnService(const AppContext& context, ReturnHost& host,
                  std::shared_ptr<const TextCodec> codec, ErrorLog log, QObject* parent = nullptr);
    ~ReturnService() override;

    // Serves an accepted connection until it closes; the session then deletes itself.
    ReturnSession* accept(QTcpSocket* socket);
    int sessionCount() const { return m_sessions; }

    // <data folder>/Test/<return folder of the current subject>.
    QString subjectFolder() const;

    // Syncs what was written to `file` on a sync thread, then calls `done` on this thread with
    // whether it worked, unless `requester` is gone by then.
    void syncToDisk(QFileDevice& file, QObject* requester, std::function<void(bool synced)> done);

    const AppContext& context() const { return m_context; }
    ReturnHost& host() const { return m_host; }
    const TextCodec& codec() const { return *m_codec; }
    const ErrorLog& log() const { return m_log; }
    OverwriteRecorder& overwrites() { return m_overwrites; }
    // A score on the file socket is checked as one on the control channel is.
    ScoreFiling& scores() { return m_scores; }
    StudentPcTable& pcTable() { return m_pcs; }

signals:
    // The student PC table or the collected test scores changed.
    void tablesChanged();
    // A returned file is complete under its final name.
    void fileReceived(const QString& ip, const QString& path);
    void sessionClosed();

private:
    const AppContext& m_context;
    ReturnHost& m_host;
    std::shared_ptr<const TextCodec> m_codec;
    ErrorLog m_log;
    OverwriteRecorder m_overwrites;
    StudentPcTable m_pcs;
    ScoreFiling m_scores;
    int m_sessions = 0;
    QThreadPool m_syncs;
};
