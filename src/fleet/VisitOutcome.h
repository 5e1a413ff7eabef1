#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace fleet {

// One fault record as the batch log lists it: "ED-.012 (005)  09:08:24  14.11.26".
struct FaultSeen {
    int member = -1;  // -1: the linked controller itself
    QString category;
    int number = 0;
    QString value;
    QDateTime occurred;
    QString code() const { return QStringLiteral("%1-.%2").arg(category).arg(number, 3, 10, QLatin1Char('0')); }
    bool operator==(const FaultSeen &) const = default;
};

// What one member gave; nullopt where the visit did not read it.
struct MemberReading {
    int member = -1;
    QString installationCode;
    QString version;
    std::optional<qint64> trips;
    std::optional<qint64> operatingHours;  // whole hours
    std::optional<int> faultCount;
    bool ok = false;
};

// A whole batch run, from its summary lines and its log.
struct VisitOutcome {
    QDateTime started;
    QString number;
    QString logFile;
    QString result;  // "ok", "fehler", "abgebrochen"
    int exitStatus = -1;
    QList<MemberReading> members;
    QList<FaultSeen> faults;
};

// The fault records of the run in a batch log that started at `started` (the
// log may hold earlier runs too), each with the group member it was read from.
QList<FaultSeen> faultsInLog(const QString &logText, const QDateTime &started);

// Summary lines ("/j=") grouped into runs by their time and log; bad lines
// are named in errors with their line number and skipped.
QList<VisitOutcome> parseSummaryLines(const QByteArray &text, QStringList &errors);

inline constexpr char StampFormat[] = "dd.MM.yyyy HH:mm:ss";

}  // namespace fleet
