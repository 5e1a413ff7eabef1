#include "fleet/FleetStore.h"
#include "fleet/Report.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fleet;

namespace {

const QDateTime Night(QDate(2026, 12, 10), QTime(3, 0, 0));
constexpr qint64 T0 = 1'800'000'000;

VisitOutcome visit(const QDateTime &started, const QList<FaultSeen> &faults, int exitStatus = 0)
{
    VisitOutcome outcome;
    outcome.started = started;
    outcome.logFile = QStringLiteral("v.log");
    outcome.result = exitStatus == 0 ? QStringLiteral("ok") : QStringLiteral("fehler");
    outcome.exitStatus = exitStatus;
    outcome.members << MemberReading{0, "ANL 1/1", "V4", 1000, std::nullopt, int(faults.size()), true};
    outcome.faults = faults;
    return outcome;
}

FaultSeen fault(int number, int day, int member = 0)
{
    return FaultSeen{member, QStringLiteral("ED"), number, QStringLiteral("005"), QDateTime(QDate(2026, 12, day), QTime(9, 0, 0))};
}

int count(FleetStore &store, const QString &sql)
{
    QSqlQuery query(store.database());
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

struct Store : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("fleet.db")))) << store.lastError().toStdString(); }
    QTemporaryDir dir;
    FleetStore store;
    const QList<Installation> list{{"Nord", "/dev/ttyUSB0", "", ""}, {"Ost", "0815", "", ""}, {"Süd", "0816", "", ""}};
};

}  // namespace

TEST_F(Store, EachFaultRecordIsKeptOnceHoweverOftenItIsRead)
{
    const auto id = store.installationId(list[0]);
    ASSERT_TRUE(id);
    EXPECT_EQ(store.recordVisit(*id, std::nullopt, "A", visit(Night, {fault(1, 1), fault(2, 2)})), 2) << store.lastError().toStdString();
    // The next night: both again (the log still holds them) and one new; the same
    // record on another member is another record.
    EXPECT_EQ(store.recordVisit(*id, std::nullopt, "A", visit(Night.addDays(1), {fault(1, 1), fault(2, 2), fault(3, 9), fault(1, 1, 1)})), 2);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM faults"), 4);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM faults WHERE last_visit_id = 2"), 4);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM faults WHERE first_visit_id = 1"), 2);
    // The same visit imported twice is stored once.
    EXPECT_EQ(store.recordVisit(*id, std::nullopt, "A", visit(Night, {fault(1, 1), fault(2, 2)})), 0);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM visits"), 2);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM readings"), 2);
    // Another installation's identical record is its own.
    const auto other = store.installationId(list[1]);
    EXPECT_EQ(store.recordVisit(*other, std::nullopt, "A", visit(Night, {fault(1, 1)})), 1);
}

TEST_F(Store, ReadingsKeepWhatWasNotReadAsNull)
{
    const auto id = store.installationId(list[0]);
    VisitOutcome outcome = visit(Night, {}, 1);
    outcome.members = {MemberReading{-1, "", "", std::nullopt, std::nullopt, std::nullopt, false}};
    ASSERT_EQ(store.recordVisit(*id, std::nullopt, "A", outcome), 0);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM readings WHERE trips IS NULL AND fault_count IS NULL AND operating_hours IS NULL AND ok = 0 AND member = -1"), 1);
    EXPECT_EQ(count(store, "SELECT exit_status FROM visits"), 1);
}

