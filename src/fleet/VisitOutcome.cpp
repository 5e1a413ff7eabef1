#include "VisitOutcome.h"

#include "monitor/FaultRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace fleet {

namespace {

const QString HeadLine = QStringLiteral("---------------BatchProcess---------------");

// "   : 001 : ED-.012 (005)  09:08:24  14.11.26", with the member it was read from.
std::optional<FaultSeen> faultLine(const QString &line, int member)
{
    if (!line.trimmed().startsWith(QLatin1Char(':'))) return std::nullopt;
    const auto entry = monitor::parseFaultListLine(line);
    if (!entry) return std::nullopt;
    return FaultSeen{member, entry->category, entry->number, entry->value, entry->occurred};
}

// A counter as the summary gives it; anything else (negative, fractional, too
// large for a counter) as not read.
std::optional<qint64> numberOrNone(const QJsonValue &value)
{
    constexpr double Largest = 1e15;
    const double number = value.toDouble(-1);
    if (!value.isDouble() || !(number >= 0 && number <= Largest) || number != std::floor(number)) return std::nullopt;
    return qint64(number);
}

}  // namespace

QList<FaultSeen> faultsInLog(const QString &logText, const QDateTime &started)
{
    static const QRegularExpression groupLine(QStringLiteral("^\\s*:\\s*batch_gruppe (\\d)"));
    const QStringList lines = logText.split(QLatin1Char('\n'));
    const QString stamp = started.toString(QLatin1String(StampFormat));
    QList<FaultSeen> faults;
    bool inRun = false;
    int member = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line == HeadLine) {
            if (inRun) break;  // the next run of this log
            inRun = i + 1 < lines.size() && lines[i + 1].trimmed() == stamp;
            continue;
        }
        if (!inRun) continue;
        if (const auto group = groupLine.match(lines[i]); group.hasMatch()) member = group.captured(1).toInt();
        else if (auto fault = faultLine(lines[i], member)) faults << *fault;
    }
    return faults;
}

QList<VisitOutcome> parseSummaryLines(const QByteArray &text, QStringList &errors)
{
    QList<VisitOutcome> runs;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) continue;
        const QJsonObject line = QJsonDocument::fromJson(lines[i]).object();
        const QDateTime started = QDateTime::fromString(line.value(QLatin1String("time")).toString(), QLatin1String(StampFormat));
        if (!started.isValid() || !line.value(QLatin1String("exit")).isDouble()) {
            errors << QStringLiteral("line %1: not a visit summary").arg(i + 1);
            continue;
        }
        const QString log = line.value(QLatin1String("log")).toString();
        if (runs.isEmpty() || runs.last().started != started || runs.last().logFile != log) {
            VisitOutcome run;
            run.started = started;
            run.number = line.value(QLatin1String("number")).toString();
            run.logFile = log;
            run.result = line.value(QLatin1String("result")).toString();
            run.exitStatus = line.value(QLatin1String("exit")).toInt();
            runs << run;
        }
        // A run that visited nobody has one line without member values.
        if (line.value(QLatin1String("installation")).isNull() && line.value(QLatin1String("trips")).isNull()
            && !line.value(QLatin1String("member_ok")).toBool())
            continue;
        MemberReading reading;
        const int member = line.value(QLatin1String("member")).toInt(-1);
        reading.member = member >= 0 && member <= 3 ? member : -1;
        reading.installationCode = line.value(QLatin1String("installation")).toString();
        reading.version = line.value(QLatin1String("version")).toString();
        reading.trips = numberOrNone(line.value(QLatin1String("trips")));
        reading.operatingHours = numberOrNone(line.value(QLatin1String("hours")));
        if (const auto count = numberOrNone(line.value(QLatin1String("faults")))) reading.faultCount = int(*count);
        reading.ok = line.value(QLatin1String("member_ok")).toBool();
        runs.last().members << reading;
        if (const QJsonValue records = line.value(QLatin1String("records")); records.isArray()) {
            runs.last().faultsFromSummary = true;
            for (const QJsonValue &record : records.toArray()) {
                const auto number = numberOrNone(record[QLatin1String("number")]);
                const QString category = record[QLatin1String("category")].toString();
                if (!number || *number > 999 || category.isEmpty() || category.size() > 3) {
                    errors << QStringLiteral("line %1: a fault record without category or number").arg(i + 1);
                    continue;
                }
                runs.last().faults << FaultSeen{reading.member, category, int(*number), record[QLatin1String("value")].toString().left(3),
                                                QDateTime::fromString(record[QLatin1String("time")].toString(), Qt::ISODate)};
            }
        }
    }
    return runs;
}

FailureKind failureKind(const VisitOutcome &visit, const QString &logText, QString *reason)
{
    const auto say = [reason](FailureKind kind, const QString &why) {
        if (reason) *reason = why;
        return kind;
    };
    if (visit.exitStatus == 0) return say(FailureKind::None, QString());
    // The modem's own result codes, as the batch log quotes them after a failed dial.
    static const QRegularExpression busy(QStringLiteral("\\b(BUSY|NO ANSWER|NO CARRIER)\\b"));
    static const QRegularExpression unreached(QStringLiteral("\\b(NO DIAL ?TONE|ERROR)\\b"));
    if (const auto match = busy.match(logText); match.hasMatch()) return say(FailureKind::Busy, match.captured(1));
    if (const auto match = unreached.match(logText); match.hasMatch()) return say(FailureKind::Unreached, match.captured(1));
    if (visit.members.isEmpty()) return say(FailureKind::Unreached, QStringLiteral("no controller answered"));
    return say(FailureKind::Answered, QStringLiteral("the controller answered, the visit failed (exit %1)").arg(visit.exitStatus));
}

int retryDelay(FailureKind kind, int baseSeconds, int attempts)
{
    constexpr qint64 Day = 24 * 3600;
    const int factor = kind == FailureKind::Busy ? 1 : kind == FailureKind::TimedOut ? 3 : 5;
    const qint64 delay = qint64(qMax(0, baseSeconds)) * factor * qBound(1, attempts, 16);
    return int(qMin(delay, Day));
}

}  // namespace fleet
