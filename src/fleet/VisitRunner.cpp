#include "VisitRunner.h"

#include "LineHangUp.h"

#include "comlink/QtSerialLine.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <unistd.h>

namespace fleet {

// One line (or network connection) and the visit on it.
struct VisitRunner::Slot {
    QString line;
    QString logStem;  // its logon and main logs' name
    FleetStore::RouteFilter routes = FleetStore::RouteFilter::Any;
    std::unique_ptr<QProcess> process;
    std::unique_ptr<LineHangUp> hangUp;  // the line is hung up before it takes the next visit
    bool hungUp = false;
    qint64 stopAtMs = 0;  // when the visit is stopped, on the clock's elapsed time
    qint64 killAtMs = 0;  // 0 while it has not been asked to stop
    Task task;
    QString logFile;
    QString summaryFile;
    QString device;
    qint64 startedMs = 0;
    qint64 renewLeaseAt = 0;  // seconds since the epoch
    bool busy() const { return process != nullptr || hangUp != nullptr; }
};

namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxListSize) return {};
    return file.readAll();
}

// A name that is safe as part of a file name.
QString fileStem(const QString &name)
{
    QString stem;
    for (const QChar c : name) stem += c.isLetterOrNumber() || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return stem.left(60);
}

}  // namespace

int pruneWorkFolder(const QString &folder, int keepDays, const QDateTime &now, qint64 maxLineLogBytes)
{
    // The names launch() and visitIni() give.
    static const QRegularExpression visitFile(QStringLiteral("^.+-\\d{8}-\\d{6}-\\d+\\.(ini|log|jsonl|err)$"));
    static const QRegularExpression lineLog(QStringLiteral("^(line|net)\\d+-(logon|main)\\.log$"));
    const QDateTime cutoff = now.addDays(-keepDays);
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : files) {
        if (visitFile.match(file.fileName()).hasMatch() && file.lastModified() < cutoff) removed += QFile::remove(file.filePath()) ? 1 : 0;
        else if (lineLog.match(file.fileName()).hasMatch() && file.size() > maxLineLogBytes) {
            QFile::remove(file.filePath() + QStringLiteral(".old"));
            QFile::rename(file.filePath(), file.filePath() + QStringLiteral(".old"));
        }
    }
    return removed;
}

VisitRunner::VisitRunner(FleetStore &store, core::TimerFactory &timers, RunnerOptions options, QObject *parent)
    : QObject(parent), m_store(store), m_timers(timers), m_clock(timers.clock()), m_options(std::move(options)), m_pump(timers.createTimer())
{
    const auto lineRoutes = m_options.networkJobs > 0 ? FleetStore::RouteFilter::NoNetwork : FleetStore::RouteFilter::Any;
    for (qsizetype i = 0; i < m_options.lines.size(); ++i) {
        auto slot = std::make_unique<Slot>();
        slot->line = m_options.lines[i];
        slot->logStem = QStringLiteral("line%1").arg(i + 1);
        slot->routes = lineRoutes;
        m_slots.push_back(std::move(slot));
    }
    // Network visits need no line of the runner's: each opens its own connection.
    for (int i = 0; i < m_options.networkJobs; ++i) {
        auto slot = std::make_unique<Slot>();
        slot->line = slot->logStem = QStringLiteral("net%1").arg(i + 1);
        slot->routes = FleetStore::RouteFilter::NetworkOnly;
        m_slots.push_back(std::move(slot));
    }
    if (!m_options.serialLine) m_options.serialLine = [] { return std::make_unique<comlink::QtSerialLine>(); };
    m_pump->setCallback([this] { pump(); });
}

VisitRunner::~VisitRunner()
{
    for (auto &slot : m_slots)
        if (slot->process) {
            slot->process->disconnect(this);
            slot->process->kill();
            slot->process->waitForFinished(3000);
        }
}

qint64 VisitRunner::now() const { return m_clock.now().toSecsSinceEpoch(); }

bool VisitRunner::start(const QString &listName, const QList<Installation> &installations, QString *error)
{
    for (const Installation &installation : installations)
        if (m_options.lines.isEmpty() && (m_options.networkJobs == 0 || routeKind(installation.route) != RouteKind::Network))
            return *error = installation.name + QStringLiteral(": no line to visit it on (--lines)"), false;
    if (!QDir().mkpath(m_options.workFolder)) return *error = m_options.workFolder + QStringLiteral(": cannot make the folder"), false;
    pruneWorkFolder(m_options.workFolder, m_options.keepDays, m_clock.now());
    for (const Installation &installation : installations) {
        const auto id = m_store.installationId(installation);
        if (!id) return *error = m_store.lastError(), false;
        if (routeKind(installation.route) == RouteKind::Device) m_devices << qMakePair(*id, installation.route);
    }
    const auto run = m_store.openRun(listName, installations, now());
    if (!run) return *error = m_store.lastError(), false;
    m_runId = *run;
    m_pump->start(250);
    pump();
    return true;
}

