/*
 * Plays a student PC over one TCP socket, appending every arriving byte to m_bytes and encoding
 * and decoding text as cp950. waitFor scans the decoded text from m_consumed and moves it past
 * each match, so successive waits find later answers.
 */
#include "TestClient.h"

#include "store/TextCodec.h"

#include <QHostAddress>
#include <QTest>

TestClient::TestClient(const QString& localIp) : m_localIp(localIp) {
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_bytes += m_socket.readAll(); });
}

bool TestClient::connectTo(quint16 port) {
    // Binding to the given local address makes the server see this PC under that IP.
    if (!m_socket.bind(QHostAddress(m_localIp), 0))
        return false;
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return QTest::qWaitFor([this] { return isConnected(); }, 10000);
}

void TestClient::write(const QByteArray& bytes) {
    m_socket.write(bytes);
    m_socket.flush();
}

void TestClient::send(const QString& text) {
    write(TextCodec::cp950().encode(text));
}

void TestClient::writeBytewise(const QByteArray& bytes) {
    // Each byte goes out in its own flushed write, so the server receives messages split apart.
    for (const char byte : bytes)
        write(QByteArray(1, byte));
}

QString TestClient::received() const {
    return TextCodec::cp950().decode(m_bytes);
}

QString TestClient::unread() const {
    return received().mid(m_consumed);
}

bool TestClient::waitFor(const QString& text, QString* before, int timeoutMs) {
    qsizetype found = -1;
    const bool ok = QTest::qWaitFor(
        [&] {
            found = received().indexOf(text, m_consumed);
            return found >= 0;
        },
        timeoutMs);
    if (!ok)
        return false;
    if (before)
        *before = received().mid(m_consumed, found - m_consumed);
    // m_consumed counts characters of decoded text, not bytes.
    m_consumed = found + text.size();
    return true;
}

bool TestClient::roundTrip(QString* before) {
    send(QStringLiteral("[CheckUserExit] "));
    // Both answers end with "學生資料".
    QString upTo;
    if (!waitFor(QStringLiteral("學生資料"), &upTo))
        return false;
    // The last probe answer is taken, and whatever came before it is returned as earlier output.
    const qsizetype probe = upTo.lastIndexOf(QStringLiteral("[CheckUserExit="));
    if (probe < 0)
        return false;
    if (before)
        *before = upTo.left(probe);
    return true;
}

bool TestClient::waitForClosed(int timeoutMs) {
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                           timeoutMs);
}

void TestClient::close() {
    m_socket.disconnectFromHost();
    waitForClosed();
}
