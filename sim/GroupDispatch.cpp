#include "GroupDispatch.h"

#include <cstdlib>
#include <limits>

namespace sim {

namespace {
// Floors the cabin travels before it stops at the call: straight there when it
// stands or comes this way and would go on in the call's direction; otherwise
// to the end of its run first and back.
int travelTo(const Lift &lift, int mode, int floor)
{
    const int here = lift.floor();
    const int direct = std::abs(floor - here);
    switch (lift.direction()) {
    case Lift::Direction::None: return direct;
    case Lift::Direction::Up:
        if (floor >= here && mode != Lift::CallDown) return direct;
        return (lift.topFloor() - here) + (lift.topFloor() - floor);
    case Lift::Direction::Down:
        if (floor <= here && mode != Lift::CallUp) return direct;
        return here + floor;
    }
    return direct;
}
}  // namespace

int nearestLift(const std::vector<const Lift *> &lifts, int mode, int floor)
{
    int best = -1;
    int bestFloors = std::numeric_limits<int>::max();
    for (int i = 0; i < int(lifts.size()); ++i) {
        const Lift &lift = *lifts[size_t(i)];
        if (lift.switchedOff() || floor > lift.topFloor()) continue;
        const quint8 buttons = lift.floorConfig(floor) & 0x03;
        if (!(mode == Lift::CallUp ? buttons & 1 : mode == Lift::CallDown ? buttons & 2 : buttons)) continue;
        const int floors = travelTo(lift, mode, floor);
        if (floors < bestFloors) {
            best = i;
            bestFloors = floors;
        }
    }
    return best;
}

}  // namespace sim
