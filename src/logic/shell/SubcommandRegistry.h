#pragma once

#include "core/Subcommand.h"

#include <QStringList>

#include <memory>
#include <vector>

// The subcommands the program knows, by name. The command line finds them here, and --help lists
// their usage lines.
class SubcommandRegistry {
public:
    void add(std::unique_ptr<Subcommand> command);
    // nullptr when no subcommand has that name.
    Subcommand* find(const QString& name) const;
    QStringList names() const;
    // Every subcommand's usage lines, in the order they were added.
    QStringList usage() const;

private:
    std::vector<std::unique_ptr<Subcommand>> m_commands;
};
