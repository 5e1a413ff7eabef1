#include "FleetStore.h"

#include "PostgresAddress.h"
#include "Schema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace fleet {

namespace {

QString isoOrEmpty(const QDateTime &time) { return time.isValid() ? time.toString(Qt::ISODate) : QString(); }

QVariant orNull(const std::optional<qint64> &value) { return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::LongLong)); }

QString uniqueConnection(const QString &base)
{
    static std::atomic<int> counter{0};
    return base + QString::number(++counter);
}

}  // namespace

bool configurePostgres(QSqlDatabase &db, const QString &address, QString *error)
{
    const PostgresAddress parsed = parsePostgresAddress(address);
    if (!parsed.error.isEmpty()) return *error = parsed.error, false;
    // Every option goes to libpq as it is; what is left out stays libpq's default.
    db.setConnectOptions(parsed.connectionString());
    return true;
}

FleetStore::FleetStore(QString connectionName) : m_connection(uniqueConnection(connectionName)) {}

FleetStore::~FleetStore()
{
    if (!m_db.isValid()) return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

bool FleetStore::open(const QString &address)
{
    const bool postgres = isPostgresAddress(address);
    m_db = QSqlDatabase::addDatabase(postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_connection);
    if (!m_db.isValid()) {
        m_error = QStringLiteral("no Qt SQL driver for %1").arg(postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
        return false;
    }
    if (postgres && !configurePostgres(m_db, address, &m_error)) return false;
    if (!postgres) {
        m_db.setDatabaseName(address);
        // Runners on one machine may share a file; they wait for each other's writes.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    if (!m_db.open()) {
        // The address may hold a password: messages show it without.
        const QString shown = postgres ? parsePostgresAddress(address).shown() : address;
        m_error = (shown.isEmpty() ? QStringLiteral("PostgreSQL (libpq's defaults)") : shown) + QStringLiteral(": ") + m_db.lastError().text();
        return false;
    }
    if (!postgres) QSqlQuery(m_db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    m_error = migrateSchema(m_db);
    return m_error.isEmpty();
}

bool FleetStore::exec(QSqlQuery &query, const QString &what)
{
    if (query.exec()) return true;
    m_error = what + QStringLiteral(": ") + query.lastError().text();
    return false;
}

bool FleetStore::begin()
{
    QSqlQuery query(m_db);
    if (query.exec(isPostgres(m_db) ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"))) return true;
    m_error = QStringLiteral("begin: ") + query.lastError().text();
    return false;
}

bool FleetStore::commit()
{
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("COMMIT"))) return true;
    m_error = QStringLiteral("commit: ") + query.lastError().text();
    rollback();
    return false;
}

void FleetStore::rollback() { QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK")); }

std::optional<qint64> FleetStore::installationId(const Installation &installation)
{
    QSqlQuery query(m_db);
    // An installation an import named by its number, now on a list: it takes the
    // list's name and keeps its history. (Imported ones have no INI; list lines do.)
    query.prepare(QStringLiteral("UPDATE installations SET name = ? WHERE id = (SELECT id FROM installations WHERE route = ? AND route <> ''"
                                 " AND ini IS NULL ORDER BY id LIMIT 1) AND NOT EXISTS (SELECT 1 FROM installations WHERE name = ?)"));
    query.addBindValue(installation.name);
    query.addBindValue(installation.route);
    query.addBindValue(installation.name);
    if (!exec(query, QStringLiteral("installation"))) return std::nullopt;
    query.prepare(QStringLiteral("INSERT INTO installations (name, route, ini, members) VALUES (?, ?, ?, ?)"
                                 " ON CONFLICT (name) DO UPDATE SET route = excluded.route, ini = excluded.ini,"
                                 " members = excluded.members RETURNING id"));
    query.addBindValue(installation.name);
    query.addBindValue(installation.route);
    query.addBindValue(installation.ini);
    query.addBindValue(installation.members);
    if (!exec(query, QStringLiteral("installation")) || !query.next()) return std::nullopt;
    return query.value(0).toLongLong();
}

std::optional<qint64> FleetStore::importedInstallation(const QString &number, const QString &name)
{
    QSqlQuery query(m_db);
    for (const auto &[column, value] : {qMakePair(QStringLiteral("route"), number), qMakePair(QStringLiteral("name"), name)}) {
        if (value.isEmpty()) continue;
        query.prepare(QStringLiteral("SELECT id FROM installations WHERE %1 = ? ORDER BY id LIMIT 1").arg(column));
        query.addBindValue(value);
        if (!exec(query, QStringLiteral("installation"))) return std::nullopt;
        if (query.next()) return query.value(0).toLongLong();
    }
    query.prepare(QStringLiteral("INSERT INTO installations (name, route) VALUES (?, ?) RETURNING id"));
    query.addBindValue(name);
    // A cable visit dialled no number: its route is unknown, an empty text rather than NULL.
    query.addBindValue(number.isEmpty() ? QStringLiteral("") : number);
    if (!exec(query, QStringLiteral("installation")) || !query.next()) return std::nullopt;
    return query.value(0).toLongLong();
}

std::optional<int> FleetStore::recordVisit(qint64 installationId, std::optional<qint64> runId, const QString &line,
                                           const VisitOutcome &visit)
{
    if (!begin()) return std::nullopt;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO visits (installation_id, run_id, started, line, result, exit_status, log_file, reason)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (installation_id, started) DO NOTHING RETURNING id"));
    for (const QVariant &value : {QVariant(installationId), orNull(runId), QVariant(isoOrEmpty(visit.started)), QVariant(line),
                                  QVariant(visit.result), QVariant(visit.exitStatus), QVariant(visit.logFile),
                                  visit.reason.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(visit.reason)})
        query.addBindValue(value);
    if (!exec(query, QStringLiteral("visit"))) return rollback(), std::nullopt;
    if (!query.next()) return query.finish(), commit() ? std::optional<int>(0) : std::nullopt;
    const qint64 visitId = query.value(0).toLongLong();
    query.finish();  // SQLite commits only once no statement is still reading
    // The first visit that reads an installation tells the office nothing (its whole log
    // would be "new"), nor does history taken in by an import.
    query.prepare(QStringLiteral("SELECT 1 FROM visits v JOIN readings r ON r.visit_id = v.id WHERE v.installation_id = ? AND v.id <> ? LIMIT 1"));
    query.addBindValue(installationId);
    query.addBindValue(visitId);
    if (!exec(query, QStringLiteral("visit"))) return rollback(), std::nullopt;
    const int told = !runId || !query.next() ? 1 : 0;
    query.finish();

    for (const MemberReading &reading : visit.members) {
        QSqlQuery insert(m_db);
        insert.prepare(QStringLiteral("INSERT INTO readings (visit_id, member, installation_code, version, trips, operating_hours,"
                                      " fault_count, ok) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant &value : {QVariant(visitId), QVariant(reading.member), QVariant(reading.installationCode),
                                      QVariant(reading.version), orNull(reading.trips), orNull(reading.operatingHours),
                                      orNull(reading.faultCount ? std::optional<qint64>(*reading.faultCount) : std::nullopt),
                                      QVariant(reading.ok ? 1 : 0)})
            insert.addBindValue(value);
        if (!exec(insert, QStringLiteral("reading"))) return rollback(), std::nullopt;
    }

    int fresh = 0;
    for (const FaultSeen &fault : visit.faults) {
        QSqlQuery insert(m_db);
        insert.prepare(QStringLiteral("INSERT INTO faults (installation_id, member, category, number, value, occurred, first_visit_id,"
                                      " last_visit_id, told) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                      " ON CONFLICT (installation_id, member, category, number, value, occurred)"
                                      " DO UPDATE SET last_visit_id = excluded.last_visit_id RETURNING first_visit_id"));
        for (const QVariant &value : {QVariant(installationId), QVariant(fault.member), QVariant(fault.category),
                                      QVariant(fault.number), QVariant(fault.value), QVariant(isoOrEmpty(fault.occurred)),
                                      QVariant(visitId), QVariant(visitId), QVariant(told)})
            insert.addBindValue(value);
        if (!exec(insert, QStringLiteral("fault")) || !insert.next()) return rollback(), std::nullopt;
        if (insert.value(0).toLongLong() == visitId) ++fresh;
        insert.finish();
    }
    return commit() ? std::optional<int>(fresh) : std::nullopt;
}

std::optional<qint64> FleetStore::openRun(const QString &listName, const QList<Installation> &installations, qint64 now)
{
    QList<qint64> ids;
    for (const Installation &installation : installations) {
        const auto id = installationId(installation);
        if (!id) return std::nullopt;
        ids << *id;
    }
    if (!begin()) return std::nullopt;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO runs (list_name, started, open) VALUES (?, ?, 1) ON CONFLICT (list_name, open) DO NOTHING"));
    query.addBindValue(listName);
    query.addBindValue(QDateTime::fromSecsSinceEpoch(now).toString(Qt::ISODate));
    if (!exec(query, QStringLiteral("run"))) return rollback(), std::nullopt;
    query.prepare(QStringLiteral("SELECT id FROM runs WHERE list_name = ? AND open = 1"));
    query.addBindValue(listName);
    if (!exec(query, QStringLiteral("run")) || !query.next()) return rollback(), std::nullopt;
    const qint64 runId = query.value(0).toLongLong();
    query.finish();
    for (qint64 id : ids) {
        QSqlQuery task(m_db);
        task.prepare(QStringLiteral("INSERT INTO tasks (run_id, installation_id, state) VALUES (?, ?, 'waiting')"
                                    " ON CONFLICT (run_id, installation_id) DO NOTHING"));
        task.addBindValue(runId);
        task.addBindValue(id);
        if (!exec(task, QStringLiteral("task"))) return rollback(), std::nullopt;
    }
    return commit() ? std::optional<qint64>(runId) : std::nullopt;
}

std::optional<Task> FleetStore::claimTask(qint64 runId, const QString &runner, qint64 now, int leaseSeconds,
                                          const QList<qint64> &busy, RouteFilter routes)
{
    QStringList passOver;
    for (qint64 id : busy) passOver << QString::number(id);
    QString skip = passOver.isEmpty() ? QString() : QStringLiteral(" AND installation_id NOT IN (%1)").arg(passOver.join(QLatin1Char(',')));
    // The same prefixes as routeKind()'s network addresses.
    const QString network = QStringLiteral("SELECT id FROM installations WHERE route LIKE 'tcp://%' OR route LIKE 'rfc2217://%'");
    if (routes == RouteFilter::NetworkOnly) skip += QStringLiteral(" AND installation_id IN (%1)").arg(network);
    if (routes == RouteFilter::NoNetwork) skip += QStringLiteral(" AND installation_id NOT IN (%1)").arg(network);
    // PostgreSQL: rows another runner is taking are skipped, not waited for.
    const QString lock = isPostgres(m_db) ? QStringLiteral(" FOR UPDATE SKIP LOCKED") : QString();
    m_error.clear();
    if (!begin()) return std::nullopt;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE tasks SET state = 'running', runner = ?, lease_until = ?, attempts = attempts + 1"
                                 " WHERE id = (SELECT id FROM tasks WHERE run_id = ? AND ((state = 'waiting' AND not_before <= ?)"
                                 " OR (state = 'running' AND lease_until < ?))%1 ORDER BY attempts, id LIMIT 1%2)"
                                 " RETURNING id, installation_id, attempts")
                      .arg(skip, lock));
    for (const QVariant &value : {QVariant(runner), QVariant(now + leaseSeconds), QVariant(runId), QVariant(now), QVariant(now)})
        query.addBindValue(value);
    if (!exec(query, QStringLiteral("claim"))) return rollback(), std::nullopt;
    if (!query.next()) return query.finish(), commit(), std::nullopt;
    Task task{query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toInt(), {}};
    query.prepare(QStringLiteral("SELECT name, route, ini, members FROM installations WHERE id = ?"));
    query.addBindValue(task.installationId);
    if (!exec(query, QStringLiteral("claim")) || !query.next()) return rollback(), std::nullopt;
    task.installation = {query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3).toString()};
    query.finish();
    return commit() ? std::optional<Task>(task) : std::nullopt;
}

bool FleetStore::finishTask(const Task &task, const QString &runner, bool ok, qint64 now, int retryDelay, int maxAttempts)
{
    const QString state = ok ? QStringLiteral("done") : task.attempts >= maxAttempts ? QStringLiteral("failed") : QStringLiteral("waiting");
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE tasks SET state = ?, not_before = ?, lease_until = 0, runner = NULL"
                                 " WHERE id = ? AND runner = ? AND state = 'running'"));
    for (const QVariant &value : {QVariant(state), QVariant(now + retryDelay), QVariant(task.id), QVariant(runner)})
        query.addBindValue(value);
    return exec(query, QStringLiteral("finish"));
}

