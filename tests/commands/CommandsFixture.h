#pragma once

#include "core/AppContext.h"
#include "core/StudentListPresenter.h"
#include "logic/monitor/TeacherCommands.h"
#include "ScriptedDialogs.h"
#include "server/ControlServer.h"
#include "StudentPc.h"
#include "TestDatabase.h"

#include <memory>
#include <vector>

// Remembers every list the commands asked to show, with the lines they put up.
class RecordingLists : public StudentListPresenter {
public:
    void showStudentList(const QStringList& shown, const QString& caption) override {
        captions << caption;
        lines << shown;
    }

    QStringList captions;
    QList<QStringList> lines;
};

// What a student PC reports in its ClientSystemSet.
struct PcSetup {
    QString name = QStringLiteral("陳小明");
    int seat = 7;
    bool disableZy = false;
    QString subtractScore = QStringLiteral("1");
    QString module = QStringLiteral("主程式");
};

// A started control server on 127.0.0.1 (ephemeral ports) over a fresh database, the teacher
// commands over it, and student PCs that connect from 127.0.0.2, 127.0.0.3, ...
class CommandsFixture : public TestDatabase {
protected:
    void SetUp() override;
    void TearDown() override;

    StudentPc& connectPc(const QString& ip);
    // Connected and registered with ClientSystemSet; the row exists when this returns.
    StudentPc& registerPc(const QString& ip, const PcSetup& setup = PcSetup());
    // Closes the PC and waits until the console has handled the disconnect.
    void disconnectPc(StudentPc& pc);
    void select(const QStringList& ips);
    // What each PC received since its last wait, checked with a round trip.
    QString receivedBy(StudentPc& pc);

    AppContext context;
    ScriptedDialogs dialogs;
    RecordingLists lists;
    std::unique_ptr<ControlServer> server;
    std::unique_ptr<TeacherCommands> commands;
    std::vector<std::unique_ptr<StudentPc>> pcs;
};
