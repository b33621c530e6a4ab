/*
 * Holds the subcommands it owns in a vector, in the order they were added; find, names and usage
 * each walk it from the start.
 */
#include "logic/shell/SubcommandRegistry.h"

void SubcommandRegistry::add(std::unique_ptr<Subcommand> command) {
    m_commands.push_back(std::move(command));
}

// Names are compared case-sensitively, and when two commands share a name the first one added
// wins.
Subcommand* SubcommandRegistry::find(const QString& name) const {
    for (const auto& command : m_commands) {
        if (command->name() == name)
            return command.get();
    }
    return nullptr;
}

QStringList SubcommandRegistry::names() const {
    QStringList names;
    for (const auto& command : m_commands)
        names << command->name();
    return names;
}

QStringList SubcommandRegistry::usage() const {
    QStringList lines;
    for (const auto& command : m_commands)
        lines << command->usage();
    return lines;
}
