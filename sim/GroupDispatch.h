#pragma once

#include "Lift.h"

#include <vector>

namespace sim {

// The group controller's dispatching: a landing call goes to one lift, the one
// that reaches it soonest in its travel direction; that lift serves it.
// Returns the index of the lift chosen, or -1 when none can take the call
// (every lift switched off, or no lift has that button).
int nearestLift(const std::vector<const Lift *> &lifts, int mode, int floor);

// True for the call modes of landing buttons (down, up, both), not car calls.
inline bool isLandingCall(int mode) { return mode == Lift::CallDown || mode == Lift::CallUp || mode == Lift::CallUpDown; }

}  // namespace sim
