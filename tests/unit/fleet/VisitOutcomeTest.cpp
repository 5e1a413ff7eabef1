#include "fleet/VisitOutcome.h"

#include <gtest/gtest.h>

namespace {

const QDateTime First(QDate(2026, 12, 10), QTime(3, 58, 19));
const QDateTime Second(QDate(2026, 12, 11), QTime(3, 58, 40));

// Two runs appended to one log: a single controller, then a group of two.
const char Log[] =
    " \n"
    " ---------------BatchProcess---------------\n"
    " 10.12.2026 03:58:19\n"
    " HALLO <LOKALE STEUERUNG>\n"
    "   : 2 Fehler gespeichert\n"
    "   : 001 : ED-.012 (005)  09:08:24  14.11.26\n"
    "   : 002 : MN-.004 (007)  18:28:44  07.12.26   Sicherheitskreis unterbrochen\n"
    "   : OK\n"
    " -------------Ende BatchProcess------------\n"
    " \n"
    " ---------------BatchProcess---------------\n"
    " 11.12.2026 03:58:40\n"
    "   : batch_gruppe 0\n"
    "   : 001 : ED-.012 (005)  09:08:24  14.11.26\n"
    "   : batch_gruppe 2\n"
    "   : 001 : GST-.040 (003)  01:02:03  31.12.99\n"
    "   : 002 : error\n"
    "   : 003 : XX-.1\n"
    " -------------Ende BatchProcess------------\n";

}  // namespace

TEST(BatchLogFaults, OnlyTheRunThatStartedThenWithItsMembers)
{
    using fleet::FaultSeen;
    const QDateTime nov14(QDate(2026, 11, 14), QTime(9, 8, 24));
    EXPECT_EQ(fleet::faultsInLog(QString::fromUtf8(Log), First),
              (QList<FaultSeen>{{-1, "ED", 12, "005", nov14}, {-1, "MN", 4, "007", QDateTime(QDate(2026, 12, 7), QTime(18, 28, 44))}}));
    const auto group = fleet::faultsInLog(QString::fromUtf8(Log), Second);
    EXPECT_EQ(group, (QList<FaultSeen>{{0, "ED", 12, "005", nov14}, {2, "GST", 40, "003", QDateTime(QDate(1999, 12, 31), QTime(1, 2, 3))}}));
    EXPECT_EQ(group[1].code(), QStringLiteral("GST-.040"));
    EXPECT_TRUE(fleet::faultsInLog(QString::fromUtf8(Log), First.addSecs(1)).isEmpty());
    EXPECT_TRUE(fleet::faultsInLog(QStringLiteral("garbage\n\n:::\n"), First).isEmpty());
}

TEST(SummaryLines, MembersGroupedIntoRunsAndBadLinesNamed)
{
    const QByteArray text =
        R"({"time":"10.12.2026 03:58:19","number":null,"log":"a.log","member":0,"installation":"ANL 1/1","version":"V4","trips":150294,"hours":2000,"faults":8,"member_ok":true,"result":"ok","exit":0})" "\n"
        R"({"time":"10.12.2026 03:58:19","number":null,"log":"a.log","member":2,"installation":"ANL 1/3","version":null,"trips":null,"faults":null,"member_ok":false,"result":"fehler","exit":1})" "\n"
        "not json\n"
        R"({"time":"11.12.2026 03:58:40","number":"0815","log":"a.log","member":null,"installation":null,"version":null,"trips":null,"faults":null,"member_ok":false,"result":"abgebrochen","exit":1})" "\n"
        R"({"time":"yesterday","exit":0})" "\n";
    QStringList errors;
    const auto runs = fleet::parseSummaryLines(text, errors);
    EXPECT_EQ(errors, (QStringList{"line 3: not a visit summary", "line 5: not a visit summary"}));
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].started, First);
    ASSERT_EQ(runs[0].members.size(), 2);
    EXPECT_EQ(runs[0].members[0].trips, 150294);
    EXPECT_EQ(runs[0].members[0].operatingHours, 2000);
    EXPECT_EQ(runs[0].members[0].faultCount, 8);
    EXPECT_TRUE(runs[0].members[0].ok);
    EXPECT_EQ(runs[0].members[1].member, 2);
    EXPECT_FALSE(runs[0].members[1].trips.has_value());
    EXPECT_FALSE(runs[0].members[1].operatingHours.has_value());
    EXPECT_FALSE(runs[0].members[1].faultCount.has_value());
    // A run that reached nobody: no readings, its result kept.
    EXPECT_EQ(runs[1].number, QStringLiteral("0815"));
    EXPECT_EQ(runs[1].result, QStringLiteral("abgebrochen"));
    EXPECT_TRUE(runs[1].members.isEmpty());
}

