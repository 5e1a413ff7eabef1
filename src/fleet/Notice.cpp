#include "Notice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

namespace fleet {

namespace {

bool exec(QSqlQuery &query, QString *error)
{
    if (query.exec()) return true;
    *error = query.lastError().text();
    return false;
}

}  // namespace

std::optional<Notice> collectNotice(FleetStore &store, qint64 runId, monitor::FaultTextFile &texts, QString *error)
{
    Notice notice;
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT list_name, started FROM runs WHERE id = ?"));
    query.addBindValue(runId);
    if (!exec(query, error)) return std::nullopt;
    QJsonObject run{{QStringLiteral("id"), runId}};
    if (query.next()) {
        run.insert(QStringLiteral("list"), query.value(0).toString());
        run.insert(QStringLiteral("started"), query.value(1).toString());
    }

    // Only the run's own installations: another list's runner tells its own.
    query.prepare(QStringLiteral("SELECT f.id, i.name, f.member, f.category, f.number, f.value, f.occurred, v.started FROM faults f"
                                 " JOIN installations i ON i.id = f.installation_id JOIN visits v ON v.id = f.first_visit_id"
                                 " WHERE f.told = 0 AND f.installation_id IN (SELECT installation_id FROM tasks WHERE run_id = ?)"
                                 " ORDER BY i.name, f.member, f.occurred, f.id"));
    query.addBindValue(runId);
    if (!exec(query, error)) return std::nullopt;
    QJsonArray faults;
    while (query.next()) {
        notice.faultIds << query.value(0).toLongLong();
        const QString category = query.value(3).toString();
        const int number = query.value(4).toInt();
        const int member = query.value(2).toInt();
        faults.append(QJsonObject{
            {QStringLiteral("installation"), query.value(1).toString()},
            {QStringLiteral("lift"), member < 0 ? QJsonValue() : QJsonValue(member)},
            {QStringLiteral("code"), FaultSeen{member, category, number, {}, {}}.code()},
            {QStringLiteral("value"), query.value(5).toString()},
            {QStringLiteral("text"), texts.description(category, number)},
            {QStringLiteral("occurred"), query.value(6).toString()},
            {QStringLiteral("first_seen"), query.value(7).toString()},
        });
    }

    // Each failed installation with the reason of its last visit in this run.
    query.prepare(QStringLiteral("SELECT i.name, (SELECT COALESCE(v.reason, v.result) FROM visits v WHERE v.run_id = t.run_id"
                                 " AND v.installation_id = t.installation_id ORDER BY v.id DESC LIMIT 1)"
                                 " FROM tasks t JOIN installations i ON i.id = t.installation_id WHERE t.run_id = ? AND t.state = 'failed'"
                                 " ORDER BY i.name"));
    query.addBindValue(runId);
    if (!exec(query, error)) return std::nullopt;
    QJsonArray unreached;
    while (query.next()) {
        unreached.append(QJsonObject{{QStringLiteral("installation"), query.value(0).toString()},
                                     {QStringLiteral("reason"), query.value(1).toString()}});
        ++notice.notReached;
    }
    notice.json = QJsonDocument(QJsonObject{{QStringLiteral("run"), run},
                                            {QStringLiteral("new_faults"), faults},
                                            {QStringLiteral("not_reached"), unreached}})
                      .toJson(QJsonDocument::Indented);
    return notice;
}

QString runNoticeCommand(const QString &command, const QByteArray &input, int timeoutMs)
{
    QProcess process;
    // Its output goes where the runner's own goes (the journal, under systemd).
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    if (!process.waitForStarted(10000)) return QStringLiteral("cannot start /bin/sh: ") + process.errorString();
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("did not end within %1 s and was ended").arg((timeoutMs + 999) / 1000);
    }
    if (process.exitStatus() != QProcess::NormalExit) return QStringLiteral("ended by a signal");
    if (process.exitCode() != 0) return QStringLiteral("exit status %1").arg(process.exitCode());
    return {};
}

QString notifyAfterRun(FleetStore &store, qint64 runId, const QString &command, monitor::FaultTextFile &texts, int timeoutMs)
{
    QString error;
    const auto notice = collectNotice(store, runId, texts, &error);
    if (!notice) return error;
    if (notice->empty()) return {};
    if (const QString why = runNoticeCommand(command, notice->json, timeoutMs); !why.isEmpty())
        return why + QStringLiteral("; its faults are offered again after the next run");
    return store.markTold(notice->faultIds) ? QString() : store.lastError();
}

}  // namespace fleet
