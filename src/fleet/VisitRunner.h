#pragma once

#include "FleetStore.h"

#include "comlink/SerialLine.h"
#include "core/Timer.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>

namespace fleet {

// A visit's longest time unless told otherwise: the batch ends a silent
// visit itself (45 s for the dial, 45 s for the greeting, 10 s for each
// later answer), so this only stops a visit that hangs in itself; a group of
// four with long fault logs stays well within it.
inline constexpr int DefaultVisitTimeoutSeconds = 600;
// After SIGINT, the time a visit has to end (and hang up) before SIGKILL.
inline constexpr int StopGraceSeconds = 10;

struct RunnerOptions {
    QStringList lines;          // one visit at a time on each; modem and cable visits use them
    QString program;            // the batch visit's program (haltron)
    QString workFolder;         // logs, summaries and each visit's INI
    QString runner;             // this runner's name in the database
    int maxAttempts = 3;
    int retrySeconds = 60;
    int leaseSeconds = 600;
    int visitTimeoutSeconds = DefaultVisitTimeoutSeconds;
    int keepDays = 90;          // the visits' own files in workFolder are removed after this
    int networkJobs = 4;        // network visits side by side, each on its own connection; 0: on the lines
    // The serial line a modem line is hung up on after a stopped visit (tests: an in-memory one).
    std::function<std::unique_ptr<comlink::SerialLine>()> serialLine;
};

// Keeps the work folder from growing: removes the runner's own files of
// visits (name-time-attempt.ini/.log/.jsonl/.err) older than keepDays, and
// moves a line's logon or main log over maxLineLogBytes to ".old" (the one
// before is dropped). Nothing else in the folder is touched. The files removed.
int pruneWorkFolder(const QString &folder, int keepDays, const QDateTime &now, qint64 maxLineLogBytes = 8 * 1024 * 1024);

// Runs a list's open run: takes visits from the store, one per free line, as
// child batch visits, and records what each read. Several runners may share
// the store; each visit is leased to one of them.
class VisitRunner : public QObject {
    Q_OBJECT
public:
    VisitRunner(FleetStore &store, core::TimerFactory &timers, RunnerOptions options, QObject *parent = nullptr);
    ~VisitRunner() override;

    // Takes part in the open run of listName (making it when there is none); false with the reason in error.
    bool start(const QString &listName, const QList<Installation> &installations, QString *error);
    // First call: no new visits, the running ones end. Second: they are ended too and go back to the queue.
    void stop();
    qint64 runId() const { return m_runId; }
    // This runner closed the run (of those that share it, exactly one does): it tells the office.
    bool closedRun() const { return m_closedRun; }

signals:
    // Counts over the whole run (every runner's), and the seconds left as estimated here (-1: not known yet).
    void progressChanged(const fleet::RunCounts &counts, int secondsLeft);
    void visitEnded(const QString &installation, const QString &line, int exitStatus, int newFaults);
    void problem(const QString &text);
    // 0: every visit done; 1: some failed after their attempts; 2: the store failed; 3: stopped before the end.
    void finished(int status);

private:
    struct Slot;
    void pump();
    void renewLeases();
    void launch(Slot &slot, const Task &task);
    void stopVisit(Slot &slot);
    void visitFinished(Slot &slot, int exitStatus);
    void hangUp(Slot &slot);
    QString visitIni(const Slot &slot, const Installation &installation, const QString &stem) const;
    QList<qint64> busyInstallations() const;
    qint64 now() const;
    void end(int status);

    FleetStore &m_store;
    core::TimerFactory &m_timers;
    core::Clock &m_clock;
    RunnerOptions m_options;
    std::unique_ptr<core::Timer> m_pump;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QList<QPair<qint64, QString>> m_devices;  // installation id and its own device, for visits that share one
    qint64 m_runId = 0;
    int m_stops = 0;
    bool m_ended = false;
    bool m_closedRun = false;
    qint64 m_visitSeconds = 0;
    int m_visitsTimed = 0;
};

}  // namespace fleet
