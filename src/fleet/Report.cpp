#include "Report.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fleet {

namespace {

// A query with its values bound in order; false with the reason in error.
bool run(QSqlQuery &query, const QString &statement, const QVariantList &values, QString *error)
{
    query.prepare(statement);
    for (const QVariant &value : values) query.addBindValue(value);
    if (query.exec()) return true;
    *error = query.lastError().text();
    return false;
}

QString codeOf(const QString &category, int number) { return FaultSeen{-1, category, number, {}, {}}.code(); }

QString memberText(int member) { return member < 0 ? QStringLiteral("-") : QString::number(member); }

bool collectRuns(QSqlDatabase &db, const QString &since, monitor::FaultTextFile &texts, ReportData &data, QString *error)
{
    QSqlQuery runs(db);
    if (!run(runs, QStringLiteral("SELECT id, list_name, started FROM runs WHERE started >= ? ORDER BY id DESC"), {since}, error))
        return false;
    while (runs.next()) {
        RunSection section{runs.value(2).toString(), runs.value(1).toString(), {}, {}};
        const qint64 runId = runs.value(0).toLongLong();
        QSqlQuery query(db);
        if (!run(query, QStringLiteral("SELECT i.name FROM tasks t JOIN installations i ON i.id = t.installation_id"
                                       " WHERE t.run_id = ? AND t.state = 'failed' ORDER BY i.name"), {runId}, error))
            return false;
        while (query.next()) section.notReached << query.value(0).toString();
        if (!run(query, QStringLiteral("SELECT i.name, f.member, f.category, f.number, f.value, f.occurred FROM faults f"
                                       " JOIN visits v ON v.id = f.first_visit_id JOIN installations i ON i.id = f.installation_id"
                                       " WHERE v.run_id = ? ORDER BY i.name, f.member, f.occurred"), {runId}, error))
            return false;
        while (query.next()) {
            const QString category = query.value(2).toString();
            const int number = query.value(3).toInt();
            section.newFaults << NewFault{query.value(0).toString(), query.value(1).toInt(), codeOf(category, number),
                                          query.value(4).toString(), query.value(5).toString(), texts.description(category, number)};
        }
        data.runs << section;
    }
    return true;
}

bool collectInstallation(QSqlDatabase &db, qint64 id, const QString &since, InstallationSection &section, QList<FaultOccurrence> &all,
                         QString *error)
{
    QSqlQuery query(db);
    if (!run(query, QStringLiteral("SELECT v.started, r.member, r.trips FROM readings r JOIN visits v ON v.id = r.visit_id"
                                   " WHERE v.installation_id = ? AND r.trips IS NOT NULL AND v.started >= ?"), {id, since}, error))
        return false;
    QMap<int, QList<TripReading>> trips;
    while (query.next())
        trips[query.value(1).toInt()] << TripReading{QDateTime::fromString(query.value(0).toString(), Qt::ISODate), query.value(2).toLongLong()};
    for (auto it = trips.cbegin(); it != trips.cend(); ++it) section.tripRates[it.key()] = tripsPerDay(it.value());

    if (!run(query, QStringLiteral("SELECT f.category, f.number, f.occurred, v.started FROM faults f JOIN visits v ON v.id = f.first_visit_id"
                                   " WHERE f.installation_id = ? AND v.started >= ?"), {id, since}, error))
        return false;
    QList<FaultOccurrence> faults;
    while (query.next()) {
        // The controller's date of the fault; the visit's where it gave none.
        const QString occurred = query.value(2).toString().isEmpty() ? query.value(3).toString() : query.value(2).toString();
        faults << FaultOccurrence{codeOf(query.value(0).toString(), query.value(1).toInt()),
                                  QDateTime::fromString(occurred, Qt::ISODate).date()};
    }
    section.faultsByCode = faultsByCodeOverTime(faults);
    all += faults;

    if (!run(query, QStringLiteral("SELECT result FROM visits WHERE installation_id = ? ORDER BY started DESC LIMIT 1"), {id}, error))
        return false;
    section.lastResult = query.next() ? query.value(0).toString() : QString();
    return true;
}

QString html(const QString &text) { return text.toHtmlEscaped(); }

QString image(const QByteArray &png, const QString &alt)
{
    if (png.isEmpty()) return {};
    return QStringLiteral("<img alt=\"%1\" src=\"data:image/png;base64,%2\">\n").arg(html(alt), QString::fromLatin1(png.toBase64()));
}

QString runHtml(const RunSection &run)
{
    QString out = QStringLiteral("<h2>Lauf %1 (%2)</h2>\n").arg(html(run.started), html(run.listName));
    out += QStringLiteral("<h3>Nicht erreicht</h3>\n");
    out += run.notReached.isEmpty() ? QStringLiteral("<p>keine</p>\n")
                                    : QStringLiteral("<ul class=\"unreached\">\n<li>%1</li>\n</ul>\n").arg(
                                          [&] { QStringList items; for (const QString &n : run.notReached) items << html(n); return items.join(QStringLiteral("</li>\n<li>")); }());
    out += QStringLiteral("<h3>Neue Fehler seit dem letzten Besuch</h3>\n");
    if (run.newFaults.isEmpty()) return out + QStringLiteral("<p>keine</p>\n");
    out += QStringLiteral("<table class=\"newfaults\">\n<tr><th>Anlage</th><th>Aufzug</th><th>Fehler</th><th>Wert</th><th>Zeit</th><th>Text</th></tr>\n");
    for (const NewFault &fault : run.newFaults)
        out += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>\n")
                   .arg(html(fault.installation), memberText(fault.member), html(fault.code), html(fault.value),
                        html(QString(fault.occurred).replace(QLatin1Char('T'), QLatin1Char(' '))), html(fault.text));
    return out + QStringLiteral("</table>\n");
}

}  // namespace

