#include "Metrics.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet {

namespace {

// A label value as the text format wants it: \, " and line ends escaped.
QString labelValue(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"')) out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else out += c;
    }
    return out;
}

struct Family {
    const char *name;
    const char *help;
    QStringList samples;
    void add(const QString &labels, qint64 value) { samples << QStringLiteral("%1{%2} %3").arg(QLatin1String(name), labels).arg(value); }
};

bool exec(QSqlQuery &query, QString *error)
{
    if (query.exec()) return true;
    *error = query.lastError().text();
    return false;
}

qint64 isoSeconds(const QString &text) { return QDateTime::fromString(text, Qt::ISODate).toSecsSinceEpoch(); }

}  // namespace

std::optional<QByteArray> runMetrics(FleetStore &store, qint64 runId, int exitStatus, qint64 now, QString *error)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT list_name, started FROM runs WHERE id = ?"));
    query.addBindValue(runId);
    if (!exec(query, error)) return std::nullopt;
    if (!query.next()) return *error = QStringLiteral("no run %1").arg(runId), std::nullopt;
    const QString list = QStringLiteral("list=\"%1\"").arg(labelValue(query.value(0).toString()));
    const qint64 started = isoSeconds(query.value(1).toString());

    Family installations{"haltron_fleet_run_installations", "Installations of the run by state.", {}};
    Family visits{"haltron_fleet_run_visits", "Visits of the run per line and outcome.", {}};
    Family duration{"haltron_fleet_run_duration_seconds", "From the run's start to this runner's end.", {}};
    Family fresh{"haltron_fleet_run_new_faults", "Fault records new since their installation's last visit.", {}};
    Family notReached{"haltron_fleet_run_not_reached", "Installations not reached after their attempts.", {}};
    Family status{"haltron_fleet_run_exit_status", "0: all reached, 1: some not, 2: database failed, 3: stopped.", {}};
    Family ended{"haltron_fleet_run_end_timestamp_seconds", "When this runner ended the run.", {}};
    Family success{"haltron_fleet_last_success_timestamp_seconds", "Start of the list's latest successful visit.", {}};

    const RunCounts counts = store.runCounts(runId, now);
    for (const auto &[state, count] : {std::pair{"done", counts.done}, {"failed", counts.failed}, {"waiting", counts.waiting + counts.running}})
        installations.add(list + QStringLiteral(",state=\"%1\"").arg(QLatin1String(state)), count);
    notReached.add(list, counts.failed);

    query.prepare(QStringLiteral("SELECT line, SUM(CASE WHEN exit_status = 0 THEN 1 ELSE 0 END), SUM(CASE WHEN exit_status = 0 THEN 0 ELSE 1 END)"
                                 " FROM visits WHERE run_id = ? GROUP BY line ORDER BY line"));
    query.addBindValue(runId);
    if (!exec(query, error)) return std::nullopt;
    while (query.next()) {
        const QString line = list + QStringLiteral(",line=\"%1\"").arg(labelValue(query.value(0).toString()));
        visits.add(line + QStringLiteral(",outcome=\"ok\""), query.value(1).toLongLong());
        visits.add(line + QStringLiteral(",outcome=\"failed\""), query.value(2).toLongLong());
    }

    query.prepare(QStringLiteral("SELECT COUNT(*) FROM faults f JOIN visits v ON v.id = f.first_visit_id WHERE v.run_id = ? AND f.told <> 1"));
    query.addBindValue(runId);
    if (!exec(query, error) || !query.next()) return std::nullopt;
    fresh.add(list, query.value(0).toLongLong());

    query.prepare(QStringLiteral("SELECT MAX(v.started) FROM visits v WHERE v.exit_status = 0 AND v.installation_id IN"
                                 " (SELECT installation_id FROM tasks WHERE run_id = ?)"));
    query.addBindValue(runId);
    if (!exec(query, error)) return std::nullopt;
    if (query.next() && !query.value(0).isNull()) success.add(list, isoSeconds(query.value(0).toString()));

    duration.add(list, qMax<qint64>(0, now - started));
    status.add(list, exitStatus);
    ended.add(list, now);

    QString out;
    for (const Family *family : {&installations, &visits, &duration, &fresh, &notReached, &status, &ended, &success}) {
        if (family->samples.isEmpty()) continue;
        out += QStringLiteral("# HELP %1 %2\n# TYPE %1 gauge\n").arg(QLatin1String(family->name), QLatin1String(family->help));
        out += family->samples.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return (out + QStringLiteral("# EOF\n")).toUtf8();
}

}  // namespace fleet
