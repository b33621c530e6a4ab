#pragma once

#include "core/AppContext.h"
#include "records/ClassListCache.h"
#include "records/ScoreFiling.h"
#include "records/StudentPcTable.h"
#include "records/StudentRegister.h"
#include "server/ControlCommands.h"
#include "server/ReturnHost.h"
#include "server/ReturnService.h"
#include "server/ScoreCommits.h"
#include "store/TextCodec.h"

#include <QString>

#include <memory>

// What the fuzz drivers run against: a data folder with a fresh database open as the shared
// connection, the console's working values, and the console's own pieces that handle a student
// PC's bytes (the control channel's commands, score filing and commits, the returned-files
// service).
class FuzzWorld : public ReturnHost {
public:
    // `dataDir` holds no database yet; throws std::runtime_error when it cannot be created.
    explicit FuzzWorld(const QString& dataDir);
    ~FuzzWorld() override;
    FuzzWorld(const FuzzWorld&) = delete;
    FuzzWorld& operator=(const FuzzWorld&) = delete;

    bool returnFilesRequested() const override { return filesRequested; }
    std::optional<QString> registerStudent(const QStringList& fields, const QString& ip) override;
    ScoreCommits& scoreCommits() override { return commits; }

    // Empties what the inputs have filed and returned, so a long run stays small.
    void clear();
    // Files under the data folder that are neither the console's own nor returned files in a
    // subject folder; empty when there are none.
    QStringList strayFiles() const;

    QString dataDir;
    AppContext context;
    std::shared_ptr<TextCodec> codec;
    StudentPcTable pcs;
    ScoreFiling scores;
    StudentRegister students;
    ClassListCache classes;
    ControlCommands commands;
    ScoreCommits commits;
    std::unique_ptr<ReturnService> returns;
    bool filesRequested = false;
};
