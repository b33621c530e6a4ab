/*
 * Implements the monitoring-window fixture. It creates one ControlServerHub on the loopback
 * address the first time a window opens and builds each MonitorWindow over it. It finds the
 * window's widgets by object name and connects TestClient PCs to the window's control port. It
 * also builds score records in the '|'-separated form clients send. TearDown destroys the clients,
 * then the window, then the hub, before the server fixture's own teardown.
 */
#include "MonitorWindowFixture.h"

#include "windows/monitor/CommandBar.h"

#include <QLabel>
#include <QTest>

void MonitorWindowFixture::TearDown() {
    // Clients go first, while the window's server still exists. The window goes before the hub it
    // was built over.
    clients.clear();
    window.reset();
    hub.reset();
    ServerFixture::TearDown();
}

MonitorWindow& MonitorWindowFixture::openWindow(MonitorWindow::WindowOpener opener) {
    // The hub is made only once, so a window reopened after window.reset() runs over the same hub.
    if (!hub)
        hub = std::make_unique<ControlServerHub>(context, dialogs,
                                                 QHostAddress(QHostAddress::LocalHost));
    window = std::make_unique<MonitorWindow>(context, dialogs, *hub, nullptr, std::move(opener));
    // The unique_ptr owns the window. Without this, closing the window would let Qt delete it as
    // well.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return *window;
}

QString MonitorWindowFixture::label(const char* name) const {
    const auto* found = window->findChild<QLabel*>(QLatin1String(name));
    // A missing label gives a visible placeholder in the failed comparison instead of a null
    // dereference.
    return found ? found->text() : QStringLiteral("<missing>");
}

QTableView* MonitorWindowFixture::grid(const char* name) const {
    return window->findChild<QTableView*>(QLatin1String(name));
}

QAction* MonitorWindowFixture::action(const char* name) const {
    return window->findChild<QAction*>(QLatin1String(name));
}

CommandBar* MonitorWindowFixture::bar(const char* name) const {
    return window->findChild<CommandBar*>(QLatin1String(name));
}

TestClient& MonitorWindowFixture::connectToWindow(const QString& ip) {
    // Each client is kept behind a unique_ptr, so references returned earlier stay valid as the
    // vector grows.
    clients.push_back(std::make_unique<TestClient>(ip));
    TestClient& client = *clients.back();
    EXPECT_TRUE(client.connectTo(window->server().controlPort()));
    // Each connection is checked against the window's greeting before it is handed to the test.
    EXPECT_TRUE(client.waitFor(QStringLiteral("[ConnectionMode] Survora")));
    return client;
}

TestClient& MonitorWindowFixture::loggedIn(const QString& ip, const QString& name, int seat,
                                           const QString& module) {
    TestClient& client = connectToWindow(ip);
    client.send(systemSet(name, seat, module));
    // roundTrip makes sure the registration was handled before the test looks at the window.
    EXPECT_TRUE(client.roundTrip());
    return client;
}

bool MonitorWindowFixture::waitForRows(const char* gridName, int rows) const {
    QTableView* view = grid(gridName);
    // A grid that is not found gives false without waiting.
    return view && QTest::qWaitFor([&] { return view->model()->rowCount() == rows; }, 10000);
}

QString MonitorWindowFixture::testScore(const QString& name, const QString& testNum, int score,
                                        const QString& subject) {
    // The record has 19 fields. The ID and host name end in testNum, and the score sits in the
    // 13th field between score - 5 and score + 5 in the 8th and 10th fields. The last field is
    // testNum's first two characters. For testNum "0103" and score 88, this gives 83, 93, 88,
    // "PC-0103" and "01".
    return QStringLiteral("[ScoreSendFromClient] ") +
           QStringList{QStringLiteral("OA_Keyin"),
                       QStringLiteral("TestScore"),
                       QStringLiteral("A1234567%1").arg(testNum),
                       name,
                       testNum,
                       subject + QStringLiteral("0001"),
                       subject,
                       QString::number(score - 5),
                       QStringLiteral("1"),
                       QString::number(score + 5),
                       QStringLiteral("2"),
                       QStringLiteral("2024/05/01"),
                       QString::number(score),
                       QStringLiteral("3"),
                       QStringLiteral("2"),
                       QString(),
                       QString(),
                       QStringLiteral("PC-%1").arg(testNum),
                       testNum.left(2)}
               .join(QLatin1Char('|'));
}

QString MonitorWindowFixture::practiceScore(const QString& name, const QString& className, int seat,
                                            int average, const QString& subject) {
    // The practice record has 21 fields. The ID ends in the seat padded to two digits, and the
    // 11th and 13th fields are average * 5 and average * 5 - 3. For seat 7 and average 42, this
    // gives "B223456707", 210 and 207.
    return QStringLiteral("[ScoreSendFromClient] ") +
           QStringList{QStringLiteral("OA_Keyin"),
                       QStringLiteral("TrainScore"),
                       QStringLiteral("B2234567%1").arg(seat, 2, 10, QLatin1Char('0')),
                       name,
                       QStringLiteral("第一課"),
                       subject + QStringLiteral("0002"),
                       subject,
                       QStringLiteral("05:00"),
                       QString(),
                       QStringLiteral("1"),
                       QString::number(average * 5),
                       QStringLiteral("2024/05/01"),
                       QString::number(average * 5 - 3),
                       QStringLiteral("3"),
                       QStringLiteral("0.6"),
                       QString::number(average),
                       QString(),
                       QStringLiteral("PC-%1").arg(seat),
                       className,
                       QString::number(seat),
                       className}
               .join(QLatin1Char('|'));
}
