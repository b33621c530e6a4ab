#pragma once

#include "core/Subcommand.h"

// `import --mode test|practice --subject CHN|ENG|NUM|JPN [--session S | --class C]
// [--target LABEL]`: takes every row of the review window's opening view of that mode and
// subject (restricted to a session or class batch when given) into the permanent records, as the
// window imports its ticked rows. LABEL is the review session (test) or batch label (practice)
// written to Serial; it defaults to S or C. In test mode a repeated seat number refuses the
// whole import.
class ImportSubcommand : public Subcommand {
public:
    QString name() const override { return QStringLiteral("import"); }
    QStringList usage() const override;
    int run(const SubcommandRun& run) override;
};