TEST_F(Store, EveryVisitIsTakenOnceAndRetriedUntilItsAttemptsAreSpent)
{
    const auto run = store.openRun("night", list, T0);
    ASSERT_TRUE(run);
    QList<Task> taken;
    while (auto task = store.claimTask(*run, "r1", T0, 600)) taken << *task;
    EXPECT_TRUE(store.lastError().isEmpty()) << store.lastError().toStdString();
    ASSERT_EQ(taken.size(), 3);
    EXPECT_EQ(taken[1].installation, list[1]);
    EXPECT_EQ(store.runCounts(*run, T0).running, 3);

    EXPECT_TRUE(store.finishTask(taken[0], "r1", true, T0 + 10, 60, 2));
    EXPECT_TRUE(store.finishTask(taken[1], "r1", false, T0 + 10, 60, 2));
    EXPECT_TRUE(store.releaseTask(taken[2], "r1"));
    // The failed one waits its retry delay; the released one is due at once, its attempt not counted.
    auto next = store.claimTask(*run, "r1", T0 + 20, 600);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, taken[2].id);
    EXPECT_EQ(next->attempts, 1);
    EXPECT_FALSE(store.claimTask(*run, "r1", T0 + 69, 600));
    auto retry = store.claimTask(*run, "r1", T0 + 70, 600);
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->id, taken[1].id);
    EXPECT_EQ(retry->attempts, 2);
    EXPECT_TRUE(store.finishTask(*retry, "r1", false, T0 + 80, 60, 2));
    EXPECT_TRUE(store.finishTask(*next, "r1", true, T0 + 80, 60, 2));
    const RunCounts counts = store.runCounts(*run, T0 + 500);
    EXPECT_EQ(counts.done, 2);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(counts.waiting + counts.running, 0);
    EXPECT_FALSE(store.claimTask(*run, "r1", T0 + 500, 600));
    EXPECT_TRUE(store.closeRunIfDone(*run));
    // The list's next run is a new one.
    const auto again = store.openRun("night", list, T0 + 600);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *run);
}

TEST_F(Store, AVisitOfADeadRunnerIsTakenOverWhenItsLeaseRunsOut)
{
    FleetStore other;
    ASSERT_TRUE(other.open(dir.filePath(QStringLiteral("fleet.db"))));
    const auto run = store.openRun("night", list.mid(0, 1), T0);
    // A second runner joining the list gets the same run.
    EXPECT_EQ(other.openRun("night", list.mid(0, 1), T0 + 1), run);
    const auto dying = store.claimTask(*run, "dies", T0, 300);
    ASSERT_TRUE(dying);
    EXPECT_FALSE(other.claimTask(*run, "lives", T0 + 299, 300));
    EXPECT_EQ(other.runCounts(*run, T0 + 299).running, 1);
    EXPECT_EQ(other.runCounts(*run, T0 + 301).waiting, 1);
    const auto taken = other.claimTask(*run, "lives", T0 + 301, 300);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, dying->id);
    EXPECT_EQ(taken->attempts, 2);
    // The dead runner's late word changes nothing; the new holder's counts.
    EXPECT_TRUE(store.finishTask(*dying, "dies", false, T0 + 302, 60, 3));
    EXPECT_EQ(other.runCounts(*run, T0 + 302).running, 1);
    EXPECT_TRUE(other.finishTask(*taken, "lives", true, T0 + 303, 60, 3));
    EXPECT_EQ(other.runCounts(*run, T0 + 303).done, 1);
}

TEST_F(Store, ARenewedLeaseKeepsTheVisitWithItsRunner)
{
    FleetStore other;
    ASSERT_TRUE(other.open(dir.filePath(QStringLiteral("fleet.db"))));
    const auto run = store.openRun("night", list.mid(0, 1), T0);
    const auto slow = store.claimTask(*run, "slow", T0, 300);
    ASSERT_TRUE(slow);
    EXPECT_TRUE(store.renewLease(*slow, "slow", T0 + 250 + 300));
    EXPECT_FALSE(other.claimTask(*run, "other", T0 + 400, 300));
    EXPECT_EQ(other.runCounts(*run, T0 + 400).running, 1);
    // Renewed no more, it runs out like any lease; then it is no longer the first runner's to renew.
    const auto taken = other.claimTask(*run, "other", T0 + 551, 300);
    ASSERT_TRUE(taken);
    EXPECT_FALSE(store.renewLease(*slow, "slow", T0 + 900));
    EXPECT_TRUE(store.lastError().isEmpty());
    EXPECT_TRUE(other.renewLease(*taken, "other", T0 + 900));
}

TEST_F(Store, BusyInstallationsArePassedOver)
{
    const auto run = store.openRun("night", list, T0);
    const auto ids = QList<qint64>{*store.installationId(list[0]), *store.installationId(list[1])};
    const auto task = store.claimTask(*run, "r1", T0, 600, ids);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->installation.name, QString::fromUtf8("Süd"));
    EXPECT_FALSE(store.claimTask(*run, "r1", T0, 600, ids));
}

