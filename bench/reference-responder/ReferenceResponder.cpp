/*
 * Answers student PCs over TCP without any storage. Each accepted socket gets a heap Peer and a
 * ControlConnection that frames its bytes with the shared codec. Every framed message goes through
 * handle, which decodes it and picks the keyword. Depending on the keyword, handle then replies,
 * counts, emits scoreStored or drops the peer. drop is the only place a Peer is deleted.
 */
#include "ReferenceResponder.h"

#include "store/TextCodec.h"
#include "wire/ControlConnection.h"
#include "wire/ControlMessage.h"

#include <QTcpSocket>

namespace {
// This is the length of the listen queue given to the server, so this many connections can wait
// before accept drains them.
constexpr int kBacklog = 1024;
const QString kSchool = QStringLiteral("範例高中,013301");
const QString kClassList = QStringLiteral("資訊一甲,資訊一乙,資訊二甲");
constexpr int kTestRecordFields = 19;
constexpr int kPracticeRecordFields = 21;

// Fields a typing record of this kind needs; 0 for a record of another work mode (refused).
qsizetype recordFields(const QStringList& record) {
    // A record too short to show its kind asks for 2 fields, so a lone field is refused as short.
    // Example: OA_Keyin|TestScore|… needs 19 fields, and OA_Keyin with any other second field
    // needs 21.
    if (record.size() < 2)
        return 2;
    if (record.at(0) != QLatin1String("OA_Keyin"))
        return 0;
    return record.at(1) == QLatin1String("TestScore") ? kTestRecordFields : kPracticeRecordFields;
}
} // namespace

// There is one Peer per accepted connection, created in accept and deleted only in drop.
// registered records that a clientsystemset was accepted on this same connection.
struct ReferenceResponder::Peer {
    ControlConnection* connection = nullptr;
    QString address;
    bool registered = false;
};

ReferenceResponder::ReferenceResponder(const Options& options, QObject* parent)
    : QObject(parent), m_options(options), m_codec(std::make_shared<TextCodec>(options.encoding)) {
    m_server.setListenBacklogSize(kBacklog);
    // Whenever sockets are waiting, accept is called to take them.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &ReferenceResponder::accept);
}

ReferenceResponder::~ReferenceResponder() = default;

bool ReferenceResponder::listen(const QHostAddress& address, quint16 port, QString* error) {
    // The encoding is checked before binding, so an unknown encoding never opens the port.
    if (!m_codec->isValid()) {
        *error = QStringLiteral("unknown encoding ") + QString::fromLatin1(m_options.encoding);
        return false;
    }
    if (!m_server.listen(address, port)) {
        *error = m_server.errorString();
        return false;
    }
    return true;
}

void ReferenceResponder::accept() {
    const std::shared_ptr<const TextCodec> codec = m_codec;
    const StreamLimits limits{m_options.settleMs, m_options.graceMs, m_options.capBytes};
    // This loops until nextPendingConnection returns null, so one signal can accept several
    // sockets.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_counters.connections;
        auto* peer = new Peer;
        peer->address = socket->peerAddress().toString();
        peer->connection = new ControlConnection(
            0, ControlMessage::framingRules(codec, recordFields), limits, this);
        peer->connection->attach(socket);
        // The lambdas hold the raw Peer pointer, and drop cuts them off before it deletes that
        // Peer.
        connect(peer->connection, &ControlConnection::messageReceived, this,
                [this, peer](ControlConnection*, const QByteArray& bytes) { handle(peer, bytes); });
        connect(peer->connection, &ControlConnection::overLimit, this,
                [this, peer](ControlConnection*, const ProtocolFailure& failure) {
                    // Only a buffer overflow counts as oversize; other limit failures still close
                    // the peer, uncounted.
                    if (failure.code == ProtocolFailure::BufferOverflow)
                        ++m_counters.closedOversize;
                    drop(peer);
                });
        connect(peer->connection, &ControlConnection::peerClosed, this,
                [this, peer] { drop(peer); });
        connect(peer->connection, &ControlConnection::socketFailed, this,
                [this, peer] { drop(peer); });
        // The greeting goes out before the peer sends anything.
        reply(peer, QStringLiteral("[ConnectionMode] Survora"));
    }
}

