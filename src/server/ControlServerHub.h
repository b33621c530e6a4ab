#pragma once

#include <QHostAddress>
#include <QObject>

#include <memory>

class AppContext;
class ControlServer;
class Dialogs;
class ServerOwner;

// The one control server of the console, shared by the windows that collect scores (the
// monitoring window and the collection window). At most one of them runs it at a time: a window
// that wants it while another runs it asks the teacher first, and the server then changes hands
// with its listener and every student connection kept, so there are never two listeners and the
// connection table is never lost. It listens only while a window runs it.
class ControlServerHub : public QObject {
    Q_OBJECT
public:
    ControlServerHub(AppContext& context, Dialogs& dialogs,
                     const QHostAddress& listenAddress = QHostAddress::Any,
                     QObject* parent = nullptr);
    ~ControlServerHub() override;

    // The server is made when a window first needs it, after start-up has read the settings its
    // logs, caps and text encoding come from.
    ControlServer& server() const;
    // The window running the server; nullptr while none does.
    const ServerOwner* owner() const { return m_owner; }
    bool isRunning() const { return m_owner != nullptr; }

    // Whether the window titled `title` may take the server: true while nobody runs it, else
    // the teacher's answer. On No the running window's work mode is put back (the menu that
    // led here may have changed it).
    bool confirmHandOver(const QString& title);
    // `owner` runs the server from now on: started when nobody ran it (false when the control
    // port could not be listened on), else handed over with every connection kept.
    bool take(ServerOwner& owner);
    // The window no longer runs the server (it closes): the server stops.
    void release(const ServerOwner& owner);
    // Puts the running window's work mode in force again, after a menu or a setup changed it.
    void restoreOwnerMode();

    static QString handOverTitle() { return QStringLiteral("切換接收成績的視窗"); }
    static QString handOverQuestion(const QString& running, const QString& taking, int connected);

signals:
    // Another window runs the server now, or none does.
    void ownerChanged();

private:
    AppContext& m_context;
    Dialogs& m_dialogs;
    QHostAddress m_listenAddress;
    mutable std::unique_ptr<ControlServer> m_server;
    ServerOwner* m_owner = nullptr;
};
