#pragma once

#include "core/OfficeConsole.h"
#include "server/ConnectedListFile.h"
#include "server/ConnectedPcModel.h"
#include "server/ConnectionPool.h"
#include "server/OaCommands.h"
#include "server/OaLogLines.h"
#include "store/ErrorLog.h"
#include "store/TextCodec.h"
#include "wire/MessageContinuation.h"
#include "wire/MessageRules.h"
#include "wire/SocketElements.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <memory>
#include <optional>

class AppContext;
class ControlConnection;
class QTcpSocket;
struct ProtocolFailure;

// The office-test dispatch console's server: its own socket array `Winsock1` (element 0 listens
// on the office-test port, elements 1, 2, ... serve one client each and are reused once closed),
// the tree of connected PCs, the connection condition and the one-second timer that counts the
// connections, ends those stuck out of the connected state (as the control server's housekeeping
// does) and saves their list. Every event that the panes show is told with `logged`.
// Messages are framed per connection like the control channel's, by structure first and time
// second (OaMessage::framingRules: a message ends where the next "[Command]" of this catalogue
// begins, the tail once the stream is quiet unless it is cut short) and handed to OaCommands.
// Connections are capped per address and in all; failures caused by a PC are logged at a
// limited rate per address.
// The student PC list reaches it as the office-test console it connects the listed PCs to.
class OaDispatchServer : public QObject, public OfficeConsole {
    Q_OBJECT
public:
    struct Element {
        int index = 0;
        ElementState state = ElementState::Closed;
        QString ip;
        QString tag;
    };

    explicit OaDispatchServer(const AppContext& context, QObject* parent = nullptr);
    ~OaDispatchServer() override;

    // Every interface unless set (tests and the demo use 127.0.0.1).
    void setListenAddress(const QHostAddress& address) { m_address = address; }
    // "網路監控啟動": listens on the office-test port; already listening is fine. When the port
    // cannot be listened on, the teacher's explanation of why and how to fix it.
    [[nodiscard]] std::optional<QString> listen();
    bool isListening() const override { return m_listener.isListening(); }
    // The port listened on; the configured one before.
    quint16 port() const override;

    // The connection condition: off "無限制連線", on "只允許登入後連線". New clients are told it;
    // while it is on, log lines name the student.
    void setLinkCondition(bool on) { m_linkCondition = on; }
    bool linkCondition() const { return m_linkCondition; }

    ConnectedPcModel& pcs() { return m_pcs; }
    const ConnectedPcModel& pcs() const { return m_pcs; }

    ElementState listenerState() const;
    // Elements 1..highest, closed ones included.
    QList<Element> elements() const;
    int connectedCount() const;
    // The client connected from `ip` (the first such element); nullopt when none is.
    std::optional<OaPeer> peer(const QString& ip) const;
    // Writes `text` to the client connected from `ip`; false when none is.
    bool sendTo(const QString& ip, const QString& text);
    // "斷線": closes the connections from `ip` and handles them as closed by the PC.
    void disconnectPc(const QString& ip);
    // Closes every serving socket that is not closed, removes every slot and empties the tree;
    // returns how many were open.
    int dropAll();
    void dropConnections() override { dropAll(); }
    void clearPcList() override { m_pcs.clear(); }
    // Stamps the line with the time and tells the panes.
    void log(const OaLine& line);

    // The timer's work, also run by the timer every second.
    void tick();

signals:
    void logged(const OaLine& line, const QDateTime& at);
    // "ip,name" for the computer-name list `List3`.
    void computerNameReported(const QString& entry);
    void noticeReceived(const OaPeer& from, const QString& text, int style);
    void paperConfirmed(const QString& ip, const QString& paper);
    void connectedCountChanged(int count);

private:
    void acceptPending();
    void accept(QTcpSocket* socket);
    OaPeer peerOf(const ControlConnection* element) const;
    void onMessage(ControlConnection* element, const QByteArray& bytes);
    // A client tag that a pause cut: the tag is completed, nothing else is done again.
    void completeTag(ControlConnection* element, const QByteArray& whole);
    void onSocketFailed(ControlConnection* element, const QString& description);
    void fail(ControlConnection* element, const ProtocolFailure& failure);
    // The PC left (QUIT, closed by the PC or by the teacher): the offline line, the connection
    // closed, its node gone.
    void leave(ControlConnection* element);
    // Closes the connection after what was written to it has gone out.
    void closeElement(ControlConnection* element);
    void removeNodeUnlessConnected(const QString& ip);
    // Tells the count of connected PCs when it changed.
    void countConnections();
    void send(ControlConnection* element, const QString& text);
    // The first connected element from `ip`; nullptr when there is none.
    ControlConnection* connectedFrom(const QString& ip) const;

    const AppContext& m_context;
    ErrorLog m_errorLog;
    std::shared_ptr<const TextCodec> m_codec;
    MessageRules m_rules;
    OaCommands m_commands;
    ConnectedPcModel m_pcs;
    ConnectedListFile m_listFile;
    QTcpServer m_listener;
    // The serving sockets, owned by the server; a closed one waits for reuse. A dispatch to a
    // thousand PCs finds each one by its address without a scan.
    ConnectionPool<ControlConnection> m_elements;
    QTimer m_timer;
    // An "EnterMode" whose client tag may still grow, per connection.
    MessageContinuation m_continuation;
    QHostAddress m_address = QHostAddress::Any;
    bool m_linkCondition = false;
    int m_lastCount = -1;
};