void VisitRunner::stop()
{
    if (++m_stops < 2) return;
    for (auto &slot : m_slots)
        if (slot->process) {
            slot->process->disconnect(this);
            slot->process->kill();
            slot->process->waitForFinished(3000);
            slot->process.reset();
            m_store.releaseTask(slot->task, m_options.runner);
        }
    pump();
}

QList<qint64> VisitRunner::busyInstallations() const
{
    // Visits that would share a device with one running here wait for it.
    QStringList devices;
    for (const auto &slot : m_slots)
        if (slot->busy()) devices << slot->device;
    QList<qint64> busy;
    for (const auto &[id, device] : m_devices)
        if (devices.contains(device)) busy << id;
    return busy;
}

void VisitRunner::renewLeases()
{
    // Halfway through the lease, so a slow database round still comes in time.
    for (auto &slot : m_slots) {
        if (!slot->process || now() < slot->renewLeaseAt) continue;
        slot->renewLeaseAt = now() + m_options.leaseSeconds / 2;
        if (!m_store.renewLease(slot->task, m_options.runner, now() + m_options.leaseSeconds))
            emit problem(QStringLiteral("%1: %2").arg(slot->task.installation.name,
                                                      m_store.lastError().isEmpty() ? QStringLiteral("lease taken over") : m_store.lastError()));
    }
}

void VisitRunner::pump()
{
    if (m_ended) return;
    renewLeases();
    int running = 0;
    for (auto &slot : m_slots) {
        if (slot->hangUp && slot->hungUp) slot->hangUp.reset();
        if (slot->process && slot->killAtMs == 0 && m_clock.elapsedMs() >= slot->stopAtMs) stopVisit(*slot);
        if (slot->process && slot->killAtMs > 0 && m_clock.elapsedMs() >= slot->killAtMs && slot->process->processId() > 0)
            ::kill(-pid_t(slot->process->processId()), SIGKILL);
        if (!slot->busy() && m_stops == 0) {
            if (auto task = m_store.claimTask(m_runId, m_options.runner, now(), m_options.leaseSeconds, busyInstallations(), slot->routes))
                launch(*slot, *task);
            else if (!m_store.lastError().isEmpty()) return end(2);
        }
        running += slot->busy() ? 1 : 0;
    }
    const RunCounts counts = m_store.runCounts(m_runId, now());
    const int meanSeconds = m_visitsTimed > 0 ? int(m_visitSeconds / m_visitsTimed) : -1;
    const int left = meanSeconds < 0 ? -1 : int((counts.waiting + counts.running) * meanSeconds / qsizetype(m_slots.size()));
    emit progressChanged(counts, left);
    if (running > 0) return;
    if (m_stops > 0) return end(counts.waiting + counts.running > 0 ? 3 : counts.failed > 0 ? 1 : 0);
    if (counts.waiting + counts.running == 0) {
        m_closedRun = m_store.closeRunIfDone(m_runId);
        end(counts.failed > 0 ? 1 : 0);
    }
}

QString VisitRunner::visitIni(const Slot &slot, const Installation &installation, const QString &stem) const
{
    core::IniFile ini(installation.ini);
    ini.writeString(QStringLiteral("comport"), QStringLiteral("device"),
                    routeKind(installation.route) == RouteKind::Modem ? slot.line : installation.route);
    ini.writeString(QStringLiteral("batch"), QStringLiteral("hours"), QStringLiteral("1"));
    // Each line keeps its own logs, so visits side by side do not share a file.
    const QDir work(m_options.workFolder);
    ini.writeString(QStringLiteral("logfiles"), QStringLiteral("logonfile"), work.filePath(slot.logStem + QStringLiteral("-logon.log")));
    ini.writeString(QStringLiteral("logfiles"), QStringLiteral("mainlogfile"), work.filePath(slot.logStem + QStringLiteral("-main.log")));
    const QString path = work.filePath(stem + QStringLiteral(".ini"));
    ini.save(path);
    return path;
}

