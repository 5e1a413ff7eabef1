#pragma once

#include "GroupPoll.h"

#include <vector>

namespace group {

// The call buttons of the overview: the landing calls that the lifts of a group
// share, and each lift's car calls, with what the acknowledge lamps say of them.
enum class Landing { Up, Down };

// A landing button at a floor on a side, as some member's configuration has it;
// its call mode is that of the shaft (1 up, 0 down, 3 for a floor with one
// button for both directions).
struct LandingButton {
    int floor;
    int side;       // 0 A, 1 B
    Landing kind;
    int mode;
};

// The top floor of the highest shaft in the group: the scale every column shares.
int groupTopFloor(const std::vector<GroupMember> &members);
// The landing buttons of every floor, each once, from all members' configurations.
std::vector<LandingButton> landingButtons(const std::vector<GroupMember> &members);
// A landing call is lit while any answering member has registered it.
bool landingLit(const std::vector<GroupMember> &members, const LandingButton &button);
// Whether the member's shaft has a car call button at the floor, and whether it is lit.
bool hasCarButton(const GroupMember &member, int floor);
bool carCallLit(const GroupMember &member, int floor);
// The door side a car call at the floor is sent for: A where that side has buttons, else B.
int carCallSide(const GroupMember &member, int floor);

}  // namespace group
