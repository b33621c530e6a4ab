#pragma once

#include "server/DispatchPayload.h"
#include "server/FileSender.h"

#include <QList>
#include <QObject>
#include <QStringList>

class Settings;

// Sends the same files to several student PCs, a bounded number at a time (one at a time gives
// the classic PC-after-PC order). Every PC has its own progress and outcome; a PC that fails
// does not stop the others.
class DispatchRun : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultReplyTimeoutMs = 30000;

    struct Options {
        quint16 port = 580;
        int replyTimeoutMs = kDefaultReplyTimeoutMs;
        int parallel = 8;

        static Options fromSettings(const Settings& settings);
    };

    enum class Status { Waiting, Sending, Sent, Failed, Cancelled };

    struct Pc {
        QString address;
        Status status = Status::Waiting;
        int filesDone = 0;
        QString reason;       // why it failed
        int socketError = -1; // the socket's error code when the connection failed
    };

    DispatchRun(const QStringList& addresses, const QList<DispatchFile>& files, Options options,
                QObject* parent = nullptr);

    void start();
    // Stops every send in flight and every PC not yet started.
    void cancel();

    bool isFinished() const { return m_finished; }
    bool wasCancelled() const { return m_cancelled; }
    int parallel() const { return m_options.parallel; }
    int filesPerPc() const { return static_cast<int>(m_files.size()); }
    int pcCount() const { return static_cast<int>(m_pcs.size()); }
    const Pc& pc(int index) const { return m_pcs.at(index); }
    QStringList addressesWith(Status status) const;
    int finishedCount() const;

signals:
    void pcStarted(int index);
    void pcProgress(int index);
    void pcFinished(int index);
    void finished();

private:
    void launchMore();
    void onSenderFinished(int index, FileSender* sender);
    void finishIfDone();

    QList<DispatchFile> m_files;
    Options m_options;
    QList<Pc> m_pcs;
    QList<FileSender*> m_senders;
    int m_next = 0;
    int m_running = 0;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_finished = false;
};
