#pragma once

#include "FleetStore.h"

#include "monitor/FaultRecord.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace fleet {

// What the office is told after a run: the fault records new since their
// installation's last visit that it was not told of yet (also those of
// earlier runs whose notice failed), and the installations the run did not reach.
struct Notice {
    QByteArray json;  // {"run": {...}, "new_faults": [...], "not_reached": [...]}
    QList<qint64> faultIds;
    int notReached = 0;
    bool empty() const { return faultIds.isEmpty() && notReached == 0; }
};

std::optional<Notice> collectNotice(FleetStore &store, qint64 runId, monitor::FaultTextFile &texts, QString *error);

// Runs command through /bin/sh -c with input on its standard input; empty when
// it exited 0 within timeoutMs, else why not (it is then ended).
QString runNoticeCommand(const QString &command, const QByteArray &input, int timeoutMs);

// Collects, runs the command when there is something to say, and marks the
// faults told when it exited 0; empty, or why the office was not told.
QString notifyAfterRun(FleetStore &store, qint64 runId, const QString &command, monitor::FaultTextFile &texts, int timeoutMs = 120000);

}  // namespace fleet
