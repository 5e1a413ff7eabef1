#pragma once

#include <QSqlDatabase>
#include <QString>

namespace fleet {

// The schema's versions, oldest first; one list serves SQLite and PostgreSQL.
int latestSchemaVersion();

// Brings the database up to `target` (default: the latest), each step in a
// transaction of its own. Empty on success, else why not (a database newer
// than this program is refused, never changed).
QString migrateSchema(QSqlDatabase &db, int target = -1);
int schemaVersion(QSqlDatabase &db);

bool isPostgres(const QSqlDatabase &db);

}  // namespace fleet
