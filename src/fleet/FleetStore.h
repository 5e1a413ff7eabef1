#pragma once

#include "VisitList.h"
#include "VisitOutcome.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace fleet {

// A visit taken from a run's queue: leased to one runner until leaseUntil.
struct Task {
    qint64 id = 0;
    qint64 installationId = 0;
    int attempts = 0;
    Installation installation;
};

// What a prune removed.
struct Pruned {
    int visits = 0;
    int readings = 0;
    int runs = 0;
};

struct RunCounts {
    int waiting = 0;
    int running = 0;
    int done = 0;
    int failed = 0;
    int total() const { return waiting + running + done + failed; }
};

// The fleet's database through Qt SQL: a SQLite file, or PostgreSQL when the
// address is a libpq URI or key=value string. Every call reports failure through
// lastError(); times are seconds since the epoch, given by the caller.
class FleetStore {
public:
    explicit FleetStore(QString connectionName = QStringLiteral("fleet"));
    ~FleetStore();
    FleetStore(const FleetStore &) = delete;
    FleetStore &operator=(const FleetStore &) = delete;

    // Opens and brings the schema up to date; false with lastError() set.
    bool open(const QString &address);
    QSqlDatabase &database() { return m_db; }
    const QString &lastError() const { return m_error; }

    // The installation of a list line, its route, INI and members brought up to date.
    std::optional<qint64> installationId(const Installation &installation);
    // The installation an imported visit belongs to: the one dialled at `number`,
    // else the one called `name`, else a new one; none is changed.
    std::optional<qint64> importedInstallation(const QString &number, const QString &name);
    // Stores a visit with its readings and fault records; the number of fault
    // records seen for the first time, or nullopt on failure. A visit already
    // stored (same installation and start) is left as it is and gives 0.
    std::optional<int> recordVisit(qint64 installationId, std::optional<qint64> runId, const QString &line,
                                   const VisitOutcome &visit);

    // The open run of this list, made with a task per installation when there
    // is none; runners that start together get the same run.
    std::optional<qint64> openRun(const QString &listName, const QList<Installation> &installations, qint64 now);
    // The next visit due, leased to runner until now + leaseSeconds; a visit
    // whose lease ran out is taken again. Installations in `busy` are passed over.
    // Nothing due gives nullopt with lastError() empty. `routes` keeps network
    // visits to the runner's network connections and the others to its lines.
    enum class RouteFilter { Any, NetworkOnly, NoNetwork };
    std::optional<Task> claimTask(qint64 runId, const QString &runner, qint64 now, int leaseSeconds,
                                  const QList<qint64> &busy = {}, RouteFilter routes = RouteFilter::Any);
    // Keeps a running visit leased to runner until `until`, so a visit that
    // outlasts its lease is not taken by another runner; false when the visit
    // is no longer this runner's, or on failure (lastError() set).
    bool renewLease(const Task &task, const QString &runner, qint64 until);
    // Done, or back in the queue after retryDelay while attempts are left, else failed.
    bool finishTask(const Task &task, const QString &runner, bool ok, qint64 now, int retryDelay, int maxAttempts);
    // Back in the queue at once, the attempt not counted (an interrupted visit).
    bool releaseTask(const Task &task, const QString &runner);
    RunCounts runCounts(qint64 runId, qint64 now);
    // The office was told of these fault records (FleetStore::recordVisit leaves
    // a fault untold when it is new since its installation's last visit of a run).
    bool markTold(const QList<qint64> &faultIds);
    // Removes the visits started before `before` with their readings, and the
    // closed runs started before it with their tasks. Each fault record stays,
    // and with it the visits that first and last saw it (without their readings).
    std::optional<Pruned> prune(const QDateTime &before);
    // Closes the run when nothing is left in it; true when closed.
    bool closeRunIfDone(qint64 runId);

private:
    bool exec(QSqlQuery &query, const QString &what);
    bool begin();
    bool commit();
    void rollback();

    QString m_connection;
    QSqlDatabase m_db;
    QString m_error;
};

// A PostgreSQL address (URI or key=value string) into the driver's settings;
// false with the option that failed in error.
bool configurePostgres(QSqlDatabase &db, const QString &address, QString *error);

}  // namespace fleet
