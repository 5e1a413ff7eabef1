#pragma once

#include "FleetStore.h"

#include <QDate>
#include <QIODevice>

namespace fleet {

enum class ExportFormat { Csv, Json };

// The readings and fault records for a spreadsheet or a script, written as
// they are read (so a year of nights needs no more memory than a night):
// CSV with a header and a "kind" column ("reading" or "fault"), or JSON
// {"readings": [...], "faults": [...]}. Readings of visits on or after
// `since`, fault records last seen on or after it (all when invalid).
bool exportData(FleetStore &store, QIODevice &out, ExportFormat format, QChar separator, const QDate &since, QString *error);

}  // namespace fleet
