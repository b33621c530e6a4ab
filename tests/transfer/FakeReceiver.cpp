/*
 * Plays the student's receiving side of a dispatch over TCP. The server accepts sockets, and
 * serve() attaches a ReceiverConnection to each one and counts opens and closes. Each connection
 * buffers its bytes and walks a lock-step state machine, answering each complete console word. A
 * 40 ms single-shot timer marks the end of the pieces that have no terminator: the file name and a
 * short block. Finished files and out-of-turn bytes are recorded on the owning FakeReceiver, and
 * the Behaviour value bends the replies so failure paths can be exercised.
 */
#include "FakeReceiver.h"

#include "wire/TransferProtocol.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
// The student's side of one connection: a lock-step state machine.
class ReceiverConnection : public QObject {
public:
    enum class State { Idle, SendFileName, Name, Open, TakeOrEnd, Block };

    ReceiverConnection(QTcpSocket* socket, FakeReceiver::Behaviour behaviour, FakeReceiver& owner)
        : QObject(socket), m_socket(socket), m_behaviour(behaviour), m_owner(owner) {
        m_settle.setSingleShot(true);
        connect(&m_settle, &QTimer::timeout, this, [this] { settled(); });
        connect(socket, &QTcpSocket::readyRead, this, [this] { onRead(); });
    }

private:
    void onRead() {
        m_buffer += m_socket->readAll();
        // Silent keeps buffering but never processes, so no reply is ever written and the settle
        // timer never starts.
        if (m_behaviour == FakeReceiver::Behaviour::Silent)
            return;
        process();
        // Bytes left after processing restart the 40 ms timer, so settled() only sees them once
        // nothing more has arrived in that time.
        if (!m_buffer.isEmpty())
            m_settle.start(40);
    }

    void process() {
        switch (m_state) {
        case State::Idle:
            expectWord(transfer::kSendFile, [this] {
                if (m_behaviour == FakeReceiver::Behaviour::WrongReply)
                    reply("NotNow");
                else
                    reply(transfer::kAcceptFile);
                m_state = State::SendFileName;
            });
            break;
        case State::SendFileName:
            expectWord(transfer::kSendFileName, [this] {
                reply(transfer::kAcceptFileName);
                m_state = State::Name;
            });
            break;
        case State::Name:
            // The name has no terminator or fixed length, so it is only taken in settled().
            break; // complete when the console goes quiet
        case State::Open:
            expectWord(transfer::kOpenFileToWrite, [this] {
                reply(transfer::kReadyToAccept);
                m_state = State::TakeOrEnd;
            });
            break;
        case State::TakeOrEnd:
            if (m_buffer == transfer::kCommandTake) {
                m_buffer.clear();
                reply(transfer::kGetCommandTake);
                m_state = State::Block;
            } else if (m_buffer == transfer::kTheEnd) {
                m_buffer.clear();
                m_owner.files.append(m_file);
                reply(transfer::kTheEnd);
                m_state = State::Idle;
            } else if (!transfer::kCommandTake.startsWith(m_buffer) &&
                       !transfer::kTheEnd.startsWith(m_buffer)) {
                outOfTurn();
            }
            break;
        case State::Block:
            // A full block is taken as soon as it is buffered, and any bytes past it stay for the
            // next state. A shorter block is taken only when the settle timer fires.
            if (m_buffer.size() >= transfer::kBlockSize)
                takeBlock(transfer::kBlockSize);
            break;
        }
    }

    void settled() {
        if (m_state == State::Name && !m_buffer.isEmpty()) {
            m_file = FakeReceiver::File{m_buffer, QByteArray(), 0};
            m_buffer.clear();
            // CloseAfterName aborts before replying, so the console never gets the answer to its
            // file name.
            if (m_behaviour == FakeReceiver::Behaviour::CloseAfterName) {
                m_socket->abort();
                return;
            }
            reply(transfer::kGetFileName);
            m_state = State::Open;
        } else if (m_state == State::Block && !m_buffer.isEmpty()) {
            takeBlock(m_buffer.size());
        }
    }

    void takeBlock(qsizetype size) {
        m_file.bytes += m_buffer.left(size);
        ++m_file.blocks;
        m_buffer.remove(0, size);
        reply(transfer::kGetBinaryData);
        m_state = State::TakeOrEnd;
    }

    // An exact match consumes the buffer and runs the step. A prefix of the word waits for more
    // bytes, and anything else is an error.
    template <typename Then> void expectWord(const QByteArray& word, Then then) {
        if (m_buffer == word) {
            m_buffer.clear();
            then();
        } else if (!word.startsWith(m_buffer)) {
            outOfTurn();
        }
    }

    void outOfTurn() {
        // Only the first 40 bytes go into the error list, and the buffer is cleared so the next
        // bytes start fresh.
        m_owner.errors << QString::fromLatin1(m_buffer.left(40));
        m_buffer.clear();
    }

    void reply(const QByteArray& bytes) {
        if (m_behaviour != FakeReceiver::Behaviour::SplitReplies) {
            m_socket->write(bytes);
            return;
        }
        // With SplitReplies, a 10-byte reply goes out as 5 bytes, flushed at once, and the other 5
        // about 15 ms later.
        const qsizetype half = bytes.size() / 2;
        m_socket->write(bytes.left(half));
        m_socket->flush();
        // The delayed write goes through a QPointer and is skipped if the socket has been deleted
        // in the meantime.
        QPointer<QTcpSocket> socket = m_socket;
        const QByteArray rest = bytes.mid(half);
        QTimer::singleShot(15, this, [socket, rest] {
            if (socket)
                socket->write(rest);
        });
    }

    QTcpSocket* m_socket;
    FakeReceiver::Behaviour m_behaviour;
    FakeReceiver& m_owner;
    QTimer m_settle;
    QByteArray m_buffer;
    State m_state = State::Idle;
    FakeReceiver::File m_file;
};
} // namespace

FakeReceiver::FakeReceiver(Behaviour behaviour, QObject* parent)
    : QObject(parent), m_behaviour(behaviour), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one newConnection signal can stand for several
        // sockets.
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

bool FakeReceiver::listen(const QHostAddress& address, quint16 port) {
    return m_server->listen(address, port);
}

quint16 FakeReceiver::port() const {
    return m_server->serverPort();
}

void FakeReceiver::close() {
    m_server->close();
}

void FakeReceiver::serve(QTcpSocket* socket) {
    ++connections;
    // Reparenting ties the socket to the receiver. On disconnect the socket is deleted later,
    // taking its ReceiverConnection child with it.
    socket->setParent(this);
    new ReceiverConnection(socket, m_behaviour, *this);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        ++closed;
        socket->deleteLater();
        emit connectionClosed();
    });
}
