#include "TimedLine.h"
#include "group/GroupPoll.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

using core::bytes;

// Each member k stands at floor k + 1 of a shaft with top floor 5; the group
// controller accepts every call.
QByteArray groupOfLifts(int member, const QByteArray &t)
{
    if (t == bytes({0xF1, 0x60})) return bytes({0xF6, 0x00, quint8(member + 1), 0xFF, 0x00, 0x00, 0x00});
    if (t == bytes({0xF3, 0x55, 0x1C, 0x00})) return bytes({0xF9, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0});
    if (t == bytes({0xF3, 0x55, 0x1A, 0x00})) return bytes({0xFF, 0x05, 0x05, 0x07, 0x07, 0x07, 0x07, 0x06, 0, 0, 0, 0, 0, 0, 0, 0});
    if (t.startsWith(bytes({0xF3, 0x55, 0x1A}))) return bytes({0xFF}) + QByteArray(15, '\0');
    if (t.startsWith(bytes({0xF5, 0x55, 0x1E}))) return bytes({0xF1, 0x01});
    return bytes({0xF8, 0, 0, 0, 1, 0, 0, 0, 2});
}

struct GroupPollTest : ::testing::Test {
    core::VirtualTime time;
    TimedLine line{time};
    group::GroupPoll poll{time, line, monitor::MonitorTextLists{}};
    int lifts = 4;
    // Virtual times of the state answers each member's column received.
    std::map<int, std::vector<qint64>> stateTimes;
    std::map<int, std::vector<qint64>> lampTimes;

    GroupPollTest()
    {
        line.controller = [this](int member, const QByteArray &t) {
            return member < lifts ? groupOfLifts(member, t) : QByteArray(int(t.size()), '\0');
        };
        QObject::connect(&poll, &group::GroupPoll::stateChanged, [this](int m) { stateTimes[m].push_back(time.elapsedMs()); });
        QObject::connect(&poll, &group::GroupPoll::callsChanged, [this](int m) { lampTimes[m].push_back(time.elapsedMs()); });
    }

    // Opens the overview and runs until the configurations are read.
    void openAndRead()
    {
        poll.open();
        const qint64 limit = time.elapsedMs() + 60000;
        while (poll.reading() && time.elapsedMs() < limit) time.advance(10);
        ASSERT_FALSE(poll.reading());
    }

    // The longest time between two refreshes of a member, from `from` on.
    static qint64 longestGap(const std::vector<qint64> &times, qint64 from)
    {
        qint64 last = from, gap = 0;
        for (qint64 t : times) {
            if (t < from) continue;
            gap = std::max(gap, t - last);
            last = t;
        }
        return gap;
    }
};

// Absent members (beyond `lifts`) answer zeros and get no column; each column
// then refreshes its state every 600 ms at most and its lamps every 1.2 s.
TEST_F(GroupPollTest, EveryMemberRefreshesWithinItsIntervalForOneToFourLifts)
{
    for (int count = 1; count <= 4; ++count) {
        SCOPED_TRACE(count);
        lifts = count;
        stateTimes.clear();
        lampTimes.clear();
        openAndRead();
        ASSERT_EQ(int(poll.members().size()), count);
        const qint64 start = time.elapsedMs();
        time.advance(30000);
        for (int m = 0; m < count; ++m) {
            SCOPED_TRACE(m);
            EXPECT_GE(stateTimes[m].size(), size_t(30000 / 600));
            EXPECT_LE(longestGap(stateTimes[m], start), 600);
            EXPECT_LE(longestGap(lampTimes[m], start), 1200);
            EXPECT_EQ(poll.member(m)->state->floor, m + 1);
            EXPECT_EQ(poll.member(m)->shaft.topFloor, 5);
        }
        poll.close();
        time.advance(3000);
    }
}

// On a line near its limit (four lifts take nine tenths of it), the states
// keep their rate: a state waits behind one lamp request at most, and the
// lamps take the rest of the line.
TEST_F(GroupPollTest, StatesKeepTheirRateOnALineNearItsLimit)
{
    line.settleMs = 60;
    openAndRead();
    const qint64 start = time.elapsedMs();
    time.advance(30000);
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        EXPECT_LE(longestGap(stateTimes[m], start), 600);
        EXPECT_LE(longestGap(lampTimes[m], start), 1500);
        EXPECT_GE(lampTimes[m].size(), size_t(30000 / 1500));
    }
}

