#include "GroupCalls.h"

#include <algorithm>

namespace group {

namespace {
// Configuration bits of a side (shifted by 3 for B): 1 up, 2 down, 4 all buttons.
quint8 sideBits(const GroupMember &m, int floor, int side)
{
    if (floor < 0 || floor > m.shaft.topFloor || floor >= int(m.shaft.floors.size())) return 0;
    return quint8((m.shaft.floors[size_t(floor)] >> (3 * side)) & 7);
}
// Acknowledge bits of a side: 1 up, 2 down, 4 car call; floors above 7 are not in the block.
quint8 lampBits(const GroupMember &m, int floor, int side)
{
    if (floor < 0 || floor >= int(m.calls.size())) return 0;
    return quint8((m.calls[size_t(floor)] >> (3 * side)) & 7);
}
}  // namespace

int groupTopFloor(const std::vector<GroupMember> &members)
{
    int top = 0;
    for (const GroupMember &m : members) top = std::max(top, m.shaft.topFloor);
    return top;
}

std::vector<LandingButton> landingButtons(const std::vector<GroupMember> &members)
{
    std::vector<LandingButton> buttons;
    const int top = groupTopFloor(members);
    for (int floor = 0; floor <= top; ++floor) {
        for (int side = 0; side < 2; ++side) {
            quint8 bits = 0;
            for (const GroupMember &m : members) bits |= sideBits(m, floor, side);
            const bool up = (bits & 5) && floor < top;
            const bool down = (bits & 6) && floor > 0;
            const int both = (bits & 3) == 3 ? 3 : -1;
            if (up) buttons.push_back({floor, side, Landing::Up, both >= 0 ? both : 1});
            if (down) buttons.push_back({floor, side, Landing::Down, both >= 0 ? both : 0});
        }
    }
    return buttons;
}

bool landingLit(const std::vector<GroupMember> &members, const LandingButton &button)
{
    const quint8 bit = button.kind == Landing::Up ? 1 : 2;
    return std::any_of(members.begin(), members.end(), [&](const GroupMember &m) {
        return m.answering && (lampBits(m, button.floor, button.side) & bit);
    });
}

bool hasCarButton(const GroupMember &member, int floor) { return (sideBits(member, floor, 0) | sideBits(member, floor, 1)) != 0; }

bool carCallLit(const GroupMember &member, int floor) { return ((lampBits(member, floor, 0) | lampBits(member, floor, 1)) & 4) != 0; }

int carCallSide(const GroupMember &member, int floor) { return sideBits(member, floor, 0) != 0 ? 0 : 1; }

}  // namespace group