TEST(SummaryLines, CountersThatNoControllerGivesAreNotRead)
{
    for (const char *trips : {"1e30", "-5", "1.5", "\"12\"", "true"}) {
        const QByteArray line = QByteArray(R"({"time":"10.12.2026 03:58:19","log":"a.log","member":7,"installation":"A","trips":)") + trips
                                + R"(,"faults":1e300,"member_ok":true,"result":"ok","exit":0})";
        QStringList errors;
        const auto runs = fleet::parseSummaryLines(line, errors);
        ASSERT_EQ(runs.size(), 1) << trips;
        ASSERT_EQ(runs[0].members.size(), 1) << trips;
        EXPECT_FALSE(runs[0].members[0].trips.has_value()) << trips;
        EXPECT_FALSE(runs[0].members[0].faultCount.has_value()) << trips;
        EXPECT_EQ(runs[0].members[0].member, -1) << trips;
    }
}

// The kind of failure decides how soon the installation is tried again.
TEST(VisitFailures, TheKindComesFromTheModemsWordsAndWhatWasRead)
{
    using fleet::FailureKind;
    fleet::VisitOutcome reached;
    reached.exitStatus = 1;
    reached.members << fleet::MemberReading{0, "ANL 1/1", "V4", 1000, std::nullopt, 0, false};
    fleet::VisitOutcome nobody;
    nobody.exitStatus = 1;
    fleet::VisitOutcome fine = reached;
    fine.exitStatus = 0;
    const struct {
        const fleet::VisitOutcome &visit;
        const char *log;
        FailureKind kind;
        const char *reason;
    } cases[] = {
        {fine, "", FailureKind::None, ""},
        {nobody, "   : Batch Fehler: BUSY\n", FailureKind::Busy, "BUSY"},
        {nobody, "   : Batch Fehler: NO ANSWER\n", FailureKind::Busy, "NO ANSWER"},
        {nobody, "   : Batch Fehler: NO DIALTONE\n", FailureKind::Unreached, "NO DIALTONE"},
        {nobody, "   : Schnittstelle: Verbindung abgelehnt\n", FailureKind::Unreached, "no controller answered"},
        {reached, "   : Zeitueberschreitung\n", FailureKind::Answered, "the controller answered, the visit failed (exit 1)"},
        // A fault text that happens to hold BUSYNESS is no modem word.
        {reached, "   : 001 : ED-.012 (005) BUSYNESS\n", FailureKind::Answered, "the controller answered, the visit failed (exit 1)"},
    };
    for (const auto &c : cases) {
        QString reason;
        EXPECT_EQ(fleet::failureKind(c.visit, QString::fromUtf8(c.log), &reason), c.kind) << c.log;
        EXPECT_EQ(reason.toStdString(), c.reason) << c.log;
    }
}

TEST(VisitFailures, BusyLinesAreTriedSoonerAndEachAttemptWaitsLonger)
{
    using fleet::FailureKind;
    EXPECT_EQ(fleet::retryDelay(FailureKind::Busy, 60, 1), 60);
    EXPECT_EQ(fleet::retryDelay(FailureKind::Busy, 60, 2), 120);
    EXPECT_EQ(fleet::retryDelay(FailureKind::TimedOut, 60, 1), 180);
    EXPECT_EQ(fleet::retryDelay(FailureKind::Unreached, 60, 1), 300);
    EXPECT_EQ(fleet::retryDelay(FailureKind::Answered, 60, 2), 600);
    // Never longer than a day, whatever the base and attempts; never negative.
    EXPECT_EQ(fleet::retryDelay(FailureKind::Answered, 2'000'000'000, 1000), 86400);
    EXPECT_EQ(fleet::retryDelay(FailureKind::Busy, -5, 1), 0);
}

// The summary's own fault records are taken as they are; a summary from
// before them leaves the faults to the log.
TEST(SummaryLines, FaultRecordsComeFromTheSummaryWhereItHasThem)
{
    const QByteArray text =
        R"({"time":"10.12.2026 03:58:19","log":"a.log","member":0,"installation":"A","member_ok":true,"result":"ok","exit":0,)"
        R"("records":[{"category":"ED","number":12,"value":"005","time":"2026-11-14T09:08:24"},{"category":"GST","number":40,"value":"003","time":null},)"
        R"({"category":"","number":1},{"category":"ED","number":1000}]})" "\n"
        R"({"time":"10.12.2026 03:58:19","log":"a.log","member":2,"installation":"B","member_ok":true,"result":"ok","exit":0,"records":[]})" "\n"
        R"({"time":"11.12.2026 03:58:40","log":"a.log","member":null,"installation":"A","member_ok":true,"result":"ok","exit":0})" "\n";
    QStringList errors;
    const auto runs = fleet::parseSummaryLines(text, errors);
    EXPECT_EQ(errors, (QStringList{"line 1: a fault record without category or number", "line 1: a fault record without category or number"}));
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[0].faultsFromSummary);
    EXPECT_EQ(runs[0].faults, (QList<fleet::FaultSeen>{{0, "ED", 12, "005", QDateTime(QDate(2026, 11, 14), QTime(9, 8, 24))},
                                                       {0, "GST", 40, "003", QDateTime()}}));
    EXPECT_FALSE(runs[1].faultsFromSummary);
    EXPECT_TRUE(runs[1].faults.isEmpty());
}
