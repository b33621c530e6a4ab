/*
 * Accepts office-test clients on a QTcpServer, gives each an indexed slot in the connection pool,
 * frames its messages through a reusable ControlConnection and turns each OaCommands outcome into
 * replies, pane lines and signals. Received bytes first pass MessageContinuation, which may
 * complete a client tag that an earlier message left cut. Otherwise they go to OaCommands together
 * with the connection condition. Every way out of a connection (QUIT, PC close, socket error,
 * protocol failure, teacher disconnect, stuck socket) ends in closeElement and then
 * removeNodeUnlessConnected, which keep the PC tree and the reported count in step with the pool.
 * The one-second timer flushes rate-limited logs, ends stuck connections, reports the count and
 * lets the list file save the connected addresses.
 */
#include "server/OaDispatchServer.h"

#include "core/AppContext.h"
#include "server/ListenFailure.h"
#include "server/ListenNotice.h"
#include "store/LogRateLimiter.h"
#include "wire/ConnectionCap.h"
#include "wire/ControlConnection.h"
#include "wire/OaMessage.h"
#include "wire/OaWords.h"
#include "wire/ProtocolFailure.h"
#include "wire/StreamLimits.h"
#include "wire/TransferProtocol.h"

#include <QTcpSocket>

namespace {
constexpr int kBacklog = 1024;
constexpr int kTimerMs = 1000;
const QString kNoRemark = QStringLiteral("無");
const QString kSocketErrorModule = QStringLiteral("OA_Wsk1_Error");
const QString kMessageErrorModule = QStringLiteral("OA_Wsk1_DataArrival_Err");
} // namespace

// Members are built in declaration order, and m_rules reads m_codec, so m_codec must stay declared
// before m_rules. The pool's own error log gets a separate LogRateLimiter built with 1 instead of
// logPerMinute, so its suppression is not shared with m_errorLog.
OaDispatchServer::OaDispatchServer(const AppContext& context, QObject* parent)
    : QObject(parent), m_context(context),
      m_errorLog(context.settings, std::make_shared<LogRateLimiter>(context.settings.logPerMinute)),
      m_codec(std::make_shared<TextCodec>(context.settings.encoding)),
      m_rules(OaMessage::framingRules(m_codec)),
      m_commands(context.mode, context.school, context.settings.fieldCap), m_pcs(this),
      m_listFile(context.settings.driveDir()),
      m_elements(ConnectionCap(context.settings.maxPerAddress, context.settings.maxConnections,
                               ErrorLog(context.settings, std::make_shared<LogRateLimiter>(1)),
                               kSocketErrorModule)),
      m_continuation(context.settings.graceMs) {
    // The OS backlog and Qt's pending queue both get 1024, so a burst of PCs connecting at once
    // waits in the queue until acceptPending takes them.
    m_listener.setListenBacklogSize(kBacklog);
    m_listener.setMaxPendingConnections(kBacklog);
    connect(&m_listener, &QTcpServer::newConnection, this, &OaDispatchServer::acceptPending);
    // An accept error has no peer, so it goes to the plain error log with code "0".
    connect(&m_listener, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        m_errorLog.write(kSocketErrorModule, m_listener.errorString(), QStringLiteral("0"),
                         kNoRemark);
    });
    // The timer starts at construction, not at listen, so tick also runs while nothing listens.
    m_timer.setInterval(kTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &OaDispatchServer::tick);
    m_timer.start();
}

OaDispatchServer::~OaDispatchServer() {
    // Both logs flush what they still hold suppressed, here with the true argument that tick's
    // per-second calls leave out.
    m_errorLog.flushSuppressed(true);
    m_elements.flushSuppressed(true);
    // Close the connections while the server is whole: closing must not call back into it.
    for (int index = 1; index <= m_elements.highest(); ++index) {
        ControlConnection* element = m_elements.at(index);
        element->close();
        // Deleted at once, not with deleteLater as in dropAll, because no later event-loop turn
        // can be counted on during destruction.
        delete element;
    }
}