// The plan never queues more than one request of its own: another sender
// polling like the monitor's cycle waits at most one of its exchanges, and the
// members keep their rate beside it.
TEST_F(GroupPollTest, SharesTheLineWithAnotherSender)
{
    lifts = 2;
    openAndRead();
    PollingSender other{line};
    other.ask();
    line.maxQueued = 0;
    const qint64 start = time.elapsedMs();
    time.advance(30000);
    EXPECT_LE(line.maxQueued, 2);  // one of the plan's, one of the other sender's
    ASSERT_GE(other.waits.size(), size_t(30000 / 450));
    // Its own exchange of 60 ms after at most one of the plan's (the lamps': 69 ms).
    EXPECT_LE(other.longestWait(), 60 + 69);
    for (int m = 0; m < 2; ++m) EXPECT_LE(longestGap(stateTimes[m], start), 600) << m;
}

// Members that do not answer, absent from the opening, falling silent or
// answering only after the time-out, are asked again after growing pauses and
// only when every answering lift's state can wait for the whole time-out: the
// answering lifts keep their state every 600 ms, but for the one miss of a
// member that falls silent.
struct SilenceCase {
    const char *name;
    std::set<int> absent;  // silent from the opening
    int fails = -1;        // falls silent after the opening
    int lateMs = 0;        // with fails: answers that late from then on, 0: never
};

class SilentMembers : public GroupPollTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(SilentMembers, LeaveTheAnsweringLiftsAtTheirRates)
{
    const SilenceCase &c = GetParam();
    line.settleMs = 10;  // the cable: no settling delay in the local mode, only the controller's turn
    line.silent = c.absent;
    openAndRead();
    ASSERT_EQ(poll.members().size(), size_t(4) - c.absent.size());
    time.advance(2000);
    std::vector<std::pair<int, bool>> answering;
    QObject::connect(&poll, &group::GroupPoll::answeringChanged, [&](int m, bool on) { answering.push_back({m, on}); });
    if (c.fails >= 0) {
        if (c.lateMs > 0) line.lateMs[c.fails] = c.lateMs;
        else line.silent.insert(c.fails);
    }
    const std::map<int, int> askedBefore = line.asked;
    const qint64 start = time.elapsedMs();
    const size_t statesBefore = c.fails >= 0 ? stateTimes[c.fails].size() : 0;
    time.advance(120000);

