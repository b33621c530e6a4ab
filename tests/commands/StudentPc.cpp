/*
 * Stands in for a student PC's socket. Every byte the console sends is appended to m_bytes as it
 * arrives, and reads decode the whole buffer from CP950. waitFor keeps a cursor, m_consumed, into
 * that decoded text, so each wait only searches past what earlier waits matched. roundTrip builds
 * on waitFor by sending a query and splitting off whatever arrived before its answer.
 */
#include "StudentPc.h"

#include "store/TextCodec.h"

#include <QHostAddress>
#include <QTest>

namespace {
constexpr int kTimeoutMs = 10000;
} // namespace

StudentPc::StudentPc(const QString& ip) : m_ip(ip) {
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_bytes += m_socket.readAll(); });
}

bool StudentPc::connectTo(quint16 port) {
    // Binding to m_ip first makes the console see this PC's own 127.0.0.x address. The call fails
    // if that address can't be bound.
    if (!m_socket.bind(QHostAddress(m_ip), 0))
        return false;
    m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return QTest::qWaitFor([this] { return isConnected(); }, kTimeoutMs);
}

void StudentPc::send(const QString& text) {
    m_socket.write(TextCodec::cp950().encode(text));
    m_socket.flush();
}

QString StudentPc::received() const {
    return TextCodec::cp950().decode(m_bytes);
}

bool StudentPc::waitFor(const QString& text, QString* before) {
    qsizetype found = -1;
    if (!QTest::qWaitFor(
            [&] {
                // The full buffer is decoded on every poll, so m_consumed indexes decoded
                // characters, not bytes.
                found = received().indexOf(text, m_consumed);
                return found >= 0;
            },
            kTimeoutMs))
        return false;
    if (before)
        *before = received().mid(m_consumed, found - m_consumed);
    // With m_consumed 0 and a 4-character text found at 10, the cursor moves to 14.
    m_consumed = found + text.size();
    return true;
}

bool StudentPc::roundTrip(QString* before) {
    send(QStringLiteral("[CheckUserExit] "));
    QString upTo;
    if (!waitFor(QStringLiteral(",監控"), &upTo))
        return false;
    // The last answer marker is used, so only text ahead of this reply goes to `before`.
    const qsizetype answer = upTo.lastIndexOf(QStringLiteral("[CheckUserExit="));
    if (answer < 0)
        return false;
    if (before)
        *before = upTo.left(answer);
    // The rest of the answer ("到學生資料" or "不到學生資料").
    return waitFor(QStringLiteral("學生資料"));
}

bool StudentPc::waitForClosed() {
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                           kTimeoutMs);
}

void StudentPc::close() {
    m_socket.disconnectFromHost();
    waitForClosed();
}
