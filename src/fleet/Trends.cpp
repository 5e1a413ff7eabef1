#include "Trends.h"

#include <algorithm>

namespace fleet {

QList<TripRate> tripsPerDay(QList<TripReading> readings)
{
    std::stable_sort(readings.begin(), readings.end(), [](const TripReading &a, const TripReading &b) { return a.when < b.when; });
    QList<TripRate> rates;
    constexpr qint64 Hour = 3600;
    for (qsizetype i = 1; i < readings.size(); ++i) {
        const TripReading &before = readings[i - 1];
        const TripReading &after = readings[i];
        const qint64 seconds = before.when.secsTo(after.when);
        if (seconds < Hour || after.trips < before.trips) continue;
        rates << TripRate{after.when, double(after.trips - before.trips) * 86400.0 / double(seconds)};
    }
    return rates;
}

QMap<QString, QMap<QDate, int>> faultsByCodeOverTime(const QList<FaultOccurrence> &faults)
{
    QMap<QString, QMap<QDate, int>> byCode;
    for (const FaultOccurrence &fault : faults) ++byCode[fault.code][fault.day];
    return byCode;
}

QList<CodeCount> mostFrequentCodes(const QList<FaultOccurrence> &faults, int limit)
{
    QMap<QString, int> counts;
    for (const FaultOccurrence &fault : faults) ++counts[fault.code];
    QList<CodeCount> out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) out << CodeCount{it.key(), it.value()};
    std::stable_sort(out.begin(), out.end(), [](const CodeCount &a, const CodeCount &b) { return a.count > b.count; });
    if (out.size() > limit) out.resize(qMax(0, limit));
    return out;
}

}  // namespace fleet