    std::set<int> quiet = c.absent;
    if (c.fails >= 0) quiet.insert(c.fails);
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        const int asks = line.asked[m] - (askedBefore.count(m) ? askedBefore.at(m) : 0);
        if (quiet.count(m)) {
            // Asked again at once after the first miss, then 5, 15, 35, 75 and
            // 115 s after the second, one configuration block or one state each time.
            EXPECT_GE(asks, 5);
            EXPECT_LE(asks, 7);
            continue;
        }
        int longGaps = 0;
        qint64 last = start;
        for (qint64 t : stateTimes[m]) {
            if (t < start) continue;
            if (t - last > group::GroupPoll::StateLimitMs) ++longGaps;
            EXPECT_LE(t - last, group::GroupPoll::StateLimitMs + group::GroupPoll::SilentCostMs);
            last = t;
        }
        EXPECT_LE(longGaps, c.fails >= 0 ? 1 : 0);
        EXPECT_GE(stateTimes[m].size(), size_t(120000 / 600));
    }
    if (c.fails < 0) return;
    EXPECT_EQ(answering, (std::vector<std::pair<int, bool>>{{c.fails, false}}));
    // A late answer is nobody's: the member's column keeps what it last had.
    EXPECT_EQ(stateTimes[c.fails].size(), statesBefore);
    EXPECT_EQ(poll.member(c.fails)->state->floor, c.fails + 1);

    // When it answers in time again, it is back at its rate.
    line.silent.erase(c.fails);
    line.lateMs.clear();
    time.advance(45000);
    EXPECT_TRUE(poll.member(c.fails)->answering);
    EXPECT_EQ(answering.back(), (std::pair<int, bool>{c.fails, true}));
    const qint64 back = stateTimes[c.fails].back();
    time.advance(10000);
    EXPECT_LE(longestGap(stateTimes[c.fails], back), 600);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentMembers,
                         ::testing::Values(SilenceCase{"TwoAbsentAtTheOpening", {1, 3}},
                                           SilenceCase{"OneFallsSilent", {}, 2},
                                           SilenceCase{"OneAnswersAfterTheTimeout", {}, 2, 300},
                                           SilenceCase{"OneAbsentAndOneFallingSilent", {0}, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GroupPollTest, ClosingEndsThePollingAndIgnoresAnswersOnTheirWay)
{
    openAndRead();
    time.advance(2000);
    // Close with a request on its way.
    for (int i = 0; i < 1000 && line.queue.empty(); ++i) time.advance(1);
    ASSERT_FALSE(line.queue.empty());
    poll.close();
    const size_t before = stateTimes[0].size() + stateTimes[1].size() + lampTimes[0].size() + lampTimes[1].size();
    time.advance(5000);
    EXPECT_TRUE(line.queue.empty());
    EXPECT_EQ(stateTimes[0].size() + stateTimes[1].size() + lampTimes[0].size() + lampTimes[1].size(), before);
    EXPECT_EQ(time.activeTimers(), 0);
}

TEST_F(GroupPollTest, ReadsEachMembersConfigurationOnceAtOpening)
{
    lifts = 3;
    std::vector<QByteArray> sent;
    auto answer = line.controller;
    line.controller = [&](int member, const QByteArray &t) {
        sent.push_back(protocol::routedTo(member, t));
        return answer(member, t);
    };
    openAndRead();
    time.advance(10000);
    int reads = 0;
    for (const QByteArray &t : sent) reads += TimedLine::plain(t).startsWith(bytes({0xF3, 0x55, 0x1A}));
    // Three blocks for each of the three lifts; the first block for the fourth,
    // which does not answer, at the opening, once more at once and again 5 s later.
    EXPECT_EQ(reads, 3 * 3 + 3);
    EXPECT_EQ(sent.front(), bytes({0xF0, 0x10, 0x70, 0x00, 0xF3, 0x55, 0x1A, 0x00}));
    ASSERT_EQ(poll.members().size(), size_t(3));
    EXPECT_EQ(poll.members()[2].index, 2);
    EXPECT_EQ(poll.members()[2].shaft.floors[4], 0x07);
}

// A member that did not answer at the opening is looked for after growing
// pauses, only while no lift waits for its turn, and gets its column once it
// answers.
TEST_F(GroupPollTest, AMemberAbsentAtTheOpeningJoinsWhenItAnswers)
{
    lifts = 3;
    int searches = 0;
    auto answer = line.controller;
    line.controller = [&](int member, const QByteArray &t) {
        searches += member == 3 && t == bytes({0xF3, 0x55, 0x1A, 0x00});
        return answer(member, t);
    };
    std::vector<int> found;
    QObject::connect(&poll, &group::GroupPoll::memberFound, [&](int m) { found.push_back(m); });
    openAndRead();
    ASSERT_EQ(poll.members().size(), size_t(3));
    const qint64 start = time.elapsedMs();
    time.advance(120000);
    // The opening's read, once more at once, then 5, 15, 35, 75 and 115 s after that.
    EXPECT_GE(searches, 6);
    EXPECT_LE(searches, 7);
    EXPECT_TRUE(found.empty());
    for (int m = 0; m < 3; ++m) EXPECT_LE(longestGap(stateTimes[m], start), 600) << m;

    lifts = 4;
    time.advance(41000);
    EXPECT_EQ(found, std::vector<int>{3});
    ASSERT_EQ(poll.members().size(), size_t(4));
    EXPECT_EQ(poll.members()[3].index, 3);
    EXPECT_EQ(poll.member(3)->shaft.topFloor, 5);
    ASSERT_FALSE(stateTimes[3].empty());
    const qint64 joined = stateTimes[3].front();
    time.advance(10000);
    EXPECT_EQ(poll.member(3)->state->floor, 4);
    for (int m = 0; m < 4; ++m) EXPECT_LE(longestGap(stateTimes[m], joined), 600) << m;
}

TEST_F(GroupPollTest, LandingCallsGoToTheGroupAndCarCallsToTheirMember)
{
    openAndRead();
    time.advance(1000);
    std::vector<std::pair<int, QByteArray>> calls;
    auto answer = line.controller;
    line.controller = [&](int member, const QByteArray &t) {
        if (t.startsWith(bytes({0xF5}))) calls.push_back({member, t});
        return answer(member, t);
    };
    const std::map<int, size_t> lampsBefore{{0, lampTimes[0].size()}, {1, lampTimes[1].size()}, {3, lampTimes[3].size()}};
    ASSERT_TRUE(poll.placeLandingCall(3, 0, 1));
    time.advance(800);
    // Every lift's lamps are asked at once, since the group chose one of them.
    for (const auto &[m, n] : lampsBefore) EXPECT_GT(lampTimes[m].size(), n) << m;
    ASSERT_TRUE(poll.placeCarCall(2, 4, 1));
    time.advance(300);
    EXPECT_EQ(calls, (std::vector<std::pair<int, QByteArray>>{{core::Channel::Unrouted, bytes({0xF5, 0x55, 0x1E, 1, 3, 0})},
                                                             {2, bytes({0xF5, 0x55, 0x1E, 2, 4, 1})}}));
    EXPECT_EQ(poll.member(1)->calls[0], 0x04);
}

TEST_F(GroupPollTest, RefusedRequestsAreTriedAgainWithoutFlooding)
{
    openAndRead();
    line.refusing = true;
    time.advance(3000);
    EXPECT_TRUE(line.queue.empty() || line.queue.size() == 1);
    line.refusing = false;
    const qint64 start = time.elapsedMs();
    time.advance(5000);
    for (int m = 0; m < 4; ++m) EXPECT_LE(longestGap(stateTimes[m], start), 600) << m;
}

}  // namespace
