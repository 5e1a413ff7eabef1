#include "Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace fleet {

namespace {

// %ID% is the dialect's generated key.
const QStringList Migrations[] = {
    // 1: what was read, kept per visit; each fault record once.
    {
        QStringLiteral("CREATE TABLE installations (id %ID%, name TEXT NOT NULL UNIQUE, route TEXT NOT NULL, ini TEXT, members TEXT)"),
        QStringLiteral("CREATE TABLE visits (id %ID%, installation_id BIGINT NOT NULL REFERENCES installations(id),"
                       " started TEXT NOT NULL, line TEXT, result TEXT NOT NULL, exit_status INTEGER NOT NULL, log_file TEXT,"
                       " UNIQUE (installation_id, started))"),
        QStringLiteral("CREATE TABLE readings (id %ID%, visit_id BIGINT NOT NULL REFERENCES visits(id), member INTEGER NOT NULL,"
                       " installation_code TEXT, version TEXT, trips BIGINT, operating_hours BIGINT, fault_count INTEGER,"
                       " ok INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE faults (id %ID%, installation_id BIGINT NOT NULL REFERENCES installations(id),"
                       " member INTEGER NOT NULL, category TEXT NOT NULL, number INTEGER NOT NULL, value TEXT NOT NULL,"
                       " occurred TEXT NOT NULL, first_visit_id BIGINT NOT NULL REFERENCES visits(id), last_visit_id BIGINT NOT NULL,"
                       " UNIQUE (installation_id, member, category, number, value, occurred))"),
        QStringLiteral("CREATE INDEX readings_visit ON readings (visit_id)"),
    },
    // 2: runs shared by several runners, and their visits as leased tasks.
    {
        QStringLiteral("CREATE TABLE runs (id %ID%, list_name TEXT NOT NULL, started TEXT NOT NULL, open INTEGER,"
                       " UNIQUE (list_name, open))"),
        QStringLiteral("ALTER TABLE visits ADD COLUMN run_id BIGINT REFERENCES runs(id)"),
        QStringLiteral("CREATE TABLE tasks (id %ID%, run_id BIGINT NOT NULL REFERENCES runs(id),"
                       " installation_id BIGINT NOT NULL REFERENCES installations(id), state TEXT NOT NULL,"
                       " attempts INTEGER NOT NULL DEFAULT 0, not_before BIGINT NOT NULL DEFAULT 0,"
                       " lease_until BIGINT NOT NULL DEFAULT 0, runner TEXT, UNIQUE (run_id, installation_id))"),
    },
    // 3: why a visit failed, for the office and for how soon it is tried again; whether
    // the office was told of a fault: 0 not yet, 1 old news (the first reading, an import,
    // and everything from before this step, so an update tells nothing old), 2 told.
    {
        QStringLiteral("ALTER TABLE visits ADD COLUMN reason TEXT"),
        QStringLiteral("ALTER TABLE faults ADD COLUMN told INTEGER NOT NULL DEFAULT 1"),
    },
};

QString dialect(const QSqlDatabase &db, QString statement)
{
    return statement.replace(QLatin1String("%ID%"), isPostgres(db) ? QLatin1String("BIGSERIAL PRIMARY KEY")
                                                                    : QLatin1String("INTEGER PRIMARY KEY"));
}

QString failed(const QSqlQuery &query, const QString &what)
{
    return what + QStringLiteral(": ") + query.lastError().text();
}

}  // namespace

bool isPostgres(const QSqlDatabase &db) { return db.driverName() == QLatin1String("QPSQL"); }

int latestSchemaVersion() { return int(std::size(Migrations)); }

int schemaVersion(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT version FROM schema_version")) || !query.next()) return 0;
    return query.value(0).toInt();
}

namespace {

// PostgreSQL: runners that start together would race to create the version
// table itself; a session lock makes them take turns from the first statement.
struct MigrationLock {
    explicit MigrationLock(QSqlDatabase &db) : m_db(db)
    {
        if (isPostgres(m_db)) QSqlQuery(m_db).exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(Key));
    }
    ~MigrationLock()
    {
        if (isPostgres(m_db)) QSqlQuery(m_db).exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(Key));
    }
    static constexpr qint64 Key = 0x48414c54;  // "HALT"
    QSqlDatabase &m_db;
};

QString migrateSteps(QSqlDatabase &db, int target)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")))
        return failed(query, QStringLiteral("schema_version"));
    // Runners that start together migrate one after the other.
    const QString begin = isPostgres(db) ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
    while (true) {
        if (!query.exec(begin)) return failed(query, QStringLiteral("begin"));
        if (isPostgres(db) && !query.exec(QStringLiteral("LOCK TABLE schema_version IN EXCLUSIVE MODE")))
            return failed(query, QStringLiteral("lock"));
        const int version = schemaVersion(db);
        if (version > latestSchemaVersion()) {
            query.exec(QStringLiteral("ROLLBACK"));
            return QStringLiteral("the database has schema version %1, this program knows up to %2").arg(version).arg(latestSchemaVersion());
        }
        if (version >= target) return query.exec(QStringLiteral("COMMIT")) ? QString() : failed(query, QStringLiteral("commit"));
        for (const QString &statement : Migrations[version]) {
            if (!query.exec(dialect(db, statement))) {
                const QString why = failed(query, QStringLiteral("schema step %1").arg(version + 1));
                query.exec(QStringLiteral("ROLLBACK"));
                return why;
            }
        }
        const QString stamp = version == 0 ? QStringLiteral("INSERT INTO schema_version (version) VALUES (1)")
                                           : QStringLiteral("UPDATE schema_version SET version = %1").arg(version + 1);
        if (!query.exec(stamp) || !query.exec(QStringLiteral("COMMIT"))) {
            const QString why = failed(query, QStringLiteral("schema step %1").arg(version + 1));
            query.exec(QStringLiteral("ROLLBACK"));
            return why;
        }
    }
}

}  // namespace

QString migrateSchema(QSqlDatabase &db, int target)
{
    const MigrationLock lock(db);
    return migrateSteps(db, target < 0 ? latestSchemaVersion() : target);
}

}  // namespace fleet