// Returns nullopt both when already listening and on success. Only a failed bind yields the
// teacher-facing text, and that text is also written to the error log.
std::optional<QString> OaDispatchServer::listen() {
    if (m_listener.isListening())
        return std::nullopt;
    SocketElements::raiseOpenFileLimit();
    const quint16 port = m_context.settings.oaPort;
    const QString key = QStringLiteral("ports/oa");
    if (m_listener.listen(m_address, port)) {
        // serverPort is printed rather than the configured value, because with port 0 the system
        // picks the port.
        ListenNotice::print(key, m_listener.serverPort());
        return std::nullopt;
    }
    const QString failure =
        ListenFailure::text(port, key, m_listener.serverError(), m_listener.errorString());
    m_errorLog.write(QStringLiteral("OA_Wsk1_Listen"), failure, QStringLiteral("0"), kNoRemark);
    return failure;
}

quint16 OaDispatchServer::port() const {
    // Before listening, and after a failed listen, the configured oaPort is reported.
    return m_listener.isListening() ? m_listener.serverPort() : m_context.settings.oaPort;
}

ElementState OaDispatchServer::listenerState() const {
    return m_listener.isListening() ? ElementState::Listening : ElementState::Closed;
}

QList<OaDispatchServer::Element> OaDispatchServer::elements() const {
    QList<Element> list;
    // Index 0 is the listener, so serving slots run from 1 to the highest index ever used, closed
    // slots included.
    for (int index = 1; index <= m_elements.highest(); ++index) {
        const ControlConnection* element = m_elements.at(index);
        list.append({index, element->state(), element->peerIp(), element->tag()});
    }
    return list;
}

int OaDispatchServer::connectedCount() const {
    return m_elements.connectedCount();
}

ControlConnection* OaDispatchServer::connectedFrom(const QString& ip) const {
    // openFrom yields only open slots from this address. An open slot that is not in the Connected
    // state is passed over, so the first Connected one in openFrom's order wins.
    for (const int index : m_elements.openFrom(ip)) {
        ControlConnection* element = m_elements.at(index);
        if (element->state() == ElementState::Connected)
            return element;
    }
    return nullptr;
}

std::optional<OaPeer> OaDispatchServer::peer(const QString& ip) const {
    if (const ControlConnection* element = connectedFrom(ip))
        return peerOf(element);
    return std::nullopt;
}

bool OaDispatchServer::sendTo(const QString& ip, const QString& text) {
    // When no slot from ip is Connected, nothing is sent and false is returned.
    ControlConnection* element = connectedFrom(ip);
    if (element)
        send(element, text);
    return element != nullptr;
}

void OaDispatchServer::disconnectPc(const QString& ip) {
    // Each open connection from ip goes through leave, so each one writes its own offline line.
    for (const int index : m_elements.openFrom(ip))
        leave(m_elements.at(index));
    // The node is removed even when ip had no open connection, so a leftover node goes too.
    m_pcs.remove(ip);
    countConnections();
}

int OaDispatchServer::dropAll() {
    // Counted before anything closes, so the return value is the number that were open when
    // dropAll began.
    const int open = m_elements.openCount();
    for (int index = 1; index <= m_elements.highest(); ++index) {
        ControlConnection* element = m_elements.at(index);
        element->close();
        // deleteLater defers deletion to the event loop, so a connection whose signal is still
        // being delivered is not destroyed under it.
        element->deleteLater();
    }
    m_elements.clear();
    // Every pending cut tag is forgotten as well, because slot indexes will be used again.
    m_continuation.forgetAll();
    m_pcs.clear();
    countConnections();
    return open;
}

void OaDispatchServer::log(const OaLine& line) {
    emit logged(line, QDateTime::currentDateTime());
}

