#pragma once

#include "FleetStore.h"

#include "core/Timer.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <memory>

namespace fleet {

struct RunnerOptions {
    QStringList lines;          // one visit at a time on each; modem visits dial on them
    QString program;            // the batch visit's program (haltron)
    QString workFolder;         // logs, summaries and each visit's INI
    QString runner;             // this runner's name in the database
    int maxAttempts = 3;
    int retrySeconds = 60;
    int leaseSeconds = 600;
};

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
    void visitFinished(Slot &slot, int exitStatus);
    QString visitIni(const Slot &slot, const Installation &installation, const QString &stem) const;
    QList<qint64> busyInstallations() const;
    qint64 now() const;
    void end(int status);

    FleetStore &m_store;
    core::Clock &m_clock;
    RunnerOptions m_options;
    std::unique_ptr<core::Timer> m_pump;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QList<QPair<qint64, QString>> m_devices;  // installation id and its own device, for visits that share one
    qint64 m_runId = 0;
    int m_stops = 0;
    bool m_ended = false;
    qint64 m_visitSeconds = 0;
    int m_visitsTimed = 0;
};

}  // namespace fleet
