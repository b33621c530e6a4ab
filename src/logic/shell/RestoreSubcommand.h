#pragma once

#include "core/Subcommand.h"

// `restore FILE`: puts a backup in the place of the data folder's database, keeping the current
// one beside it under a dated name. Refused while a console works on the folder, and for a file
// that is not a sound database of ours.
class RestoreSubcommand : public Subcommand {
public:
    QString name() const override { return QStringLiteral("restore"); }
    QStringList usage() const override;
    int run(const SubcommandRun& run) override;
};
