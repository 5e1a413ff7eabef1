#pragma once

#include "FleetStore.h"

#include <QByteArray>

#include <optional>

namespace fleet {

// A run's figures in the Prometheus text format that node_exporter's textfile
// collector reads (and OpenMetrics' "# EOF" at the end): the installations
// done, failed and waiting, the visits per line ok and failed, the run's
// duration and new faults, the list's last successful visit and the exit status.
// `now` is seconds since the epoch.
std::optional<QByteArray> runMetrics(FleetStore &store, qint64 runId, int exitStatus, qint64 now, QString *error);

}  // namespace fleet
