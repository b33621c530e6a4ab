#pragma once

#include "core/AppContext.h"
#include "OaFixture.h"
#include "server/OaDispatchServer.h"
#include "TestClient.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

// The dispatch console's server on 127.0.0.1 (a free port) over a fresh database, in work mode
// "OA_CAI", with office-test clients for the tests and every logged line recorded.
class OaServerFixture : public OaFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    void startServer();
    // A client connected from `ip`, once the console has greeted it.
    TestClient& connectPc(const QString& ip);
    // Connects and logs in with "OA_CAI" and the tag "PC-nn,ID,student,class".
    TestClient& loginPc(const QString& ip, const QString& student = QStringLiteral("陳小明"));
    // Sends "[AskSchoolCod] " and waits for the answer: every message sent before it was handled.
    bool roundTrip(TestClient& pc);
    bool waitForNodes(int count);

    // The lines of one pane, in order.
    QStringList lines(OaPane pane) const;
    QList<OaLine> logged;

    AppContext context;
    std::unique_ptr<OaDispatchServer> server;
    std::vector<std::unique_ptr<TestClient>> clients;
};