// Network visits go to the runner's network connections, the others to its lines.
TEST_F(Store, RouteFiltersSplitNetworkVisitsFromTheLines)
{
    const QList<Installation> mixed{{"Kabel", "/dev/ttyUSB0", "", ""}, {"Netz", "tcp://10.0.0.7:4001", "", ""},
                                    {"Modem", "0815", "", ""}, {"Telnet", "rfc2217://gw:2217", "", ""}};
    const auto run = store.openRun("mixed", mixed, T0);
    ASSERT_TRUE(run);
    QStringList network, lines;
    while (auto task = store.claimTask(*run, "r", T0, 600, {}, FleetStore::RouteFilter::NetworkOnly)) network << task->installation.name;
    while (auto task = store.claimTask(*run, "r", T0, 600, {}, FleetStore::RouteFilter::NoNetwork)) lines << task->installation.name;
    EXPECT_EQ(network, (QStringList{"Netz", "Telnet"}));
    EXPECT_EQ(lines, (QStringList{"Kabel", "Modem"}));
}

// Why a visit failed is kept with it.
TEST_F(Store, AFailedVisitKeepsItsReason)
{
    const auto id = store.installationId(list[1]);
    ASSERT_TRUE(id);
    VisitOutcome failed = visit(Night, {}, 1);
    failed.reason = QStringLiteral("BUSY");
    ASSERT_TRUE(store.recordVisit(*id, std::nullopt, "A", failed));
    ASSERT_TRUE(store.recordVisit(*id, std::nullopt, "A", visit(Night.addDays(1), {})));
    QSqlQuery query(store.database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT reason FROM visits ORDER BY started")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("BUSY"));
    ASSERT_TRUE(query.next());
    EXPECT_TRUE(query.value(0).isNull());
}

TEST_F(Store, ImportedVisitsJoinTheListsInstallationByNumberAndChangeNothing)
{
    const auto ost = store.installationId(list[1]);
    EXPECT_EQ(store.importedInstallation("0815", "ANL 1001/1"), ost);
    const auto cable = store.importedInstallation("", "ANL 1001/1");
    ASSERT_TRUE(cable);
    EXPECT_NE(cable, ost);
    EXPECT_EQ(store.importedInstallation("", "ANL 1001/1"), cable);
    // A summary's null number, as a cable visit writes it.
    EXPECT_TRUE(store.importedInstallation(QString(), "ANL 1002/1")) << store.lastError().toStdString();
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM installations WHERE name = 'Ost' AND route = '0815'"), 1);
}

// An installation an import named by its code, dialled at the number a list
// line names, takes the list's name and keeps its history; two list lines
// whose controllers give the same code, visited in the same second, stay two.
TEST_F(Store, ListNamesTakeOverImportedInstallationsAndCodesNameNothing)
{
    const auto imported = store.importedInstallation("0816", "ANL 7/1");
    ASSERT_TRUE(imported);
    ASSERT_TRUE(store.recordVisit(*imported, std::nullopt, "", visit(Night, {fault(1, 1)})));
    EXPECT_EQ(store.installationId(list[2]), imported);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM installations WHERE name = 'ANL 7/1'"), 0);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM visits v JOIN installations i ON i.id = v.installation_id WHERE i.route = '0816'"), 1);
    // Again (the next night): the same one, nothing renamed twice.
    EXPECT_EQ(store.installationId(list[2]), imported);

    const Installation first{"Halle A", "/dev/ttyUSB1", "a.ini", ""}, second{"Halle B", "/dev/ttyUSB2", "b.ini", ""};
    const auto a = store.installationId(first), b = store.installationId(second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // Both controllers call themselves "ANL 1/1" (the visit() helper's code).
    EXPECT_EQ(store.recordVisit(*a, std::nullopt, "A", visit(Night, {fault(2, 2)})), 1);
    EXPECT_EQ(store.recordVisit(*b, std::nullopt, "B", visit(Night, {fault(2, 2)})), 1);
    EXPECT_EQ(count(store, "SELECT COUNT(DISTINCT installation_id) FROM visits WHERE line IN ('A', 'B')"), 2);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM faults"), 3);
}

