#include "fleet/VisitRunner.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fleet;

// A visit that lasts longer than its lease stays with its runner: the lease is
// renewed while the visit runs, so no other runner takes the installation.
TEST(VisitRunnerLease, AVisitLongerThanItsLeaseIsNotTakenByAnotherRunner)
{
    QTemporaryDir dir;
    const QString visit = dir.filePath(QStringLiteral("visit.sh"));
    QFile script(visit);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 60\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    core::VirtualTime time;
    FleetStore store(QStringLiteral("runner"));
    ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("fleet.db"))));
    RunnerOptions options;
    options.lines = {QStringLiteral("/dev/null")};
    options.program = visit;
    options.workFolder = dir.filePath(QStringLiteral("work"));
    options.runner = QStringLiteral("slow");
    options.leaseSeconds = 20;
    QFile ini(dir.filePath(QStringLiteral("visit.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    const QList<Installation> list{{QStringLiteral("Nord"), QStringLiteral("/dev/null"), ini.fileName(), QString()}};
    QString error;
    {
        VisitRunner runner(store, time, options);
        ASSERT_TRUE(runner.start(QStringLiteral("night"), list, &error)) << error.toStdString();
        time.advance(60000);

        FleetStore other(QStringLiteral("other"));
        ASSERT_TRUE(other.open(dir.filePath(QStringLiteral("fleet.db"))));
        const qint64 now = time.now().toSecsSinceEpoch();
        const auto run = other.openRun(QStringLiteral("night"), list, now);
        ASSERT_TRUE(run);
        EXPECT_FALSE(other.claimTask(*run, QStringLiteral("other"), now, 20));
        EXPECT_EQ(other.runCounts(*run, now).running, 1);
    }
}
