#include "Report.h"

#include "core/LanguageEntries.h"

#include <QFileInfo>
#include <QRegularExpression>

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

std::optional<qint64> optionalNumber(const QVariant &value) { return value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong()); }

std::optional<qint64> change(const std::optional<qint64> &now, const std::optional<qint64> &before)
{
    return now && before ? std::optional<qint64>(*now - *before) : std::nullopt;
}

// The readings of the two latest visits that read any: the latest per lift, with the change since the other.
bool collectLatest(QSqlDatabase &db, qint64 id, InstallationSection &section, QString *error)
{
    QSqlQuery query(db);
    if (!run(query, QStringLiteral("SELECT v.id, v.started FROM visits v WHERE v.installation_id = ? AND EXISTS"
                                   " (SELECT 1 FROM readings r WHERE r.visit_id = v.id) ORDER BY v.started DESC LIMIT 2"), {id}, error))
        return false;
    QList<QPair<qint64, QString>> visits;
    while (query.next()) visits << qMakePair(query.value(0).toLongLong(), query.value(1).toString());
    QList<QMap<int, LatestReading>> read;
    for (const auto &[visitId, started] : visits) {
        if (!run(query, QStringLiteral("SELECT member, installation_code, version, trips, operating_hours, fault_count FROM readings"
                                       " WHERE visit_id = ? ORDER BY member"), {visitId}, error))
            return false;
        QMap<int, LatestReading> lifts;
        while (query.next())
            lifts[query.value(0).toInt()] = LatestReading{query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                                                          optionalNumber(query.value(3)), optionalNumber(query.value(4)),
                                                          optionalNumber(query.value(5)), started, {}, {}, {}};
        read << lifts;
    }
    if (read.isEmpty()) return true;
    for (LatestReading reading : read[0]) {
        if (read.size() > 1 && read[1].contains(reading.member)) {
            const LatestReading &before = read[1][reading.member];
            reading.tripsChange = change(reading.trips, before.trips);
            reading.hoursChange = change(reading.operatingHours, before.operatingHours);
            reading.faultCountChange = change(reading.faultCount, before.faultCount);
        }
        section.latest << reading;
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
    return collectLatest(db, id, section, error);
}

QString html(const QString &text) { return text.toHtmlEscaped(); }

QString image(const QByteArray &png, const QString &alt)
{
    if (png.isEmpty()) return {};
    return QStringLiteral("<img alt=\"%1\" src=\"data:image/png;base64,%2\">\n").arg(html(alt), QString::fromLatin1(png.toBase64()));
}

QString listHtml(const QStringList &items, const QString &none)
{
    if (items.isEmpty()) return QStringLiteral("<p>%1</p>\n").arg(html(none));
    QStringList escaped;
    for (const QString &item : items) escaped << html(item);
    return QStringLiteral("<ul class=\"unreached\">\n<li>%1</li>\n</ul>\n").arg(escaped.join(QStringLiteral("</li>\n<li>")));
}

QString row(const QString &cell, const QStringList &cells)
{
    return QStringLiteral("<tr><%1>%2</%1></tr>\n").arg(cell, cells.join(QStringLiteral("</%1><%1>").arg(cell)));
}

// "1200 (+35)": a value and its change since the visit before, where both are known.
QString withChange(const std::optional<qint64> &value, const std::optional<qint64> &delta)
{
    if (!value) return QStringLiteral("-");
    if (!delta) return QString::number(*value);
    return QStringLiteral("%1 (%2%3)").arg(*value).arg(*delta >= 0 ? QStringLiteral("+") : QString()).arg(*delta);
}

QString latestHtml(const QList<LatestReading> &latest, const ReportWords &words)
{
    if (latest.isEmpty()) return {};
    QString out = QStringLiteral("<table class=\"latest\" title=\"%1\">\n").arg(words.text(28, "Letzte Werte"));
    out += row(QStringLiteral("th"), {words.text(8, "Aufzug"), words.text(29, "Anlagencode"), words.text(30, "Version"), words.text(31, "Fahrten"),
                                      words.text(32, "Betriebsstunden"), words.text(33, "Fehler gespeichert"), words.text(34, "Besuch")});
    for (const LatestReading &reading : latest)
        out += row(QStringLiteral("td"), {memberText(reading.member), html(reading.installationCode), html(reading.version),
                                          withChange(reading.trips, reading.tripsChange), withChange(reading.operatingHours, reading.hoursChange),
                                          withChange(reading.faultCount, reading.faultCountChange),
                                          html(QString(reading.visited).replace(QLatin1Char('T'), QLatin1Char(' ')))});
    return out + QStringLiteral("</table>\n");
}

QString runHtml(const RunSection &run, const ReportWords &words)
{
    QString out = QStringLiteral("<h2>%1</h2>\n").arg(words.text(3, "Lauf %1 (%2)").arg(html(run.started), html(run.listName)));
    out += QStringLiteral("<h3>%1</h3>\n").arg(words.text(4, "Nicht erreicht"));
    out += listHtml(run.notReached, words.text(5, "keine"));
    out += QStringLiteral("<h3>%1</h3>\n").arg(words.text(6, "Neue Fehler seit dem letzten Besuch"));
    if (run.newFaults.isEmpty()) return out + QStringLiteral("<p>%1</p>\n").arg(words.text(5, "keine"));
    out += QStringLiteral("<table class=\"newfaults\">\n");
    out += row(QStringLiteral("th"), {words.text(7, "Anlage"), words.text(8, "Aufzug"), words.text(9, "Fehler"), words.text(10, "Wert"),
                                      words.text(11, "Zeit"), words.text(12, "Text")});
    for (const NewFault &fault : run.newFaults)
        out += row(QStringLiteral("td"), {html(fault.installation), memberText(fault.member), html(fault.code), html(fault.value),
                                          html(QString(fault.occurred).replace(QLatin1Char('T'), QLatin1Char(' '))), html(fault.text)});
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
    QSqlQuery earlier(db);
    if (!run(earlier, QStringLiteral("SELECT r.started, r.list_name, SUM(CASE WHEN t.state = 'done' THEN 1 ELSE 0 END),"
                                     " SUM(CASE WHEN t.state = 'failed' THEN 1 ELSE 0 END) FROM runs r LEFT JOIN tasks t ON t.run_id = r.id"
                                     " WHERE r.started < ? GROUP BY r.id, r.started, r.list_name ORDER BY r.id DESC"), {from}, error))
        return std::nullopt;
    while (earlier.next())
        data.earlierRuns << EarlierRun{earlier.value(0).toString(), earlier.value(1).toString(), earlier.value(2).toInt(), earlier.value(3).toInt()};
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

bool ReportWords::load(const QString &languageFile)
{
    if (!QFileInfo(languageFile).isFile() || !m_file.load(languageFile)) return false;
    // The language's code from the file's name, as haltron_en.lng names English.
    static const QRegularExpression ending(QStringLiteral("_([A-Za-z]{2})\\.lng$"));
    const QString code = ending.match(languageFile).captured(1).toLower();
    if (!code.isEmpty()) m_code = code;
    return true;
}

QString ReportWords::text(int number, const char *builtIn) const
{
    const QString found = m_file.readString(QStringLiteral("fleet"), QString::number(number));
    return core::isMissingEntry(found, number) ? QString::fromUtf8(builtIn) : found;
}

QByteArray reportHtml(const ReportData &data, ReportPictures &pictures, const ReportWords &words)
{
    const QString title = words.text(1, "Haltron Flotte");
    QString out = QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\"><title>%2</title>\n"
                                 "<style>body{font-family:sans-serif;max-width:60em;margin:auto}table{border-collapse:collapse}"
                                 "td,th{border:1px solid #aaa;padding:2px 6px;text-align:left}img{max-width:100%}</style>\n"
                                 "</head><body>\n<h1>%2</h1>\n")
                      .arg(words.languageCode(), html(title));
    if (data.since.isValid())
        out += QStringLiteral("<p>%1</p>\n").arg(words.text(2, "seit %1").arg(data.since.toString(QStringLiteral("dd.MM.yyyy"))));
    for (const RunSection &run : data.runs) out += runHtml(run, words);
    if (!data.earlierRuns.isEmpty()) {
        out += QStringLiteral("<h2>%1</h2>\n<table class=\"earlier\">\n").arg(words.text(24, "Frühere Läufe"));
        out += row(QStringLiteral("th"), {words.text(11, "Zeit"), words.text(25, "Liste"), words.text(26, "Erreicht"), words.text(27, "Nicht erreicht")});
        for (const EarlierRun &earlier : data.earlierRuns)
            out += row(QStringLiteral("td"), {html(QString(earlier.started).replace(QLatin1Char('T'), QLatin1Char(' '))), html(earlier.listName),
                                              QString::number(earlier.reached), QString::number(earlier.notReached)});
        out += QStringLiteral("</table>\n");
    }

    const QString frequent = words.text(13, "Häufigste Fehler");
    out += QStringLiteral("<h2>%1</h2>\n").arg(frequent);
    if (data.topCodes.isEmpty()) out += QStringLiteral("<p>%1</p>\n").arg(words.text(5, "keine"));
    else out += image(pictures.topCodesChart(data.topCodes), frequent);
    if (!data.topCodes.isEmpty()) {
        out += QStringLiteral("<table class=\"topcodes\">\n");
        out += row(QStringLiteral("th"), {words.text(9, "Fehler"), words.text(14, "Anzahl"), words.text(12, "Text")});
        for (const CodeCount &code : data.topCodes)
            out += row(QStringLiteral("td"), {html(code.code), QString::number(code.count), html(data.codeTexts.value(code.code))});
        out += QStringLiteral("</table>\n");
    }

    for (const InstallationSection &installation : data.installations) {
        out += QStringLiteral("<h2>%1</h2>\n<p>%2</p>\n")
                   .arg(words.text(15, "Anlage %1").arg(html(installation.name)), words.text(16, "letzter Besuch: %1").arg(html(installation.lastResult)));
        out += latestHtml(installation.latest, words);
        out += image(pictures.tripsChart(installation), words.text(17, "Fahrten pro Tag"));
        out += image(pictures.faultsChart(installation), words.text(18, "Fehler nach Code"));
    }
    return (out + QStringLiteral("</body></html>\n")).toUtf8();
}

}  // namespace fleet