bool FleetStore::renewLease(const Task &task, const QString &runner, qint64 until)
{
    m_error.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE tasks SET lease_until = ? WHERE id = ? AND runner = ? AND state = 'running'"));
    for (const QVariant &value : {QVariant(until), QVariant(task.id), QVariant(runner)}) query.addBindValue(value);
    return exec(query, QStringLiteral("renew")) && query.numRowsAffected() > 0;
}

bool FleetStore::releaseTask(const Task &task, const QString &runner)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE tasks SET state = 'waiting', attempts = attempts - 1, lease_until = 0, runner = NULL"
                                 " WHERE id = ? AND runner = ? AND state = 'running'"));
    query.addBindValue(task.id);
    query.addBindValue(runner);
    return exec(query, QStringLiteral("release"));
}

RunCounts FleetStore::runCounts(qint64 runId, qint64 now)
{
    RunCounts counts;
    QSqlQuery query(m_db);
    // A running visit whose lease ran out waits to be taken again.
    query.prepare(QStringLiteral("SELECT CASE WHEN state = 'running' AND lease_until < ? THEN 'waiting' ELSE state END AS s,"
                                 " COUNT(*) FROM tasks WHERE run_id = ? GROUP BY s"));
    query.addBindValue(now);
    query.addBindValue(runId);
    if (!exec(query, QStringLiteral("counts"))) return counts;
    while (query.next()) {
        const QString state = query.value(0).toString();
        const int count = query.value(1).toInt();
        if (state == QLatin1String("waiting")) counts.waiting += count;
        else if (state == QLatin1String("running")) counts.running += count;
        else if (state == QLatin1String("done")) counts.done += count;
        else counts.failed += count;
    }
    return counts;
}

