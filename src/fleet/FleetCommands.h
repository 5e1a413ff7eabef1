#pragma once

#include <QStringList>

namespace fleet {

// The subcommands of haltron-fleet; each takes its own arguments (after the
// subcommand's name) and gives the exit status.
int runCommand(const QStringList &arguments);
int importCommand(const QStringList &arguments);
int reportCommand(const QStringList &arguments);
int listCommand(const QStringList &arguments);
int pruneCommand(const QStringList &arguments);
int exportCommand(const QStringList &arguments);

}  // namespace fleet
