#pragma once

#include "core/DispatchKind.h"
#include "server/DispatchRun.h"

#include <QObject>
#include <QPointer>

class AppContext;
class Dialogs;
class DispatchFileChooser;
class DispatchPresenter;
class StudentConnections;

// The teacher's "派送…" commands: checks the student PC table, asks for confirmation, lets the
// teacher choose the files, sends them to every selected PC at its main screen and reports.
class DispatchCommand : public QObject {
    Q_OBJECT
public:
    // `presenter` may be null (nothing is shown while sending).
    DispatchCommand(const AppContext& context, Dialogs& dialogs, StudentConnections& connections,
                    DispatchFileChooser& chooser, DispatchPresenter* presenter,
                    QObject* parent = nullptr);

    // True when the sends have started; finished() follows when they end. False when the
    // command stopped before sending (the reason has been shown).
    bool run(const DispatchKind& kind);

    bool isRunning() const { return !m_run.isNull(); }
    DispatchRun* currentRun() const { return m_run; }

    // How long a student PC may stay silent before its send fails.
    void setReplyTimeoutMs(int milliseconds) { m_replyTimeoutMs = milliseconds; }

    // The message shown when the send to one PC fails.
    static QString connectionClosedMessage(const QString& address);

signals:
    // The student PC table was changed; the monitoring list re-reads it.
    void survoraChanged();
    void finished();

private:
    QStringList targetAddresses() const;
    void onPcFinished(int index);
    void onRunFinished();

    const AppContext& m_context;
    Dialogs& m_dialogs;
    StudentConnections& m_connections;
    DispatchFileChooser& m_chooser;
    DispatchPresenter* m_presenter;
    QPointer<DispatchRun> m_run;
    // Kept until the next run: finished() may be emitted from deep inside the run's own handlers.
    QPointer<DispatchRun> m_finishedRun;
    int m_replyTimeoutMs = DispatchRun::kDefaultReplyTimeoutMs;
};