void ReferenceResponder::handle(Peer* peer, const QByteArray& bytes) {
    if (!peer->connection)
        return;
    ++m_counters.messages;
    const QString text = m_codec->decode(bytes);
    if (m_options.recordMessages)
        m_received.append({peer->address, text});
    // Messages look like "[Keyword] parameters". The keyword lies between the first character and
    // the one before the first blank, lowered. Example: "[EnterMode] a,b" has its blank at 11, so
    // mid(1, 9) gives "EnterMode" and then "entermode". A message with no blank, or with a blank
    // among its first two characters, is malformed and closes the peer.
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 2) {
        ++m_counters.closedMalformed;
        drop(peer);
        return;
    }
    const QString keyword = text.mid(1, blank - 2).toLower();
    const QString parameters = text.mid(blank + 1);
    // Comma fields serve every keyword except scoresendfromclient, which splits the same
    // parameters at '|'.
    const QStringList fields = parameters.split(u',');

    // A keyword not matched below is counted as a message and otherwise ignored, with no reply and
    // no drop.
    if (keyword == QLatin1String("clientsystemset")) {
        if (fields.size() < 6)
            return drop(peer);
        peer->registered = true;
        // The school is sent back only when the fourth field is exactly that text; registration
        // happens either way.
        if (fields.at(3) == QLatin1String("準備進行測驗一"))
            reply(peer, QStringLiteral("[] ") + kSchool);
    } else if (keyword == QLatin1String("entermode")) {
        if (fields.size() < 11)
            return drop(peer);
        reply(peer, QStringLiteral("[EnterSeccess] ") + kClassList);
    } else if (keyword == QLatin1String("updatestate")) {
        // Only an updatestate with exactly two fields is counted; any other is ignored and the
        // connection stays open.
        if (fields.size() == 2)
            ++m_counters.updates;
    } else if (keyword == QLatin1String("clientreadytosendscore")) {
        if (fields.size() < 2)
            return drop(peer);
        // Field 1 tells whether the PC sends test scores, as TRUE in any case, with spaces around
        // it allowed. Example: with testMode on, " true" is allowed, while "FALSE" gets the
        // refusal that names test scores.
        const bool test =
            fields.at(1).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        if (test == m_options.testMode)
            reply(peer, QStringLiteral("[ServerAllowSendScore] 允許學生開始傳送"));
        else
            reply(peer,
                  QStringLiteral("[ServerNotAllowSendScore] ") +
                      (m_options.testMode ? QStringLiteral("教師端收錄測驗成績，並非練習成績")
                                          : QStringLiteral("教師端收錄練習成績，並非測驗成績")));
    } else if (keyword == QLatin1String("scoresendfromclient")) {
        const QStringList record = parameters.split(u'|');
        // split always returns at least one element, so at(0) exists. A record of another kind
        // gets an error reply, but the connection stays open.
        if (record.at(0) != QLatin1String("OA_Keyin")) {
            reply(peer, QStringLiteral("[ErrSendMode] 傳送成績錯誤，目前教師僅收集輸入類成績，"
                                       "請繳交此類成績"));
            return;
        }
        // A short typing record is dropped without an answer; a complete one is counted, emitted
        // and then acknowledged.
        if (record.size() < recordFields(record))
            return drop(peer);
        ++m_counters.scores;
        emit scoreStored(peer->address, record);
        reply(peer, QStringLiteral("[ServerReciviedScore] 已收到成績"));
    } else if (keyword == QLatin1String("checkuserexit")) {
        // The answer depends on whether clientsystemset was accepted earlier on this same
        // connection.
        reply(peer, peer->registered ? QStringLiteral("[CheckUserExit=True] ,監控到學生資料")
                                     : QStringLiteral("[CheckUserExit=False] ,監控不到學生資料"));
    } else if (keyword == QLatin1String("askschoolcod")) {
        reply(peer, QStringLiteral("[SchoolName] ") + kSchool);
    } else if (keyword == QLatin1String("quit")) {
        drop(peer);
    }
}

void ReferenceResponder::reply(Peer* peer, const QString& text) {
    // This is called only while peer->connection is set: by accept right after creating it, and by
    // handle in branches that do not drop.
    peer->connection->send(m_codec->encode(text));
}

void ReferenceResponder::drop(Peer* peer) {
    if (!peer->connection)
        return;
    ControlConnection* connection = peer->connection;
    peer->connection = nullptr;
    // Signals to this object are cut before close, so nothing that close raises can reach the
    // lambdas of a Peer about to be freed.
    connection->disconnect(this);
    connection->close();
    // deleteLater is used instead of delete because drop runs inside one of that connection's own
    // signals.
    connection->deleteLater();
    delete peer;
}
