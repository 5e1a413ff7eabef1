#pragma once

namespace group {
class GroupPoll;
}
namespace monitor {
class MonitorHold;
}
namespace monitorview {
class InfoTabs;
class MonitorWindow;
}
namespace protocol {
class ControllerChannel;
}

namespace groupview {

class GroupWindow;

// The overview's place in the program: the monitor's "Gruppe" button opens it,
// and so does, the first time, a controller that names itself a member of a
// group, once a second member answers too. While it is open the plan polls and the monitor's own cycle pauses,
// since the line has no room for both; a click on a heading switches the
// monitor to that member as its group box does.
void wireGroupOverview(group::GroupPoll &poll, GroupWindow &window, monitor::MonitorHold &monitor,
                       monitorview::MonitorWindow &monitorWindow, monitorview::InfoTabs &infoTabs,
                       protocol::ControllerChannel &channel);

}  // namespace groupview
