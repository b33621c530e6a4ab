#pragma once

#include "ClientMessages.h"
#include "ControlLink.h"
#include "ScenarioConfig.h"
#include "SimReport.h"
#include "StudentProfile.h"
#include "TypingScore.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <functional>

class TextCodec;

// One student PC of the classroom, as an asynchronous state machine on the caller's thread:
// connect from its own loopback address, log in, report progress, ask to send the score, send
// it, and time every reply it waits for. Nothing blocks; every wait is a timer or a socket event.
class SimulatedPc : public QObject {
    Q_OBJECT
public:
    enum class Stage { Waiting, Connecting, LoggingIn, Working, HandingIn, HandedIn, Done, Failed };
    static constexpr int kStageCount = 8;

    struct Result {
        qint64 repliesExpected = 0;
        qint64 repliesReceived = 0;
        qint64 updatesSent = 0;
        bool handedIn = false;
        bool misbehaved = false;
        bool closedByConsole = false; // the misbehaving connection was closed by the console
        QString failure;
    };

    SimulatedPc(const ScenarioConfig& config, int pcNumber, const TextCodec& codec,
                QObject* parent = nullptr);

    void start();

    Stage stage() const { return m_stage; }
    bool isFinished() const { return m_stage == Stage::Done || m_stage == Stage::Failed; }
    const Result& result() const { return m_result; }
    const StudentProfile& profile() const { return m_profile; }
    const TypingScore& score() const { return m_score; }
    QHostAddress address() const { return m_address; }

signals:
    void stageChanged(SimulatedPc::Stage from, SimulatedPc::Stage to);
    void replyTimed(Phase phase, double milliseconds);
    void finished(SimulatedPc* pc);

private:
    struct Expectation {
        bool active = false;
        Phase phase = Phase::Connect;
        QByteArray keyword;
        QByteArray exact; // the whole reply when its text is fixed
        std::function<void()> then;
    };

    void connectToConsole();
    void login();
    void startWork();
    void onTick();
    void handIn(QStringList leading);
    void sendScore();
    void handedIn();
    void finishRun();
    void misbehave();
    void endMisbehaviour();

    void sendAndExpect(const QStringList& messages, Phase phase, const QString& reply, bool exact,
                       std::function<void()> then);
    void expect(Phase phase, const QString& reply, bool exact, std::function<void()> then);
    void checkReply();
    void onReplyTimeout();
    void onClosed(const QString& reason);
    void fail(const QString& reason);
    void dropLink(bool graceful);
    void setStage(Stage stage);

    QString nextUpdate(bool finished);
    QByteArray encode(const QString& text) const;
    QList<QByteArray> encodeAll(const QStringList& texts) const;
    QString decode(const QByteArray& bytes) const;
    QByteArray garbage();

    const ScenarioConfig& m_config;
    const TextCodec& m_codec;
    const StudentProfile m_profile;
    QRandomGenerator m_random;
    const QHostAddress m_address;
    TypingScore m_score;

    Stage m_stage = Stage::Waiting;
    Result m_result;
    ControlLink* m_link = nullptr;
    Expectation m_expect;
    QElapsedTimer m_expectClock;
    QTimer m_replyTimer;
    QTimer m_tickTimer;
    QTimer m_holdTimer;
    QElapsedTimer m_workClock;
    qint64 m_workMs = 0;
    qint64 m_ticks = 0;
    bool m_misbehavePending = false;
    bool m_misbehaving = false;
};
