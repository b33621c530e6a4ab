#pragma once

#include "LatencyStats.h"
#include "ScenarioConfig.h"
#include "StudentProfile.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;
class TextCodec;

// One office-test client PC, as an asynchronous state machine: connects to the dispatch console
// from its own loopback address, waits for the greeting "[ConnectionMode] LinkCondi=", logs in
// with "[EnterMode] " + mode + "," + client tag (computer, ID, student, class), asks for the
// school, may send a "[Message] ", then answers the console: every "[GetTestData] " is confirmed
// with "[GetTestDataSuccess] " + the paper number, "[ReportComputerName] " with
// "[ComputerName] " + its name. It also listens on its own address for the console's "connect
// all": a call from the console makes a PC whose connection was dropped connect again.
class OfficePc : public QObject {
    Q_OBJECT
public:
    enum class Stage { Waiting, Connecting, LoggingIn, Ready, Dropped, Done, Failed };
    static constexpr int kStageCount = 7;

    struct Result {
        int papers = 0;           // papers confirmed
        QStringList paperNumbers; // in order
        int namesReported = 0;
        int privateMessages = 0;
        QString lastPrivateMessage;
        bool messageSent = false;
        bool refused = false; // the console answered the login with "[Error] "
        QString refusal;
        int calls = 0;      // connections the console opened to this PC
        int reconnects = 0; // connections made again after a drop
        QString failure;
    };

    OfficePc(const ScenarioConfig& config, int pcNumber, const TextCodec& codec,
             QObject* parent = nullptr);
    ~OfficePc() override;

    // Listens for the console's calls (unless the configuration says not to); false with the
    // reason when the address and port cannot be listened on: the PC then runs without.
    bool listen(QString* error);
    void start();
    // Ends the run now: done when nothing more was expected of it, failed otherwise.
    void stop();

    Stage stage() const { return m_stage; }
    bool isFinished() const { return m_stage == Stage::Done || m_stage == Stage::Failed; }
    const Result& result() const { return m_result; }
    const StudentProfile& profile() const { return m_profile; }
    QHostAddress address() const { return m_address; }
    // What follows the first "," of the login: computer, ID, student, class.
    QString clientTag() const;

signals:
    void stageChanged(OfficePc::Stage from, OfficePc::Stage to);
    // Connect -> greeting, and "[AskSchoolCod] " -> "[SchoolName] ".
    void greetingTimed(double milliseconds);
    void schoolTimed(double milliseconds);
    void paperConfirmed(const QString& paper);
    void finished(OfficePc* pc);

private:
    void connectToConsole();
    void onArrived();
    void handle(const QString& message);
    void onClosed();
    void onCall();
    void sendMessage(const QString& text);
    void send(const QString& text);
    void finish(bool ok, const QString& failure = QString());
    void setStage(Stage stage);
    bool expectsMore() const;

    const ScenarioConfig& m_config;
    const TextCodec& m_codec;
    const StudentProfile m_profile;
    const QHostAddress m_address;
    Stage m_stage = Stage::Waiting;
    Result m_result;
    QTcpSocket* m_socket = nullptr;
    QByteArray m_inbox;
    QTcpServer m_listener;
    QList<QPointer<QTcpSocket>> m_calls;
    QTimer m_replyTimer;
    QTimer m_tailTimer;
    QTimer m_messageTimer;
    QElapsedTimer m_clock;
    bool m_askedSchool = false;
};
