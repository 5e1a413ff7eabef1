// The overview as the program wires it, on virtual time and without a line:
// who opens it (a group of two or more that answer), the monitor's hold while
// it is open, and the member switch.
#include "ProgramEnd.h"

#include "app/Haltron.h"
#include "group/GroupPoll.h"
#include "group/GroupSurvey.h"
#include "groupview/GroupPicture.h"
#include "groupview/GroupWindow.h"
#include "monitorview/InfoTabs.h"
#include "monitorview/MonitorWindow.h"
#include "shell/MainWindow.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct GroupWiring : ::testing::Test {
    QTemporaryDir dir;
    core::VirtualTime time;
    std::unique_ptr<app::Haltron> haltron;

    void SetUp() override
    {
        haltron = startProgram(dir, time, QStringLiteral("00000"));
        ASSERT_TRUE(haltron);
    }
    void TearDown() override { endProgram(haltron, time); }

    groupview::GroupWindow &group() { return *haltron->groupWindow(); }
    int holds() { return haltron->monitor()->cycle().holdCount(); }
};

TEST_F(GroupWiring, OpenWhileTheMonitorIsHeldAndOnceByItselfForAGroupMember)
{
    ASSERT_FALSE(group().isVisible());
    const int before = holds();
    haltron->monitorWindow()->groupButton()->click();
    EXPECT_TRUE(group().isVisible());
    EXPECT_TRUE(haltron->groupPoll()->isOpen());
    EXPECT_EQ(holds(), before + 1);
    group().close();
    EXPECT_FALSE(haltron->groupPoll()->isOpen());
    EXPECT_EQ(holds(), before);

    // A controller that names itself a group member asks the members; with no
    // line none answers, and the monitor goes on alone.
    auto *survey = group().findChild<group::GroupSurvey *>();
    ASSERT_TRUE(survey);
    int noGroup = 0;
    QObject::connect(survey, &group::GroupSurvey::noGroup, [&] { ++noGroup; });
    emit haltron->infoTabs()->groupMemberAnswered(1);
    EXPECT_EQ(noGroup, 1);
    EXPECT_FALSE(group().isVisible());
    EXPECT_EQ(holds(), before);

    // Two members answered: it opens, but only the first time.
    emit survey->groupFound();
    EXPECT_TRUE(group().isVisible());
    EXPECT_EQ(holds(), before + 1);
    group().close();
    emit haltron->infoTabs()->groupMemberAnswered(1);
    emit survey->groupFound();
    EXPECT_FALSE(group().isVisible());
    EXPECT_EQ(noGroup, 1);  // not even asked again
    EXPECT_EQ(holds(), before);
}

TEST_F(GroupWiring, TheChosenMemberIsMarkedInThePicture)
{
    haltron->monitorWindow()->groupButton()->click();
    haltron->channel().setMember(2);
    EXPECT_EQ(group().picture()->chosenMember(), 2);
    haltron->channel().setMember(-1);
    EXPECT_EQ(group().picture()->chosenMember(), core::Channel::Unrouted);
}

}  // namespace