std::optional<Pruned> FleetStore::prune(const QDateTime &before)
{
    const QString cutoff = before.toString(Qt::ISODate);
    const QString old = QStringLiteral("SELECT id FROM visits WHERE started < ?");
    const QString sighting = QStringLiteral(" AND id NOT IN (SELECT first_visit_id FROM faults) AND id NOT IN (SELECT last_visit_id FROM faults)");
    const QString oldRuns = QStringLiteral("SELECT id FROM runs WHERE open IS NULL AND started < ?");
    Pruned pruned;
    const struct {
        QString statement;
        int *count;
    } steps[] = {
        {QStringLiteral("DELETE FROM readings WHERE visit_id IN (%1)").arg(old), &pruned.readings},
        {QStringLiteral("DELETE FROM visits WHERE started < ?") + sighting, &pruned.visits},
        {QStringLiteral("DELETE FROM tasks WHERE run_id IN (%1)").arg(oldRuns), nullptr},
        // A run a kept visit names stays, so the visit keeps its run.
        {QStringLiteral("DELETE FROM runs WHERE open IS NULL AND started < ? AND id NOT IN (SELECT run_id FROM visits WHERE run_id IS NOT NULL)"),
         &pruned.runs},
    };
    if (!begin()) return std::nullopt;
    for (const auto &step : steps) {
        QSqlQuery query(m_db);
        query.prepare(step.statement);
        query.addBindValue(cutoff);
        if (!exec(query, QStringLiteral("prune"))) return rollback(), std::nullopt;
        if (step.count) *step.count = query.numRowsAffected();
    }
    return commit() ? std::optional<Pruned>(pruned) : std::nullopt;
}

bool FleetStore::markTold(const QList<qint64> &faultIds)
{
    for (qsizetype i = 0; i < faultIds.size(); i += 500) {
        QStringList ids;
        for (qint64 id : faultIds.mid(i, 500)) ids << QString::number(id);
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("UPDATE faults SET told = 2 WHERE id IN (%1)").arg(ids.join(QLatin1Char(','))));
        if (!exec(query, QStringLiteral("told"))) return false;
    }
    return true;
}

bool FleetStore::closeRunIfDone(qint64 runId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE runs SET open = NULL WHERE id = ? AND open = 1 AND NOT EXISTS"
                                 " (SELECT 1 FROM tasks WHERE run_id = ? AND state IN ('waiting', 'running'))"));
    query.addBindValue(runId);
    query.addBindValue(runId);
    return exec(query, QStringLiteral("close run")) && query.numRowsAffected() > 0;
}

}  // namespace fleet
