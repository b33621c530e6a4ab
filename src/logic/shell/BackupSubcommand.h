#pragma once

#include "core/Subcommand.h"

// `backup FILE`: a consistent copy of the database into a new file, taken while a console may
// be working on it, checked, and reported with its size and the rows of every table.
class BackupSubcommand : public Subcommand {
public:
    QString name() const override { return QStringLiteral("backup"); }
    QStringList usage() const override;
    int run(const SubcommandRun& run) override;
};
