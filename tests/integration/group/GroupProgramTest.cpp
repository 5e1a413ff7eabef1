// The whole program in-process (real time, offscreen windows) against
// haltron-sim: a controller that names itself a group member opens the group
// overview only when a second member answers too. A single controller set as
// member 0 keeps its own monitor at its rates; a group of four with two silent
// members gets the overview, whose answering lifts keep their state every 600 ms.

#include "InProcessProgram.h"
#include "RefreshGaps.h"

#include "group/GroupPoll.h"
#include "group/GroupSurvey.h"
#include "groupview/GroupWindow.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

struct GroupCase {
    const char *name;
    QStringList simOptions;
    std::vector<int> answering;  // members that answer; an overview opens for two or more
};

struct GroupProgram : ::testing::TestWithParam<GroupCase> {
    QTemporaryDir dir;
    core::QtTimerFactory timers;
    std::unique_ptr<runs::SimProcess> sim;
    std::unique_ptr<app::Haltron> haltron;

    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        testsupport::testApp<QApplication>();
        const QString link = dir.filePath(QStringLiteral("line"));
        sim = std::make_unique<runs::SimProcess>(link, QStringList{QStringLiteral("--trace")} + GetParam().simOptions);
        sim->traceFile = dir.filePath(QStringLiteral("trace.txt"));
        ASSERT_TRUE(sim->start());
        haltron = runs::startProgram(timers, dir, runs::writeMonitorIni(dir, link));
        ASSERT_TRUE(haltron);
    }
    void TearDown() override { runs::stopProgram(haltron); }

    // Requests the stand-in was asked so far that start with prefix ("[-] F1 60": the unrouted state).
    int asked(const QString &prefix) const
    {
        const QStringList rows = runs::readText(sim->traceFile).split(u'\n');
        return int(std::count_if(rows.begin(), rows.end(), [&](const QString &r) { return r.startsWith(prefix + QStringLiteral(" ->")); }));
    }
};

TEST_P(GroupProgram, TheOverviewOpensOnlyForTwoAnsweringMembersAndNoLiftLosesItsRate)
{
    const GroupCase &c = GetParam();
    const bool overview = c.answering.size() >= 2;
    group::GroupSurvey *survey = haltron->groupWindow()->findChild<group::GroupSurvey *>();
    ASSERT_TRUE(survey);
    bool surveyEnded = false;
    QObject::connect(survey, &group::GroupSurvey::groupFound, [&] { surveyEnded = true; });
    QObject::connect(survey, &group::GroupSurvey::noGroup, [&] { surveyEnded = true; });
    std::map<int, std::vector<qint64>> refreshed;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(haltron->groupPoll(), &group::GroupPoll::stateChanged, [&](int m) { refreshed[m].push_back(clock.elapsed()); });

    // Greeted, the shaft read and the group question answered; then the survey.
    ASSERT_TRUE(testsupport::waitFor([&] { return surveyEnded; }, 30000)) << runs::readText(sim->traceFile).toStdString();
    constexpr int RunMs = 5000;
    if (!overview) {
        // The monitor goes on asking the state about 3.3 times a second.
        const int before = asked(QStringLiteral("[-] F1 60"));
        testsupport::waitFor([] { return false; }, RunMs);
        EXPECT_GE(asked(QStringLiteral("[-] F1 60")) - before, RunMs / 1000 * 3 - 1);
        EXPECT_FALSE(haltron->groupWindow()->isVisible());
        EXPECT_FALSE(haltron->groupPoll()->isOpen());
        EXPECT_EQ(haltron->monitor()->cycle().holdCount(), 0);
        for (int m = 1; m < group::GroupPoll::MaxMembers; ++m)
            EXPECT_EQ(asked(QStringLiteral("[%1] F1 60").arg(m)), 1) << m;  // once, by the survey
        return;
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return haltron->groupPoll()->isOpen() && !haltron->groupPoll()->reading(); }, 10000));
    EXPECT_TRUE(haltron->groupWindow()->isVisible());
    ASSERT_EQ(haltron->groupPoll()->members().size(), c.answering.size());
    const qint64 start = clock.elapsed();
    testsupport::waitFor([] { return false; }, RunMs);
    for (int m : c.answering) {
        SCOPED_TRACE(m);
        const std::vector<qint64> gaps = sortedGaps(refreshed[m], start);
        ASSERT_GE(gaps.size(), size_t(RunMs / 600));
        // The whole program on a busy test machine stretches the line's exchanges: the plan's
        // rate shows in the median, and no silent member's wait in the longest gap.
        EXPECT_LE(gaps[gaps.size() / 2], group::GroupPoll::StateLimitMs) << ::testing::PrintToString(gaps);
        EXPECT_LT(gaps.back(), 2 * group::GroupPoll::StateLimitMs) << ::testing::PrintToString(gaps);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupProgram,
    ::testing::Values(GroupCase{"SingleControllerAnsweringOne", {"--lifts", "1", "--group-address", "1"}, {0}},
                      GroupCase{"FourWithTwoSilent", {"--lifts", "4", "--silent-lifts", "1,3"}, {0, 2}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