void VisitRunner::launch(Slot &slot, const Task &task)
{
    const Installation &installation = task.installation;
    const QString stem = QStringLiteral("%1-%2-%3").arg(fileStem(installation.name)).arg(m_clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"))).arg(task.attempts);
    const QDir work(m_options.workFolder);
    slot.task = task;
    slot.logFile = work.filePath(stem + QStringLiteral(".log"));
    slot.summaryFile = work.filePath(stem + QStringLiteral(".jsonl"));
    QFile::remove(slot.summaryFile);
    const bool modem = routeKind(installation.route) == RouteKind::Modem;
    slot.device = modem ? slot.line : installation.route;
    QStringList arguments{QStringLiteral("/i=") + visitIni(slot, installation, stem), QStringLiteral("/batch"),
                          QStringLiteral("/f=") + slot.logFile, QStringLiteral("/j=") + slot.summaryFile,
                          QStringLiteral("/c=fleet")};
    if (modem) arguments << QStringLiteral("/t=") + installation.route;
    if (!installation.members.isEmpty()) arguments << QStringLiteral("/g=") + installation.members;

    slot.process = std::make_unique<QProcess>();
    QProcess &process = *slot.process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    // The visit's own messages (and Qt's) stay with its log, off the progress line.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(work.filePath(stem + QStringLiteral(".err")));
    // Its own process group: Ctrl+C at the terminal reaches the runner, which ends its visits in order.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(&process, &QProcess::finished, this, [this, &slot](int code, QProcess::ExitStatus status) {
        visitFinished(slot, status == QProcess::NormalExit ? code : -1);
    });
    connect(&process, &QProcess::errorOccurred, this, [this, &slot](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) visitFinished(slot, -1);
    });
    slot.startedMs = m_clock.elapsedMs();
    slot.stopAtMs = slot.startedMs + qint64(m_options.visitTimeoutSeconds) * 1000;
    slot.killAtMs = 0;
    slot.renewLeaseAt = now() + m_options.leaseSeconds / 2;
    process.start(m_options.program, arguments);
}

// SIGINT first, so the visit may still end its call and write what it read;
// pump() sends SIGKILL when it has not ended after the grace time.
void VisitRunner::stopVisit(Slot &slot)
{
    slot.killAtMs = m_clock.elapsedMs() + StopGraceSeconds * 1000;
    if (slot.process->processId() > 0) ::kill(-pid_t(slot.process->processId()), SIGINT);
}

void VisitRunner::visitFinished(Slot &slot, int exitStatus)
{
    if (!slot.process) return;
    slot.process.release()->deleteLater();
    const bool stopped = slot.killAtMs > 0;
    m_visitSeconds += (m_clock.elapsedMs() - slot.startedMs) / 1000;
    ++m_visitsTimed;

    QStringList errors;
    const QList<VisitOutcome> runs = parseSummaryLines(readSmallFile(slot.summaryFile), errors);
    const QString logText = QString::fromUtf8(readSmallFile(slot.logFile));
    VisitOutcome outcome;
    if (!runs.isEmpty()) {
        outcome = runs.first();
        if (!outcome.faultsFromSummary) outcome.faults = faultsInLog(logText, outcome.started);
    } else {
        // The visit ended without its summary (it could not start, or was stopped).
        outcome.started = m_clock.now();
        outcome.logFile = slot.logFile;
        outcome.result = QStringLiteral("abgebrochen");
    }
    // A stopped visit failed even when it still wrote its summary on the way out.
    outcome.exitStatus = stopped && exitStatus == 0 ? -1 : exitStatus;
    FailureKind kind = FailureKind::TimedOut;
    if (stopped) outcome.reason = QStringLiteral("stopped after %1 s without an end (--visit-timeout)").arg(m_options.visitTimeoutSeconds);
    else if (runs.isEmpty()) kind = FailureKind::Unreached, outcome.reason = QStringLiteral("ended without its summary (exit %1)").arg(exitStatus);
    else kind = failureKind(outcome, logText, &outcome.reason);

    const auto fresh = m_store.recordVisit(slot.task.installationId, m_runId, slot.line, outcome);
    if (!fresh) emit problem(slot.task.installation.name + QStringLiteral(": ") + m_store.lastError());
    m_store.finishTask(slot.task, m_options.runner, outcome.exitStatus == 0, now(),
                       retryDelay(kind, m_options.retrySeconds, slot.task.attempts), m_options.maxAttempts);
    emit visitEnded(slot.task.installation.name, slot.line, outcome.exitStatus, fresh.value_or(0));
    if (routeKind(slot.task.installation.route) == RouteKind::Modem && (stopped || runs.isEmpty())) hangUp(slot);
    pump();
}

// The visit may have left the modem off-hook; the line takes its next visit only after this.
void VisitRunner::hangUp(Slot &slot)
{
    slot.hungUp = false;
    slot.hangUp = std::make_unique<LineHangUp>(m_timers, m_options.serialLine());
    // Not destroyed from within its own call: pump() drops it.
    slot.hangUp->start(slot.line, [this, &slot](const QString &error) {
        if (!error.isEmpty()) emit problem(QStringLiteral("hang-up: ") + error);
        slot.hungUp = true;
    });
}

void VisitRunner::end(int status)
{
    if (m_ended) return;
    m_ended = true;
    m_pump->stop();
    if (status == 2) emit problem(m_store.lastError());
    emit finished(status);
}

}  // namespace fleet
