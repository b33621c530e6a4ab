#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class AppContext;
class ControlServer;
class Dialogs;

// Asks every connected student PC for its test result files, one PC after the other, over the
// control connections of the running monitoring server. A PC is sent "ServerReciviedScore" and
// then sends its files on the file socket; once it closes its control connection its files are
// in and its row is marked. A PC that is in the middle of a protocol message is left to the
// control channel. The run is a state machine driven by the server's signals: the event loop
// keeps turning while a PC is awaited.
class TestFileReceiver : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Received, // the PC closed its connection
        Skipped,  // a protocol message was arriving on it
        TimedOut, // it did not close within the time-out
    };

    struct Pc {
        int index = 0;
        QString ip;
        QString tag; // "name,seat" once a student logged in
    };

    static constexpr int kDefaultPcTimeoutMs = 60000;

    static QString receivedWord() { return QStringLiteral("ServerReciviedScore"); }
    static QString finishedMessage() { return QStringLiteral("測驗檔案接收完畢"); }
    static QString exitQuestion();
    static QString checkRecordFileName() { return QStringLiteral("測驗檔案檢查記錄.txt"); }
    // True for pending text that belongs to a message of the control or file protocol.
    static bool isProtocolMessage(const QString& pending);
    // The line a PC gets in the list of PCs to receive from.
    static QString describe(const Pc& pc);

    TestFileReceiver(const AppContext& context, Dialogs& dialogs, ControlServer& server,
                     QObject* parent = nullptr);

    // The connected PCs, in element order.
    QList<Pc> connectedPcs() const;

    // How long a PC may keep its connection open after being asked (60 s unless set).
    void setPcTimeout(int ms) { m_timeout.setInterval(ms); }
    bool isRunning() const { return m_running; }
    // Receives from every connected PC; `finished` follows (at once when none is connected).
    void start();
    // Abandons a run: the PC being awaited is no longer waited for and nothing more is shown.
    void stop();
    // The teacher's leave question; on Yes a run is stopped and true is returned.
    bool confirmExit();
    // PCs of the last run that did not close their connection in time.
    QStringList timedOut() const { return m_timedOut; }

signals:
    // The progress bar's maximum and position.
    void progressChanged(int value, int maximum);
    void pcFinished(const QString& ip, TestFileReceiver::Outcome outcome);
    void finished();

private:
    void processNext();
    void onElementClosed(int index);
    void onTimeout();
    void finish();
    void advanceProgress();

    const AppContext& m_context;
    Dialogs& m_dialogs;
    QPointer<ControlServer> m_server;
    QTimer m_timeout;
    bool m_running = false;
    int m_next = 0;    // next element to look at
    int m_highest = 0; // highest element when the run started
    int m_waiting = 0; // element whose close is awaited, 0 for none
    QString m_waitingIp;
    int m_position = 0; // PCs handled so far
    int m_maximum = 1;
    QStringList m_timedOut;
};
