#include "core/Bytes.h"
#include "core/Timer.h"
#include "sim/CommandSet.h"
#include "sim/GroupDispatch.h"
#include "sim/Installation.h"

#include <gtest/gtest.h>

using core::bytes;

namespace {

// Moves a lift to a floor by a car call and lets it stand there with its doors shut.
void park(core::VirtualTime &time, sim::Lift &lift, int floor)
{
    lift.placeCall(sim::Lift::CallCar, floor, 0);
    for (int i = 0; i < 600 && (lift.hasCalls() || lift.doorA() != sim::Lift::Door::Closed); ++i) time.advance(100);
}

struct GroupDispatchTest : ::testing::Test {
    core::VirtualTime time;
    sim::Installation installation{time, {.lifts = 3, .floors = 12, .seed = 3}};
    sim::CommandSet commands{installation};

    QByteArray ask(const QByteArray &telegram, std::optional<int> lift = std::nullopt)
    {
        return commands.answer({lift, telegram}).value_or(QByteArray());
    }
    // Which lifts have registered anything at the floor.
    std::vector<int> liftsWithCallsAt(int floor)
    {
        std::vector<int> out;
        for (int i = 0; i < installation.liftCount(); ++i)
            if (installation.lift(i)->callBits(floor)) out.push_back(i);
        return out;
    }
};

// The nearest lift in travel direction: one standing, one on its way up.
TEST_F(GroupDispatchTest, ChoosesTheLiftThatReachesTheCallFirstInItsDirection)
{
    sim::Lift &a = *installation.lift(0), &b = *installation.lift(1), &c = *installation.lift(2);
    park(time, a, 2);
    park(time, b, 6);
    park(time, c, 11);
    b.placeCall(sim::Lift::CallCar, 10, 0);
    time.advance(3000);  // b has left 6 upward
    ASSERT_EQ(b.direction(), sim::Lift::Direction::Up);
    const std::vector<const sim::Lift *> lifts{&a, &b, &c};
    struct Case {
        int mode, floor, lift;
    } cases[] = {
        {sim::Lift::CallUp, 9, 1},     // b passes 9 going up
        {sim::Lift::CallDown, 9, 2},   // b would come back only after 11: c, two floors away
        {sim::Lift::CallUp, 3, 0},     // a stands one floor below
        {sim::Lift::CallDown, 1, 0},
        {sim::Lift::CallDown, 0, -1},  // nor a down button at the bottom
        {sim::Lift::CallUp, 11, -1},   // no up button at the top
    };
    for (const Case &c : cases) EXPECT_EQ(sim::nearestLift(lifts, c.mode, c.floor), c.lift) << c.mode << " " << c.floor;
    c.setSwitchedOff(true);
    EXPECT_EQ(sim::nearestLift(lifts, sim::Lift::CallDown, 9), 1);
}

// A landing call to the group controller itself is registered by one lift,
// which serves it; a routed one stays with its lift, as a car call does.
TEST_F(GroupDispatchTest, TheGroupGivesALandingCallToOneLiftThatServesIt)
{
    park(time, *installation.lift(0), 0);
    park(time, *installation.lift(1), 8);
    park(time, *installation.lift(2), 11);
    EXPECT_EQ(ask(bytes({0xF5, 0x55, 0x1E, 0x00, 7, 0x00})), bytes({0xF1, 0x01}));
    EXPECT_EQ(liftsWithCallsAt(7), std::vector<int>{1});
    time.advance(20000);
    EXPECT_TRUE(liftsWithCallsAt(7).empty());
    EXPECT_EQ(installation.lift(1)->floor(), 7);

    EXPECT_EQ(ask(bytes({0xF5, 0x55, 0x1E, 0x01, 4, 0x00}), 2), bytes({0xF1, 0x01}));
    EXPECT_EQ(liftsWithCallsAt(4), std::vector<int>{2});
}

// Under a group fault the lift chosen lights the call but never goes there;
// its own car calls it still serves.
TEST(GroupFault, TheFaultyLiftKeepsItsAssignedCallsUnserved)
{
    core::VirtualTime time;
    sim::Installation installation{time, {.lifts = 2, .floors = 8, .seed = 3, .groupFaultLift = 1}};
    sim::CommandSet commands{installation};
    sim::Lift &faulty = *installation.lift(1);
    park(time, *installation.lift(0), 0);
    park(time, faulty, 6);
    EXPECT_EQ(commands.answer({std::nullopt, bytes({0xF5, 0x55, 0x1E, 0x00, 5, 0x00})}).value_or(QByteArray()), bytes({0xF1, 0x01}));
    time.advance(60000);
    EXPECT_EQ(faulty.callBits(5), 0x02);
    EXPECT_EQ(faulty.floor(), 6);
    faulty.placeCall(sim::Lift::CallCar, 3, 0);
    time.advance(30000);
    EXPECT_EQ(faulty.floor(), 3);
    EXPECT_EQ(faulty.callBits(5), 0x02);
}

}  // namespace
