#pragma once

#include "store/Settings.h"

#include <QString>

#include <optional>

class QTextStream;

// Opens what a subcommand works on: the settings and the database of the data folder. A missing
// or damaged database, or a bad setting, is reported on `err`; the caller then ends with
// ExitCode::Failed. The database stays open until the object goes.
class SubcommandDatabase {
public:
    SubcommandDatabase() = default;
    ~SubcommandDatabase();
    SubcommandDatabase(const SubcommandDatabase&) = delete;
    SubcommandDatabase& operator=(const SubcommandDatabase&) = delete;

    // The settings when both opened; nullopt after reporting why not.
    std::optional<Settings> open(const QString& dataDir, QTextStream& err);

private:
    bool m_open = false;
};
