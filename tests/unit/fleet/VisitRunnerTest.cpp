#include "fleet/LineHangUp.h"
#include "fleet/VisitRunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fleet;

namespace {

// A runner on one line whose visits are a script that takes a minute, on
// virtual time; the store is a SQLite file of the test's own.
struct Runner : ::testing::Test {
    void SetUp() override
    {
        // A real visit's end reaches the runner through the event loop, which must be there when it starts.
        static int argc = 1;
        static char name[] = "unit_fleet";
        static char *argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
        writeScript("exec sleep 60\n");
        QFile ini(path("visit.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.close();
        ASSERT_TRUE(store.open(path("fleet.db")));
        options.lines = {QStringLiteral("/dev/null")};
        options.program = path("visit.sh");
        options.workFolder = path("work");
        options.runner = QStringLiteral("slow");
        options.leaseSeconds = 20;
        for (const char *name : {"Nord", "Ost"}) list << Installation{QString::fromLatin1(name), QStringLiteral("/dev/null"), ini.fileName(), QString()};
    }
    void writeScript(const char *body)
    {
        QFile script(path("visit.sh"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\n") + body);
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Virtual time moves on in small steps while the event loop hears of real
    // processes; false after 20 s of real time.
    bool waitFor(const std::function<bool()> &done, int stepMs = 50)
    {
        const QDeadlineTimer deadline(20000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            time.advance(stepMs);
        }
        return true;
    }
    // The stored visits' reasons, oldest first ("-" for none).
    std::string reasons()
    {
        FleetStore other(QStringLiteral("reasons"));
        if (!other.open(path("fleet.db"))) return "not opened";
        QSqlQuery query(other.database());
        std::string out;
        query.exec(QStringLiteral("SELECT reason FROM visits ORDER BY id"));
        while (query.next()) out += (out.empty() ? "" : "; ") + (query.value(0).isNull() ? std::string("-") : query.value(0).toString().toStdString());
        return out;
    }
    qint64 now() const { return time.now().toSecsSinceEpoch(); }
    // The tasks' states and attempts as another runner reads them.
    std::string tasks()
    {
        FleetStore other(QStringLiteral("other"));
        if (!other.open(path("fleet.db"))) return "not opened";
        const RunCounts counts = other.runCounts(*other.openRun(QStringLiteral("night"), list, now()), now());
        return "waiting " + std::to_string(counts.waiting) + ", running " + std::to_string(counts.running);
    }

    QTemporaryDir dir;
    core::VirtualTime time;
    FleetStore store{QStringLiteral("runner")};
    RunnerOptions options;
    QList<Installation> list;
};

}  // namespace

// A visit that lasts longer than its lease stays with its runner: the lease is
// renewed while the visit runs, so no other runner takes the installation.
TEST_F(Runner, AVisitLongerThanItsLeaseIsNotTakenByAnotherRunner)
{
    VisitRunner runner(store, time, options);
    QString error;
    ASSERT_TRUE(runner.start(QStringLiteral("night"), list.mid(0, 1), &error)) << error.toStdString();
    time.advance(60000);

    FleetStore other(QStringLiteral("other"));
    ASSERT_TRUE(other.open(path("fleet.db")));
    const auto run = other.openRun(QStringLiteral("night"), list.mid(0, 1), now());
    ASSERT_TRUE(run);
    EXPECT_FALSE(other.claimTask(*run, QStringLiteral("other"), now(), 20));
    EXPECT_EQ(other.runCounts(*run, now()).running, 1);
}

// A first stop takes no new visit and lets the running one go on; a second
// ends it at once and gives it back, its attempt not counted.
TEST_F(Runner, ASecondStopEndsTheRunningVisitAndGivesItBack)
{
    VisitRunner runner(store, time, options);
    std::vector<int> finished;
    QObject::connect(&runner, &VisitRunner::finished, [&](int status) { finished.push_back(status); });
    QString error;
    ASSERT_TRUE(runner.start(QStringLiteral("night"), list, &error)) << error.toStdString();
    time.advance(1000);
    EXPECT_EQ(tasks(), "waiting 1, running 1");

    runner.stop();
    time.advance(5000);
    EXPECT_EQ(tasks(), "waiting 1, running 1");
    EXPECT_TRUE(finished.empty());

    runner.stop();
    EXPECT_EQ(tasks(), "waiting 2, running 0");
    EXPECT_EQ(finished, std::vector<int>{3});
    FleetStore other(QStringLiteral("again"));
    ASSERT_TRUE(other.open(path("fleet.db")));
    const auto task = other.claimTask(*other.openRun(QStringLiteral("night"), list, now()), QStringLiteral("again"), now(), 20);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->attempts, 1);
}

// A visit that does not end is stopped at its time-out; it counts as failed
// with that reason, and the line takes the next installation.
TEST_F(Runner, AVisitThatDoesNotEndIsStoppedAndTheNextOneTakesTheLine)
{
    options.visitTimeoutSeconds = 5;
    options.maxAttempts = 1;
    VisitRunner runner(store, time, options);
    QString error;
    ASSERT_TRUE(runner.start(QStringLiteral("night"), list, &error)) << error.toStdString();
    time.advance(4000);
    EXPECT_EQ(tasks(), "waiting 1, running 1");
    EXPECT_EQ(reasons(), "");
    ASSERT_TRUE(waitFor([&] { return !reasons().empty(); }));
    EXPECT_EQ(reasons(), "stopped after 5 s without an end (--visit-timeout)");
    EXPECT_EQ(tasks(), "waiting 0, running 1");
}

// A visit that ignores SIGINT is killed after the grace time.
TEST_F(Runner, AVisitThatIgnoresTheStopIsKilled)
{
    writeScript("trap '' INT\nsleep 60\n");
    options.visitTimeoutSeconds = 5;
    VisitRunner runner(store, time, options);
    QString error;
    ASSERT_TRUE(runner.start(QStringLiteral("night"), list.mid(0, 1), &error)) << error.toStdString();
    time.advance(5500);
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitFor([&] { return time.elapsedMs() > 5000 + (StopGraceSeconds - 1) * 1000; }));
    EXPECT_EQ(reasons(), "");
    ASSERT_TRUE(waitFor([&] { return !reasons().empty(); }));
    EXPECT_LE(time.elapsedMs(), 5000 + (StopGraceSeconds + 2) * 1000);
}

// After a stopped modem visit the line is hung up (here: a line without DTR,
// so by the escape and ATH) before it dials the next installation.
TEST_F(Runner, AModemLineIsHungUpBeforeItsNextVisit)
{
    auto [ours, modem] = comlink::MemorySerialLine::createPair(&time);
    ours->setDtrSupported(false);
    QByteArray heard;
    modem->open(QStringLiteral("modem"));
    options.serialLine = [&ours] { return std::move(ours); };
    options.visitTimeoutSeconds = 5;
    options.maxAttempts = 1;
    options.lines = {QStringLiteral("/dev/ttyS7")};
    for (Installation &installation : list) installation.route = installation.name == QLatin1String("Nord") ? QStringLiteral("0815") : QStringLiteral("0816");
    VisitRunner runner(store, time, options);
    QString error;
    ASSERT_TRUE(runner.start(QStringLiteral("night"), list, &error)) << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return !reasons().empty(); }, 10));
    EXPECT_EQ(tasks(), "waiting 1, running 0");
    time.advance(LineHangUp::GuardMs * 2 + LineHangUp::DtrDropMs + 300);
    heard = modem->read(100);
    EXPECT_EQ(heard, QByteArrayLiteral("+++ATH\r"));
    EXPECT_EQ(tasks(), "waiting 0, running 1");
}

// Network visits run side by side up to --network-jobs, without any line.
TEST_F(Runner, NetworkVisitsRunSideBySideWithoutLines)
{
    options.lines.clear();
    list << Installation{QStringLiteral("West"), QStringLiteral("tcp://127.0.0.1:9"), list[0].ini, QString()};
    for (Installation &installation : list) installation.route = QStringLiteral("tcp://127.0.0.1:9");
    for (const int jobs : {2, 3}) {
        options.networkJobs = jobs;
        VisitRunner runner(store, time, options);
        QString error;
        ASSERT_TRUE(runner.start(QStringLiteral("night"), list, &error)) << error.toStdString();
        time.advance(1000);
        EXPECT_EQ(tasks(), jobs == 2 ? "waiting 1, running 2" : "waiting 0, running 3");
        runner.stop();
        runner.stop();
    }
    // A cable route without lines has nothing to be visited on.
    list << Installation{QStringLiteral("Kabel"), QStringLiteral("/dev/null"), list[0].ini, QString()};
    VisitRunner runner(store, time, options);
    QString error;
    EXPECT_FALSE(runner.start(QStringLiteral("night"), list, &error));
    EXPECT_EQ(error, QStringLiteral("Kabel: no line to visit it on (--lines)"));
}
