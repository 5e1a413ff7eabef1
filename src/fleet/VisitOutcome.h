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
    QString reason;  // why a failed visit failed, for the office; empty when it did not fail
    QList<MemberReading> members;
    QList<FaultSeen> faults;
    bool faultsFromSummary = false;  // the summary carried them; older ones leave them to the log
};

// The fault records of the run in a batch log that started at `started` (the
// log may hold earlier runs too), each with the group member it was read from.
QList<FaultSeen> faultsInLog(const QString &logText, const QDateTime &started);

// Summary lines ("/j=") grouped into runs by their time and log, with the
// fault records they carry; bad lines are named in errors with their line
// number and skipped.
QList<VisitOutcome> parseSummaryLines(const QByteArray &text, QStringList &errors);

// Why a visit failed, as far as it tells how soon another try may succeed.
enum class FailureKind {
    None,       // the visit succeeded
    Busy,       // the far end was busy or did not answer: free again soon
    TimedOut,   // the runner stopped a visit that did not end
    Unreached,  // the line itself failed: refused, no dial tone, port held, no summary
    Answered,   // the controller answered but the visit failed (wrong installation, unreadable values)
};

// The kind of a visit that ended with its summary, from the summary and its
// log; the reason says it in words. (Visits the runner stopped, or that left
// no summary, the runner names itself.)
FailureKind failureKind(const VisitOutcome &visit, const QString &logText, QString *reason = nullptr);

// Seconds until the next attempt: busy lines sooner, refused lines and wrong
// installations later; each further attempt waits longer, within a day.
int retryDelay(FailureKind kind, int baseSeconds, int attempts);

inline constexpr char StampFormat[] = "dd.MM.yyyy HH:mm:ss";

}  // namespace fleet