// A report since a day shows only what visits on or after it brought: trip
// rates between those visits and the faults they saw first.
TEST_F(Store, AReportSinceADayLeavesOutEarlierVisits)
{
    const auto id = store.installationId(list[0]);
    ASSERT_TRUE(id);
    const QList<std::pair<int, QList<FaultSeen>>> visits{{1, {fault(5, 1)}}, {6, {fault(5, 1), fault(7, 6)}}, {11, {fault(9, 10)}}};
    const QList<qint64> trips{1000, 1500, 2500};
    for (int i = 0; i < visits.size(); ++i) {
        VisitOutcome outcome = visit(QDateTime(QDate(2026, 12, visits[i].first), QTime(3, 0)), visits[i].second);
        outcome.members[0].trips = trips[i];
        ASSERT_TRUE(store.recordVisit(*id, std::nullopt, "line1", outcome)) << store.lastError().toStdString();
    }
    monitor::FaultTextFile texts;
    QString error;
    const auto codes = [](const QList<CodeCount> &counts) {
        QStringList out;
        for (const CodeCount &c : counts) out << QStringLiteral("%1x%2").arg(c.code).arg(c.count);
        return out.join(QLatin1Char(' ')).toStdString();
    };

    const auto all = collectReport(store, QDate(), texts, &error);
    ASSERT_TRUE(all) << error.toStdString();
    ASSERT_EQ(all->installations.size(), 1);
    EXPECT_EQ(all->installations[0].tripRates[0].size(), 2);
    EXPECT_EQ(codes(all->topCodes), "ED-.005x1 ED-.007x1 ED-.009x1");

    const auto since = collectReport(store, QDate(2026, 12, 5), texts, &error);
    ASSERT_TRUE(since) << error.toStdString();
    const InstallationSection &nord = since->installations[0];
    ASSERT_EQ(nord.tripRates[0].size(), 1);
    EXPECT_DOUBLE_EQ(nord.tripRates[0][0].perDay, 200.0);
    EXPECT_EQ(nord.faultsByCode.keys(), QStringList({"ED-.007", "ED-.009"}));
    EXPECT_EQ(codes(since->topCodes), "ED-.007x1 ED-.009x1");
    EXPECT_EQ(since->since, QDate(2026, 12, 5));
}

// The report names every lift of a group with its latest readings and the
// change since the visit before, where both visits read the value.
TEST_F(Store, TheReportHasEachLiftsLatestReadingsAndTheirChange)
{
    const auto id = store.installationId(list[0]);
    ASSERT_TRUE(id);
    VisitOutcome first = visit(Night, {});
    first.members << MemberReading{1, "ANL 1/2", "V5", 500, 40, 2, true};
    VisitOutcome second = visit(Night.addDays(1), {});
    second.members[0].trips = 1100;
    second.members << MemberReading{1, "ANL 1/2", "V5", std::nullopt, 41, 3, false};
    ASSERT_TRUE(store.recordVisit(*id, std::nullopt, "A", first));
    ASSERT_TRUE(store.recordVisit(*id, std::nullopt, "A", second));
    // A visit that read nothing does not hide the one before.
    VisitOutcome failed = visit(Night.addDays(2), {}, 1);
    failed.members.clear();
    ASSERT_TRUE(store.recordVisit(*id, std::nullopt, "A", failed));
    monitor::FaultTextFile texts;
    QString error;
    const auto data = collectReport(store, QDate(), texts, &error);
    ASSERT_TRUE(data) << error.toStdString();
    ASSERT_EQ(data->installations.size(), 1);
    const QList<LatestReading> &latest = data->installations[0].latest;
    ASSERT_EQ(latest.size(), 2);
    EXPECT_EQ(latest[0].member, 0);
    EXPECT_EQ(latest[0].trips, 1100);
    EXPECT_EQ(latest[0].tripsChange, 100);
    EXPECT_EQ(latest[1].installationCode, QStringLiteral("ANL 1/2"));
    EXPECT_FALSE(latest[1].trips.has_value());
    EXPECT_FALSE(latest[1].tripsChange.has_value());
    EXPECT_EQ(latest[1].hoursChange, 1);
    EXPECT_EQ(latest[1].faultCountChange, 1);
    EXPECT_EQ(latest[1].visited, Night.addDays(1).toString(Qt::ISODate));
}