void OaDispatchServer::tick() {
    m_errorLog.flushSuppressed();
    m_elements.flushSuppressed();
    // A connection whose socket left the connected state without its end reaching the server (one
    // closing for ever toward a PC that does not read) is ended as a PC that went.
    for (const int index : m_elements.stuck())
        leave(m_elements.at(index));
    const int count = connectedCount();
    // With no connected PC left, the whole tree is cleared, whatever nodes remain in it.
    if (count == 0)
        m_pcs.clear();
    // Unlike countConnections, the count is emitted every second even when unchanged, and
    // m_lastCount is synced so the next change check compares against it.
    m_lastCount = count;
    emit connectedCountChanged(count);
    // The list file returns a value only on a second when it tried to save; nullopt means there is
    // nothing to log.
    const std::optional<ConnectedListFile::Saved> saved = m_listFile.tick(m_pcs.addresses());
    if (!saved)
        return;
    if (saved->ok)
        log({OaPane::Log, OaColour::Black,
             QStringLiteral("   系統已儲存目前已連線電腦清單至 ") + m_listFile.path()});
    else
        log({OaPane::Log, OaColour::Red,
             QStringLiteral("   無法儲存已連線電腦清單至 %1：%2")
                 .arg(m_listFile.path(), saved->error)});
}

void OaDispatchServer::acceptPending() {
    // One newConnection signal can stand for several queued sockets, so the whole queue is drained
    // here.
    while (QTcpSocket* socket = m_listener.nextPendingConnection())
        accept(socket);
}

void OaDispatchServer::accept(QTcpSocket* socket) {
    // admit applies the per-address and total caps. A refused socket is aborted at once and freed
    // through the event loop.
    const std::optional<int> index = m_elements.admit(transfer::peerIp(socket->peerAddress()));
    if (!index) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ControlConnection* element = m_elements.at(*index);
    // A slot keeps its ControlConnection after closing, so the object and its four signal
    // connections are made only the first time an index is used. Reuse just attaches the new
    // socket.
    if (!element) {
        element =
            new ControlConnection(*index, m_rules, StreamLimits::of(m_context.settings), this);
        connect(element, &ControlConnection::messageReceived, this, &OaDispatchServer::onMessage);
        connect(element, &ControlConnection::peerClosed, this, &OaDispatchServer::leave);
        connect(element, &ControlConnection::socketFailed, this, &OaDispatchServer::onSocketFailed);
        connect(element, &ControlConnection::overLimit, this, &OaDispatchServer::fail);
        m_elements.place(*index, element);
    }
    element->attach(socket);
    // The pool learns the socket after attach, and closeElement later flushes it through
    // m_elements.socket.
    m_elements.watch(*index, socket);
    // Each new client is first told the connection condition, as "True" or "False" after the mode
    // word.
    send(element, oawords::connectionMode() +
                      (m_linkCondition ? QStringLiteral("True") : QStringLiteral("False")));
    // A second connection from the same address adds no second node.
    m_pcs.addIfMissing(element->peerIp());
    countConnections();
}

OaPeer OaDispatchServer::peerOf(const ControlConnection* element) const {
    return {element->peerIp(), element->tag()};
}

void OaDispatchServer::onMessage(ControlConnection* element, const QByteArray& bytes) {
    // A message that completes a tag cut by a pause is used only for the tag; it is not run as a
    // new command.
    if (const std::optional<QByteArray> whole = m_continuation.joined(element->index(), bytes)) {
        completeTag(element, *whole);
        return;
    }
    // The peer is taken before handle, so lines built for this message name the tag as it was
    // before the message.
    const OaPeer peer = peerOf(element);
    const OaOutcome outcome = m_commands.handle(peer, m_codec->decode(bytes), m_linkCondition);
    if (outcome.failure) {
        fail(element, *outcome.failure);
        return;
    }
    // The continuation is told whether this message set a tag, so it knows whether a following
    // piece may still extend it.
    m_continuation.handled(element->index(), bytes, outcome.tag.has_value());
    if (outcome.unknownCommand)
        m_errorLog.writeFromPeer(peer.ip, kMessageErrorModule,
                                 QStringLiteral("不明的指令：%1").arg(*outcome.unknownCommand),
                                 QString::number(ProtocolFailure::BadValue), kNoRemark);
    if (outcome.tag)
        element->setTag(*outcome.tag);
    for (const QString& reply : outcome.replies)
        send(element, reply);
    for (const OaLine& line : outcome.lines)
        log(line);
    if (outcome.computerName)
        emit computerNameReported(*outcome.computerName);
    if (outcome.notice)
        emit noticeReceived(peerOf(element), outcome.notice->text, outcome.notice->style);
    if (outcome.confirmedPaper) {
        m_pcs.markConfirmed(peer.ip, *outcome.confirmedPaper);
        emit paperConfirmed(peer.ip, *outcome.confirmedPaper);
    }
    // When the PC left, leave writes the offline line. closeConnection instead closes without that
    // line, then drops the node unless another connection from the address is still connected.
    if (outcome.left) {
        leave(element);
    } else if (outcome.closeConnection) {
        closeElement(element);
        removeNodeUnlessConnected(peer.ip);
    }
}

