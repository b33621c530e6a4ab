#pragma once

#include "core/AppContext.h"
#include "ScriptedDialogs.h"
#include "server/ControlServer.h"
#include "TestClient.h"
#include "TestDatabase.h"

#include <memory>
#include <vector>

// Stands for the window that runs the server: its settings are the test's to change.
class SettingsOwner : public ServerOwner {
public:
    QString serverOwnerTitle() const override { return QStringLiteral("測試視窗"); }
    ServerSettings serverSettings() const override { return settings; }
    void applyWorkMode(WorkMode&) const override {}
    void serverHandedOver() override {}

    ServerSettings settings;
};

// A started control server on 127.0.0.1 (ephemeral ports) over a fresh database, and student
// PCs that connect to it.
class ServerFixture : public TestDatabase {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and starts the server with the context's current settings.
    ControlServer& startServer();
    // A PC from `ip`, connected and greeted with "[ConnectionMode] Survora".
    TestClient& connectPc(const QString& ip = QStringLiteral("127.0.0.2"));
    // A PC from `ip`, connected to the file socket (which greets nobody).
    TestClient& connectFilePc(const QString& ip = QStringLiteral("127.0.0.2"));
    // The element that serves `client`, or 0.
    int elementOf(const TestClient& client) const;
    // A ClientSystemSet registering a logged-in student (fields as the client sends them).
    static QString systemSet(const QString& name, int seat,
                             const QString& module = QStringLiteral("主程式"));
    QString errorLog() const;
    int errorRecords(const QString& module) const;

    AppContext context;
    ScriptedDialogs dialogs;
    SettingsOwner owner;
    std::unique_ptr<ControlServer> server;
    std::vector<std::unique_ptr<TestClient>> clients;
};
