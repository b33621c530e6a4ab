#pragma once

#include "store/Failure.h"

#include <QObject>
#include <QProcess>

// The simulated classroom of the demo: the classroom simulator playing 30 student PCs at human
// pace against the console on 127.0.0.1 (typing clients, or office-test clients). Its output goes
// to the console's; it ends when this object goes, or when the console process ends in any way.
class DemoClassroom : public QObject {
    Q_OBJECT
public:
    // The simulated PCs, and the class they belong to: two students are absent.
    static constexpr int kPcs = 30;
    static constexpr int kRoster = 32;

    explicit DemoClassroom(QObject* parent = nullptr);
    ~DemoClassroom() override;

    // What the monitoring window says when the classroom has ended with `exitCode` and the board
    // counts `handedIn` scores: the class has handed in (or the simulator ended early), and how
    // to end the demo; `endsWithTheDemo` (taking pictures): the program ends by itself now.
    static QString endedNotice(int exitCode, int handedIn, bool endsWithTheDemo = false);

    // Starts `simulator` against the control port; the failure when it cannot start.
    [[nodiscard]] Failure start(const QString& simulator, quint16 controlPort);
    // Starts `simulator` as 30 office-test PCs against the dispatch console's port.
    [[nodiscard]] Failure startOffice(const QString& simulator, quint16 oaPort);
    qint64 processId() const { return m_process.processId(); }

signals:
    void finished(int exitCode);

private:
    Failure launch(const QString& simulator, const QStringList& arguments);

    QProcess m_process;
};
