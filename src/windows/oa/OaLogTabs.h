#pragma once

#include "server/OaLogLines.h"

#include <QDateTime>
#include <QTabWidget>

#include <array>

class LogPane;
class QListWidget;

// The dispatch console's tabs (`SSTab1`): the five log panes (`rtb_OnLine`, `rtb_offline`,
// `rtb_ScoreSendedLog`, `rtb_ErrLog`, `rtb_Log`), the students' messages, the socket states
// (`List2`) and the computer names (`List3`). A student's message never opens a box: it joins
// the message list, newest last, with its sender and an icon for its style, and the tab counts
// what the teacher has not looked at yet.
class OaLogTabs : public QTabWidget {
    Q_OBJECT
public:
    // The messages and computer-name lists keep their last entries only: the clients' own
    // messages could grow them without end.
    static constexpr int kMostEntries = 1000;

    explicit OaLogTabs(QWidget* parent = nullptr);

    LogPane* pane(OaPane pane) const { return m_panes.at(static_cast<size_t>(pane)); }

    // The line with its date and time in front, in its colour.
    void showLine(const OaLine& line, const QDateTime& at);
    void showNotice(const OaPeer& from, const QString& text, int style);
    void addComputerName(const QString& entry);
    // Shows the socket states' tab with these lines.
    void showSocketStates(const QStringList& lines);

private:
    std::array<LogPane*, 5> m_panes{};
    QListWidget* m_messages = nullptr;
    QListWidget* m_socketStates = nullptr;
    QListWidget* m_computerNames = nullptr;
    int m_unreadMessages = 0;
};
