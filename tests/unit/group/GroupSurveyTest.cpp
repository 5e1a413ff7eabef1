#include "TimedLine.h"
#include "group/GroupPoll.h"
#include "group/GroupSurvey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using core::bytes;

struct SurveyCase {
    const char *name;
    std::set<int> answering;  // members that answer; the others are silent
    bool group;
    int asked;  // members asked before the verdict
};

struct GroupSurveyTest : ::testing::TestWithParam<SurveyCase> {
    core::VirtualTime time;
    TimedLine line{time};
    group::GroupSurvey survey{line};
    std::vector<bool> verdicts;  // true: a group

    GroupSurveyTest()
    {
        line.controller = [](int, const QByteArray &) { return bytes({0xF6, 0x00, 0x01, 0xFF, 0x00, 0x00, 0x00}); };
        QObject::connect(&survey, &group::GroupSurvey::groupFound, [this] { verdicts.push_back(true); });
        QObject::connect(&survey, &group::GroupSurvey::noGroup, [this] { verdicts.push_back(false); });
    }
};

// Each member in turn until two answered or too few are left to make two; a
// silent member costs its short time-out and the late answer's wait, and a
// sender polling beside it, like the single monitor, waits little more than that.
TEST_P(GroupSurveyTest, OpensTheOverviewOnlyForTwoOrMoreAnsweringMembers)
{
    const SurveyCase &c = GetParam();
    for (int m = 0; m < group::GroupPoll::MaxMembers; ++m)
        if (!c.answering.count(m)) line.silent.insert(m);
    PollingSender monitor{line};
    monitor.ask();
    survey.start();
    survey.start();  // ignored while it runs
    time.advance(5000);
    EXPECT_EQ(verdicts, std::vector<bool>{c.group});
    EXPECT_FALSE(survey.running());
    int asked = 0;
    for (int m = 0; m < group::GroupPoll::MaxMembers; ++m) asked += line.asked[m];
    EXPECT_EQ(asked, c.asked);
    ASSERT_FALSE(monitor.waits.empty());
    // One silent member's wait and two exchanges of this line (64 ms each, with its settling).
    EXPECT_LE(monitor.longestWait(), group::GroupPoll::SilentCostMs + 2 * 64);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupSurveyTest,
                         ::testing::Values(SurveyCase{"SingleControllerAsMemberZero", {0}, false, 4},
                                           SurveyCase{"FullGroup", {0, 1, 2, 3}, true, 2},
                                           SurveyCase{"TwoOfFourSilent", {1, 3}, true, 4},
                                           SurveyCase{"NoneAnswers", {}, false, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GroupSurvey, ARefusedRequestEndsItWithoutAGroupAndItCanRunAgain)
{
    core::VirtualTime time;
    TimedLine line{time};
    line.controller = [](int, const QByteArray &) { return bytes({0xF6, 0x00, 0x01, 0xFF, 0x00, 0x00, 0x00}); };
    group::GroupSurvey survey{line};
    int found = 0, none = 0;
    QObject::connect(&survey, &group::GroupSurvey::groupFound, [&] { ++found; });
    QObject::connect(&survey, &group::GroupSurvey::noGroup, [&] { ++none; });
    line.refusing = true;
    survey.start();
    EXPECT_EQ(none, 1);
    EXPECT_FALSE(survey.running());
    line.refusing = false;
    survey.start();
    time.advance(1000);
    EXPECT_EQ(found, 1);
}

}  // namespace
