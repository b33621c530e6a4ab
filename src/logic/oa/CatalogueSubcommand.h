#pragma once

#include "core/Subcommand.h"

// `score-monitor [--data-dir DIR] catalogue import|export FILE.csv`: loads the question catalogue
// from a CSV file, or writes it to one.
class CatalogueSubcommand : public Subcommand {
public:
    QString name() const override { return QStringLiteral("catalogue"); }
    QStringList usage() const override;
    int run(const SubcommandRun& run) override;
};
