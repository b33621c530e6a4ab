#pragma once

#include "server/ControlServerHub.h"
#include "ServerFixture.h"
#include "windows/monitor/MonitorWindow.h"

#include <QAction>
#include <QTableView>

class CommandBar;

// A monitoring window on 127.0.0.1 (ephemeral ports) over a fresh database, and student PCs
// that connect to it.
class MonitorWindowFixture : public ServerFixture {
protected:
    void TearDown() override;

    MonitorWindow& openWindow(MonitorWindow::WindowOpener opener = {});
    QString label(const char* name) const;
    QTableView* grid(const char* name) const;
    QAction* action(const char* name) const;
    CommandBar* bar(const char* name) const;
    // A PC from `ip` connected to the window and greeted.
    TestClient& connectToWindow(const QString& ip);
    // A PC logged in as `name` at `seat`, its registration handled.
    TestClient& loggedIn(const QString& ip, const QString& name, int seat,
                         const QString& module = QStringLiteral("主程式"));
    // Waits until the grid shows `rows` rows (the grids follow once per refresh period).
    bool waitForRows(const char* gridName, int rows) const;

    // A typing test score record as the client sends it.
    static QString testScore(const QString& name, const QString& testNum, int score,
                             const QString& subject = QStringLiteral("CHN"));
    static QString practiceScore(const QString& name, const QString& className, int seat,
                                 int average, const QString& subject = QStringLiteral("CHN"));

    std::unique_ptr<ControlServerHub> hub;
    std::unique_ptr<MonitorWindow> window;
};