void OaDispatchServer::completeTag(ControlConnection* element, const QByteArray& whole) {
    // Handled with the condition off, and only the tag is kept, because the replies, lines and
    // signals for this message came from its first piece.
    const OaOutcome outcome = m_commands.handle(peerOf(element), m_codec->decode(whole), false);
    if (outcome.failure) {
        fail(element, *outcome.failure);
        return;
    }
    m_continuation.handled(element->index(), whole, outcome.tag.has_value());
    if (outcome.tag)
        element->setTag(*outcome.tag);
}

void OaDispatchServer::onSocketFailed(ControlConnection* element, const QString& description) {
    // Logged against the peer's address, so the per-address rate limit applies; the connection is
    // then ended like a PC that left.
    m_errorLog.writeFromPeer(element->peerIp(), kSocketErrorModule, description,
                             QStringLiteral("0"), kNoRemark);
    leave(element);
}

void OaDispatchServer::fail(ControlConnection* element, const ProtocolFailure& failure) {
    // The reason and code go only to the error log; the errors pane shows the peer with the fixed
    // forced-close text.
    m_errorLog.writeFromPeer(element->peerIp(), kMessageErrorModule, failure.reason,
                             QString::number(failure.code), kNoRemark);
    const OaPeer peer = peerOf(element);
    log({OaPane::Errors, OaColour::Red,
         OaLogLines::refused(peer, m_linkCondition, OaLogLines::forcedClose())});
    closeElement(element);
    removeNodeUnlessConnected(peer.ip);
}

void OaDispatchServer::leave(ControlConnection* element) {
    // A connection already Closed returns at once, so a second leave for it writes no second
    // offline line.
    if (element->state() == ElementState::Closed)
        return;
    const OaPeer peer = peerOf(element);
    log({OaPane::Offline, OaColour::Red, OaLogLines::offline(peer, m_linkCondition)});
    closeElement(element);
    removeNodeUnlessConnected(peer.ip);
}

void OaDispatchServer::closeElement(ControlConnection* element) {
    // The slot's pending cut tag is dropped first, so a reused index cannot complete it.
    m_continuation.forget(element->index());
    // Only a slot that still holds this very element is flushed and released; otherwise only the
    // element itself is closed.
    if (m_elements.at(element->index()) == element) {
        // A refusal is written just before the close: it must reach the PC, not die in the
        // buffer.
        if (QAbstractSocket* socket = m_elements.socket(element->index()))
            socket->flush();
        m_elements.release(element->index());
    }
    element->close();
}

void OaDispatchServer::removeNodeUnlessConnected(const QString& ip) {
    // Another Connected connection from the same address keeps the node.
    if (!peer(ip))
        m_pcs.remove(ip);
    countConnections();
}

void OaDispatchServer::countConnections() {
    const int count = connectedCount();
    // m_lastCount starts at -1, so the first call always emits, even for a count of 0.
    if (count == m_lastCount)
        return;
    m_lastCount = count;
    emit connectedCountChanged(count);
}

void OaDispatchServer::send(ControlConnection* element, const QString& text) {
    // Every outgoing text is encoded with the same codec that decodes incoming messages.
    element->send(m_codec->encode(text));
}
