// The overview as the program wires it, on virtual time and without a line:
// who opens it, the monitor's hold while it is open, and the member switch.
#include "GuiTestSupport.h"
#include "ProgramEnd.h"
#include "TestApp.h"

#include "app/Haltron.h"
#include "core/Reports.h"
#include "group/GroupPoll.h"
#include "groupview/GroupPicture.h"
#include "groupview/GroupWindow.h"
#include "monitorview/InfoTabs.h"
#include "monitorview/MonitorWindow.h"
#include "shell/MainWindow.h"

#include <QApplication>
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
        testsupport::testApp<QApplication>();
        core::reports().reset();
        writeText(dir.filePath(QStringLiteral("test.ini")), testIni(QStringLiteral("00000")));
        QFile::copy(QStringLiteral(HALTRON_DATA_DIR "/haltron_de.lng"), dir.filePath(QStringLiteral("de.lng")));
        haltron = std::make_unique<app::Haltron>(time);
        const shell::StartEnvironment env{{QStringLiteral("haltron"), QStringLiteral("/i=test.ini")}, dir.path(), dir.path(), {}};
        ASSERT_TRUE(haltron->initModules(env));
        haltron->createWindows();
        haltron->applyStartSettings();
        haltron->program().mainWindow().show();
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

    // A controller that names itself a group member opens it, but only the first time.
    emit haltron->infoTabs()->groupMemberAnswered(1);
    EXPECT_TRUE(group().isVisible());
    group().close();
    emit haltron->infoTabs()->groupMemberAnswered(1);
    EXPECT_FALSE(group().isVisible());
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
