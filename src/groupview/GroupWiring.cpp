#include "GroupWiring.h"

#include "GroupPicture.h"
#include "GroupWindow.h"
#include "group/GroupPoll.h"
#include "group/GroupSurvey.h"
#include "monitor/MonitorHold.h"
#include "monitorview/InfoTabs.h"
#include "monitorview/MonitorWindow.h"
#include "protocol/ControllerChannel.h"

#include <memory>
#include <utility>

namespace groupview {

void wireGroupOverview(group::GroupPoll &poll, GroupWindow &window, monitor::MonitorHold &monitor,
                       monitorview::MonitorWindow &monitorWindow, monitorview::InfoTabs &infoTabs,
                       protocol::ControllerChannel &channel)
{
    const auto show = [&window] {
        window.show();
        window.raise();
    };
    QObject::connect(&monitorWindow, &monitorview::MonitorWindow::groupClicked, &window, show);
    // Only the first time, and only for a group of two or more that answer: a
    // single controller keeps its own monitor, and once the overview was closed
    // the engineer goes on with one lift.
    auto shown = std::make_shared<bool>(false);
    auto *survey = new group::GroupSurvey(channel, &window);
    QObject::connect(&infoTabs, &monitorview::InfoTabs::groupMemberAnswered, survey, [survey, shown] {
        if (!*shown) survey->start();
    });
    QObject::connect(survey, &group::GroupSurvey::groupFound, &window, [show, shown] {
        if (!std::exchange(*shown, true)) show();
    });
    QObject::connect(&window, &GroupWindow::opened, &window, [&poll, &monitor, &window, &channel] {
        monitor.holdMonitor();
        window.picture()->setChosenMember(channel.member());
        poll.open();
    });
    QObject::connect(&window, &GroupWindow::closed, &window, [&poll, &monitor] {
        poll.close();
        monitor.releaseMonitor();
    });
    GroupPicture *picture = window.picture();
    QObject::connect(picture, &GroupPicture::landingCallClicked, &poll, &group::GroupPoll::placeLandingCall);
    QObject::connect(picture, &GroupPicture::carCallClicked, &poll, &group::GroupPoll::placeCarCall);
    QObject::connect(picture, &GroupPicture::memberClicked, &infoTabs, &monitorview::InfoTabs::chooseMember);
    QObject::connect(&channel, &protocol::ControllerChannel::memberChanged, picture, &GroupPicture::setChosenMember);
}

}  // namespace groupview
