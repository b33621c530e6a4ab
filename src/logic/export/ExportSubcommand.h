#pragma once

#include "core/Subcommand.h"

// `export tsc|rpt|xlsx --mode test|practice --subject CHN|ENG|NUM|JPN [--session S | --class C]
// [--out PATH]`: the rows the review window opens with for that mode and subject, restricted to
// one session (test) or class (practice), every row counted as ticked, written by the same
// writers as the windows' exports. TSC and workbook files need --out and never replace an
// existing file; the RPT file goes to its fixed name in the drive folder unless --out is given.
// The database is only read: the rows' ticks stay as they are.
class ExportSubcommand : public Subcommand {
public:
    QString name() const override { return QStringLiteral("export"); }
    QStringList usage() const override;
    int run(const SubcommandRun& run) override;
};
