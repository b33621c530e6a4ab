/*
 * Drives the student PC list window. importList merges a chosen file's addresses into the pending
 * list model, and connectAll opens one QTcpSocket per pending address and tracks its progress by
 * row in the state model. watch attaches handlers and a timeout that write Yes or No into each
 * socket's row. dropSockets ends every attempt still alive; it runs before each new connectAll and
 * on destruction, so old sockets cannot write into the rows of a newer list.
 */
#include "logic/pclist/StudentPcImport.h"

#include "core/Dialogs.h"
#include "core/OfficeConsole.h"
#include "logic/pclist/StudentIpList.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

StudentPcImport::StudentPcImport(OfficeConsole& console, Dialogs& dialogs,
                                 const QString& startFolder, QObject* parent)
    : QObject(parent), m_console(console), m_dialogs(dialogs), m_startFolder(startFolder),
      m_pending(this), m_states(this) {}

StudentPcImport::~StudentPcImport() {
    dropSockets();
}

QString StudentPcImport::importQuestion() {
    return QStringLiteral("此作業需要連線所有學生電腦，所以必須中斷目前所有連線中的學生電腦\n\n"
                          "是否確定執行");
}

void StudentPcImport::importList() {
    if (!m_dialogs.question(importQuestion(), title()))
        return;
    // The console's connections are dropped as soon as the user agrees, before a file is chosen.
    // Cancelling the file dialog afterwards does not restore them.
    m_console.dropConnections();
    const QString path =
        m_dialogs.openFileName(title(), m_startFolder, QStringLiteral("*.txt (*.txt)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs.warning(QStringLiteral("無法開啟 %1：%2").arg(path, file.errorString()));
        return;
    }
    const StudentIpList::Read read = StudentIpList::read(file);
    file.close();
    // A file adds its addresses to the list (the lines before a faulty one included); an
    // address already listed is not listed twice, so no PC gets two connections.
    QStringList pending = m_pending.stringList();
    for (const QString& address : read.addresses) {
        if (!pending.contains(address))
            pending << address;
    }
    m_pending.setStringList(pending);
    // A faulty file still keeps the lines read before the fault; the warning comes after the list
    // has been updated.
    if (read.fault != StudentIpList::Fault::None)
        m_dialogs.warning(StudentIpList::message(read.fault));
    m_console.clearPcList();
    if (read.fault != StudentIpList::Fault::None)
        m_dialogs.openInEditor(path);
}

void StudentPcImport::connectAll() {
    if (!m_console.isListening()) {
        m_dialogs.information(notListeningMessage());
        emit closeRequested();
        return;
    }
    m_console.clearPcList();
    m_console.dropConnections();
    // Attempts still running from an earlier press are closed first.
    dropSockets();
    const QStringList addresses = m_pending.stringList();
    m_states.setAddresses(addresses);
    for (int row = 0; row < addresses.size(); ++row) {
        // Each socket is parented to this object so it goes when the object does. m_sockets holds
        // QPointers, so a socket deleted elsewhere reads as null in dropSockets.
        auto* socket = new QTcpSocket(this);
        m_sockets.append(socket);
        watch(socket, row);
        // Connecting is asynchronous: rows start at Connecting and the handlers fill them in.
        // doneMessage therefore appears once every attempt has started, not once each has
        // finished.
        socket->connectToHost(addresses.at(row), m_console.port());
    }
    m_dialogs.information(doneMessage());
}

void StudentPcImport::watch(QTcpSocket* socket, int row) {
    connect(socket, &QTcpSocket::connected, this,
            [this, row] { m_states.setState(row, PcConnectionModel::State::Yes); });
    // Whatever a PC sends is read and discarded.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket, row] {
        m_states.setState(row, PcConnectionModel::State::No, socket->errorString());
    });
    // A PC that connected and then drops its connection turns its row from Yes to No.
    connect(socket, &QTcpSocket::disconnected, this, [this, row] {
        m_states.setState(row, PcConnectionModel::State::No, QStringLiteral("連線已中斷"));
    });
    // The socket is the timer's context, so the timer never fires after the socket is deleted. A
    // connected socket is left alone. Otherwise its handlers are disconnected before the abort, so
    // signals the abort may raise cannot overwrite the timeout reason.
    QTimer::singleShot(kConnectTimeoutMs, socket, [this, socket, row] {
        if (socket->state() == QAbstractSocket::ConnectedState)
            return;
        socket->disconnect(this);
        socket->abort();
        m_states.setState(row, PcConnectionModel::State::No,
                          QStringLiteral("連線逾時，電腦沒有回應"));
    });
}

void StudentPcImport::dropSockets() {
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets)) {
        if (!socket)
            continue;
        // Disconnecting before the abort keeps the abort from writing No into rows that are about
        // to be reset.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_sockets.clear();
}
