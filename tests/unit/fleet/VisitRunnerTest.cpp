#include "fleet/VisitRunner.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fleet;

namespace {

// A runner on one line whose visits are a script that takes a minute, on
// virtual time; the store is a SQLite file of the test's own.
struct Runner : ::testing::Test {
    void SetUp() override
    {
        QFile script(path("visit.sh"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        QFile ini(path("visit.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.close();
        ASSERT_TRUE(store.open(path("fleet.db")));
        options.lines = {QStringLiteral("/dev/null")};
        options.program = script.fileName();
        options.workFolder = path("work");
        options.runner = QStringLiteral("slow");
        options.leaseSeconds = 20;
        for (const char *name : {"Nord", "Ost"}) list << Installation{QString::fromLatin1(name), QStringLiteral("/dev/null"), ini.fileName(), QString()};
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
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