std::optional<ReportData> collectReport(FleetStore &store, const QDate &since, monitor::FaultTextFile &texts, QString *error)
{
    ReportData data;
    data.since = since;
    // Times are ISO texts, so a day compares as their start; every time is after "0".
    const QString from = since.isValid() ? since.toString(Qt::ISODate) : QStringLiteral("0");
    QSqlDatabase &db = store.database();
    if (!collectRuns(db, from, texts, data, error)) return std::nullopt;
    QSqlQuery installations(db);
    if (!run(installations, QStringLiteral("SELECT id, name FROM installations ORDER BY name"), {}, error)) return std::nullopt;
    QList<FaultOccurrence> all;
    while (installations.next()) {
        InstallationSection section;
        section.name = installations.value(1).toString();
        if (!collectInstallation(db, installations.value(0).toLongLong(), from, section, all, error)) return std::nullopt;
        data.installations << section;
    }
    data.topCodes = mostFrequentCodes(all, 10);
    for (const CodeCount &code : data.topCodes) {
        const qsizetype dash = code.code.indexOf(QLatin1String("-."));
        data.codeTexts[code.code] = texts.description(code.code.left(dash), code.code.mid(dash + 2).toInt());
    }
    return data;
}

QByteArray reportHtml(const ReportData &data, ReportPictures &pictures)
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>Haltron Flotte</title>\n"
                                 "<style>body{font-family:sans-serif;max-width:60em;margin:auto}table{border-collapse:collapse}"
                                 "td,th{border:1px solid #aaa;padding:2px 6px;text-align:left}img{max-width:100%}</style>\n"
                                 "</head><body>\n<h1>Haltron Flotte</h1>\n");
    if (data.since.isValid()) out += QStringLiteral("<p>seit %1</p>\n").arg(data.since.toString(QStringLiteral("dd.MM.yyyy")));
    for (const RunSection &run : data.runs) out += runHtml(run);

    out += QStringLiteral("<h2>Häufigste Fehler</h2>\n");
    if (data.topCodes.isEmpty()) out += QStringLiteral("<p>keine</p>\n");
    else out += image(pictures.topCodesChart(data.topCodes), QStringLiteral("Häufigste Fehler"));
    if (!data.topCodes.isEmpty()) {
        out += QStringLiteral("<table class=\"topcodes\">\n<tr><th>Fehler</th><th>Anzahl</th><th>Text</th></tr>\n");
        for (const CodeCount &code : data.topCodes)
            out += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n").arg(html(code.code)).arg(code.count).arg(html(data.codeTexts.value(code.code)));
        out += QStringLiteral("</table>\n");
    }

    for (const InstallationSection &installation : data.installations) {
        out += QStringLiteral("<h2>Anlage %1</h2>\n<p>letzter Besuch: %2</p>\n").arg(html(installation.name), html(installation.lastResult));
        out += image(pictures.tripsChart(installation), QStringLiteral("Fahrten pro Tag"));
        out += image(pictures.faultsChart(installation), QStringLiteral("Fehler nach Code"));
    }
    return (out + QStringLiteral("</body></html>\n")).toUtf8();
}

}  // namespace fleet
