/*
 * Tracks which score-collecting window runs the single control server, building that server on
 * first use. take starts the server only when no window held it; otherwise the previous owner is
 * told of the hand-over and the server keeps listening with its connections. release stops the
 * server, but only for the current owner.
 */
#include "server/ControlServerHub.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "server/ControlServer.h"
#include "server/ServerOwner.h"

ControlServerHub::ControlServerHub(AppContext& context, Dialogs& dialogs,
                                   const QHostAddress& listenAddress, QObject* parent)
    : QObject(parent), m_context(context), m_dialogs(dialogs), m_listenAddress(listenAddress) {}

ControlServerHub::~ControlServerHub() = default;

// Built lazily on the first call, even through a const hub since the pointer is mutable, and given
// the hub's listen address before anyone can start it.
ControlServer& ControlServerHub::server() const {
    if (!m_server) {
        m_server = std::make_unique<ControlServer>(m_context, m_dialogs);
        m_server->setListenAddress(m_listenAddress);
    }
    return *m_server;
}

QString ControlServerHub::handOverQuestion(const QString& running, const QString& taking,
                                           int connected) {
    return QStringLiteral("「%1」正在接收學生成績（目前連線 %2 台電腦）。\n\n"
                          "是否改由「%3」接收？學生電腦的連線會保留，不必重新連線。")
        .arg(running)
        .arg(connected)
        .arg(taking);
}

bool ControlServerHub::confirmHandOver(const QString& title) {
    if (!m_owner)
        return true;
    if (m_dialogs.question(
            handOverQuestion(m_owner->serverOwnerTitle(), title, server().connectedCount()),
            handOverTitle()))
        return true;
    restoreOwnerMode();
    return false;
}

bool ControlServerHub::take(ServerOwner& owner) {
    // The same owner taking it again changes nothing and only reports whether the control port
    // listens.
    if (m_owner == &owner)
        return server().isListening();
    ServerOwner* previous = m_owner;
    m_owner = &owner;
    owner.applyWorkMode(m_context.mode);
    server().setOwner(&owner);
    // A hand-over leaves the running server as it is, so it counts as success; only a fresh start
    // can fail to listen.
    bool listening = true;
    if (previous)
        previous->serverHandedOver();
    else
        listening = server().start();
    emit ownerChanged();
    return listening;
}

void ControlServerHub::release(const ServerOwner& owner) {
    if (m_owner != &owner)
        return;
    m_owner = nullptr;
    server().setOwner(nullptr);
    server().stop();
    emit ownerChanged();
}

void ControlServerHub::restoreOwnerMode() {
    if (m_owner)
        m_owner->applyWorkMode(m_context.mode);
}
