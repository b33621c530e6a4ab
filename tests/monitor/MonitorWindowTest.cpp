#include "monitor/MonitorWindow.h"
#include "monitor/MonitorWindows.h"
#include "ServerFixture.h"
#include "shell/WindowRegistry.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

class MonitorWindowTest : public ServerFixture {
protected:
    void TearDown() override {
        clients.clear();
        window.reset();
        ServerFixture::TearDown();
    }

    MonitorWindow& openWindow() {
        window = std::make_unique<MonitorWindow>(context, dialogs, nullptr,
                                                 QHostAddress(QHostAddress::LocalHost));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return *window;
    }

    QString label(const char* name) {
        const auto* found = window->findChild<QLabel*>(QLatin1String(name));
        return found ? found->text() : QStringLiteral("<missing>");
    }

    TestClient& connectToWindow(const QString& ip) {
        clients.push_back(std::make_unique<TestClient>(ip));
        TestClient& client = *clients.back();
        EXPECT_TRUE(client.connectTo(window->server().controlPort()));
        EXPECT_TRUE(client.waitFor(QStringLiteral("[ConnectionMode] Survora")));
        return client;
    }

    std::unique_ptr<MonitorWindow> window;
};

TEST_F(MonitorWindowTest, OpeningEmptiesTheTableListensAndShowsTheCounters) {
    exec(QStringLiteral("INSERT INTO Survora (IP_ADD, StuName) VALUES ('10.0.0.1', '昨天的')"));
    MonitorWindow& monitor = openWindow();
    EXPECT_EQ(monitor.objectName(), QStringLiteral("frm_Keyin_Send"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora")), 0);
    EXPECT_TRUE(monitor.server().isListening());
    EXPECT_TRUE(label("lblAddress").startsWith(QStringLiteral("IP：")));
    EXPECT_EQ(label("lblConnected"), QStringLiteral("已連線人數： 0"));
    EXPECT_EQ(label("lblHandedIn"), QStringLiteral("已繳交人數：0"));
    EXPECT_EQ(label("lblMissing"), QStringLiteral("缺考人數：0"));
    ASSERT_NE(monitor.findChild<QTabWidget*>(QStringLiteral("XTab1")), nullptr);
    auto* grid = monitor.findChild<QTableView*>(QStringLiteral("TDBGrid1"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(MonitorWindowTest, GridAndCountersFollowTheStudents) {
    context.testMode = false;
    MonitorWindow& monitor = openWindow();
    monitor.server().setHousekeepingInterval(50);
    monitor.server().setPracticeRoster(3);
    auto* grid = monitor.findChild<QTableView*>(QStringLiteral("TDBGrid1"));
    TestClient& a = connectToWindow(QStringLiteral("127.0.0.2"));
    TestClient& b = connectToWindow(QStringLiteral("127.0.0.3"));
    a.send(systemSet(QStringLiteral("陳小明"), 7));
    b.send(systemSet(QStringLiteral("林小華"), 8));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == 2; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label("lblConnected") == QStringLiteral("已連線人數： 2"); }, 10000));
    EXPECT_EQ(label("lblMissing"), QStringLiteral("未繳人數：3"));
    b.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == 1; }, 10000));
}

TEST_F(MonitorWindowTest, RegisteredAsMonitor) {
    WindowRegistry registry;
    registerMonitorWindows(registry, context, dialogs);
    ASSERT_TRUE(registry.contains(QStringLiteral("monitor")));
}

TEST_F(MonitorWindowTest, RendersToPng) {
    MonitorWindow& monitor = openWindow();
    const char* rows[][6] = {
        {"10.0.0.11", "陳小明", "1", "PC-01", "準備進行測驗一", ""},
        {"10.0.0.12", "林小華", "2", "PC-02", "測驗完畢", "手動繳交完成"},
        {"10.0.0.13", "　　　", "0", "PC-03", "主程式", "學生尚未登入身份"},
        {"10.0.0.14", "王大同", "4", "PC-04", "測驗中", ""},
    };
    for (const auto& row : rows)
        exec(QStringLiteral("INSERT INTO Survora (IP_ADD, StuName, ClassNum, LocalHostName, "
                            "NowModule, memos, IsLinking, SubtractScore, TestNum) "
                            "VALUES (?, ?, ?, ?, ?, ?, 1, '2', ?)"),
             {QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), QString::fromUtf8(row[2]),
              QString::fromUtf8(row[3]), QString::fromUtf8(row[4]), QString::fromUtf8(row[5]),
              QStringLiteral("01%1").arg(QString::fromUtf8(row[2]).toInt(), 2, 10,
                                         QLatin1Char('0'))});
    exec(QStringLiteral("UPDATE Survora SET score = 92, Err = 1, ID = 'A123456789', Tno = 'CHN001' "
                        "WHERE IP_ADD = '10.0.0.12'"));
    monitor.server().setTestRoster(30);
    monitor.refreshPcGrid();
    monitor.server().setHousekeepingInterval(20);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label("lblMissing") == QStringLiteral("缺考人數：26"); }, 10000));
    monitor.resize(1100, 520);
    monitor.show();
    const QString dir = QStringLiteral(SM_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(monitor.grab().save(dir + QStringLiteral("/frm_Keyin_Send.png")));
}
