#pragma once

#include "records/ClassListCache.h"
#include "records/ScoreFiling.h"
#include "records/StudentPcTable.h"
#include "records/StudentRegister.h"
#include "server/ConnectionPool.h"
#include "server/ControlCommands.h"
#include "server/FileTransferServer.h"
#include "server/ReturnHost.h"
#include "server/ReturnService.h"
#include "server/ScoreCommits.h"
#include "server/ServerOwner.h"
#include "server/StatusCounters.h"
#include "store/ErrorLog.h"
#include "store/LogCheckpoints.h"
#include "store/TextCodec.h"
#include "wire/ConnectionCap.h"
#include "wire/MessageContinuation.h"
#include "wire/MessageRules.h"
#include "wire/SocketElements.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <memory>

class AppContext;
class ControlConnection;
class Dialogs;

// The monitoring console's server: the control socket array every student PC talks to
// (element 0 listens on the control port, elements 1, 2, ... are the PCs), the file socket with
// the returned-files service behind it, the pause flag, the housekeeping timer and the failure
// path. Messages are framed per connection, decoded with the wire encoding and handed to the
// command catalogue; the student PC table is kept up to date and `pcTableChanged` tells the views.
class ControlServer : public QObject, public ReturnHost {
    Q_OBJECT
public:
    struct ElementInfo {
        int index = 0;
        ElementState state = ElementState::Closed;
        QString peerIp;
        quint16 peerPort = 0;
        QString tag; // "name,seat" after the student logged in
    };

    ControlServer(const AppContext& context, Dialogs& dialogs, QObject* parent = nullptr);
    ~ControlServer() override;

    // Every interface unless set (tests use 127.0.0.1).
    void setListenAddress(const QHostAddress& address) { m_address = address; }
    // The window whose settings (rosters, returned files) the server follows; none: all off.
    void setOwner(const ServerOwner* owner) { m_owner = owner; }
    // The window's load: empties the student PC table, listens on the control and the file port
    // and starts the housekeeping. A port that cannot be listened on is explained to the
    // teacher; false when the control port failed.
    bool start();
    // No window runs the server any more: the scores that arrived are stored, every connection is
    // closed and neither port listens until the next start.
    void stop();
    bool isListening() const { return m_listener.isListening(); }
    quint16 controlPort() const { return m_port; }
    // The file socket: its port, whether it listens, its connections.
    quint16 filesPort() const { return m_files.port(); }
    bool isListeningForFiles() const { return m_files.isListening(); }
    int fileConnectionCount() const { return m_files.connectedCount(); }
    ElementState fileElementState(int index) const { return m_files.state(index); }
    const TextCodec& wireCodec() const { return *m_codec; }
    std::shared_ptr<const TextCodec> sharedWireCodec() const { return m_codec; }

    // Elements 1..highest, closed ones included.
    QList<ElementInfo> elements() const;
    // Element `index`; a closed one when there is no such element.
    ElementInfo element(int index) const;
    bool isConnected(const QString& ip) const;
    int connectedCount() const;
    // Writes `text` on every connected element whose peer has that address; returns how many.
    int sendToAddress(const QString& ip, const QString& text);
    // Writes `text` on element `index`; false when that element is not connected.
    bool sendToElement(int index, const QString& text);
    // What element `index` has received and not yet handed on as a message (a message that is
    // still arriving, or one waiting for the settle time), decoded; empty for no element.
    QString pendingText(int index) const;
    // The PC's result files are in: its row is marked and the views are told.
    void markFilesReceived(const QString& ip);

    // The running window's "測驗檔案是否併同成績回傳": whether student PCs are to send their
    // test files back together with the score on the file socket.
    bool returnFilesRequested() const override;
    // A login on the file socket is recorded like one on the control channel.
    std::optional<QString> registerStudent(const QStringList& fields, const QString& ip) override;
    // A score on the file socket is stored and answered like one on the control channel.
    ScoreCommits& scoreCommits() override { return m_scoreCommits; }
    // The teacher's reset: empties the student PC table, closes every student connection (the
    // file socket's too) and makes sure the listener listens. The PCs reconnect and register anew.
    void resetConnections();

    // While paused, connection requests wait unanswered (they are accepted after resuming) and
    // messages that arrive are ignored.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }

    // The counters, with the running window's roster sizes.
    StatusCounters counters();
    // The housekeeping and counter interval (1000 ms unless the teacher changes it).
    void setHousekeepingInterval(int ms) { m_housekeeping.setInterval(ms); }
    // The class list sent at login is read again at the next login.
    void invalidateClassList() { m_classes.invalidate(); }
    // Whether the database stores what the PCs send, or why not.
    SqlError::Storage storage() const { return m_storage; }

signals:
    void pcTableChanged();
    void countersChanged(const StatusCounters& counters);
    // A connection request arrived while paused; it waits until resume.
    void connectionWaiting();
    void messageIgnored(int index);
    void elementClosed(int index);
    // A returned file is complete under its final name.
    void fileReceived(const QString& ip, const QString& path);
    // The database cannot store what the PCs send (a full disk, another program holding it, a
    // failing disk), or can again (None): what they sent waits meanwhile.
    void storageChanged(SqlError::Storage storage);

private:
    bool listenControl();
    // A port that cannot be listened on: told to the teacher and kept in the error log.
    void refuseListening(const QString& text);
    void keepListening();
    void acceptPending();
    void accept(QTcpSocket* socket);
    void onMessage(ControlConnection* element, const QByteArray& message);
    // Acts on a whole message; `rest`: it was handled once already, cut short in its last field,
    // and its answers went out then.
    void handle(ControlConnection* element, const QByteArray& message, bool rest);
    // The database could not store what the message brought: the connection waits, and the
    // message is handled again once the database can take it.
    void waitForStorage(ControlConnection* element, const QByteArray& message, bool rest,
                        const ProtocolFailure& failure);
    void retryWaitingMessages();
    void onStorageTrouble(SqlError::Storage storage, const QString& detail);
    void onStorageWorks();
    void onPeerClosed(ControlConnection* element);
    void onSocketFailed(ControlConnection* element, const QString& description);
    void fail(ControlConnection* element, const ProtocolFailure& failure);
    // Closes the element; `pcGone` applies the disconnect rule to its student PC row.
    void endElement(ControlConnection* element, bool pcGone);
    void housekeeping();
    void send(ControlConnection* element, const QString& text);
    // Acknowledges each score that reached the disk and releases its connection, or sends its PC
    // down the failure path.
    void onScoresSettled(const QList<ScoreCommits::Settled>& scores);

    const AppContext& m_context;
    Dialogs& m_dialogs;
    // Failures caused by student PCs are rate-limited per address; refusals at the connection
    // caps are logged once per address a minute.
    ErrorLog m_log;
    ConnectionCap m_filesCap;
    std::shared_ptr<const TextCodec> m_codec;
    // "[ServerReciviedScore] 已收到成績" as the PCs read it.
    const QByteArray m_receivedReply;
    // Before the members that write: the log is checkpointed off this thread until the last of
    // their commits.
    LogCheckpoints m_checkpoints;
    StudentPcTable m_pcs;
    StudentRegister m_students;
    ClassListCache m_classes;
    ScoreFiling m_scores;
    ControlCommands m_commands;
    MessageRules m_rules;
    QTcpServer m_listener;
    // Declared before the file socket, which hands its connections over to it.
    ReturnService m_returns;
    FileTransferServer m_files;
    // The control socket's elements, owned by the server; a closed one waits for reuse.
    ConnectionPool<ControlConnection> m_elements;
    // Checked scores on their way to the disk; each one's connection is held until it is settled.
    ScoreCommits m_scoreCommits;
    // Messages whose handling waits for the database, each with its connection held.
    struct WaitingMessage {
        ControlConnection* element;
        QByteArray message;
        bool rest;
    };
    QList<WaitingMessage> m_waitingMessages;
    QTimer m_messageRetry;
    SqlError::Storage m_storage = SqlError::Storage::None;
    // The teacher was told of the current trouble (once per episode).
    bool m_storageTold = false;
    MessageContinuation m_continuation;
    QTimer m_housekeeping;
    QHostAddress m_address = QHostAddress::Any;
    quint16 m_port = 0;
    bool m_started = false;
    bool m_paused = false;
    const ServerOwner* m_owner = nullptr;
};
