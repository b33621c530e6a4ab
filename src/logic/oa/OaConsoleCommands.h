#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class Dialogs;
class OaDispatchServer;

// The dispatch console's commands that go through the teacher: starting to listen, checking
// every PC, the tree's pop-up menu (private message, computer-name query, disconnect), dropping
// every connection, the socket states and the exit question.
class OaConsoleCommands : public QObject {
    Q_OBJECT
public:
    OaConsoleCommands(OaDispatchServer& server, Dialogs& dialogs, QObject* parent = nullptr);

    static QString checkAllCaption() { return QStringLiteral("清單全選"); }
    static QString uncheckAllCaption() { return QStringLiteral("清單取消全選"); }
    static QString exitQuestion() { return QStringLiteral("確定離開 ZRB2003CAI試卷派送系統"); }

    // "網路監控啟動"; false when the port could not be listened on (the teacher has been told).
    bool startListening();

    // "清單全選" / "清單取消全選": checks or unchecks every node and flips the caption.
    QString checkCaption() const;
    void toggleCheckAll();

    // "Private Message" on the node: asks for the text and sends it; nothing for an empty one.
    void privateMessage(const QString& ip);
    // "查詢電腦名稱": asks the PC for its computer name (it answers with "ComputerName").
    void queryComputerName(const QString& ip);
    // "斷線".
    void disconnectPc(const QString& ip);
    // "中斷所有學生連線".
    void disconnectAll();

    // "顯示 Winsock 狀態": "Winsock(" + index + ")=" + state for the listener and every element.
    QStringList socketStates() const;

    bool confirmExit();

signals:
    void checkCaptionChanged(const QString& caption);

private:
    // The PC is no longer connected: said in the errors pane.
    void logGone(const QString& ip, const QString& what);

    OaDispatchServer& m_server;
    Dialogs& m_dialogs;
    bool m_checkAllNext = true;
};
