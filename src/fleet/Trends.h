#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace fleet {

struct TripReading {
    QDateTime when;
    qint64 trips = 0;
};

// Trips per day between one reading and the next, placed at the later one.
struct TripRate {
    QDateTime when;
    double perDay = 0;
};

// Readings in time order; a pair is left out when the counter went back (a
// replaced board) or when less than an hour lies between them.
QList<TripRate> tripsPerDay(QList<TripReading> readings);

struct FaultOccurrence {
    QString code;
    QDate day;
};

// How many faults of each code were first seen on each day.
QMap<QString, QMap<QDate, int>> faultsByCodeOverTime(const QList<FaultOccurrence> &faults);

struct CodeCount {
    QString code;
    int count = 0;
};
// The `limit` most frequent codes, most frequent first, ties by code.
QList<CodeCount> mostFrequentCodes(const QList<FaultOccurrence> &faults, int limit);

}  // namespace fleet
