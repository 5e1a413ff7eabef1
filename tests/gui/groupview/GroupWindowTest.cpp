#include "LocalLinkFixture.h"
#include "TestApp.h"
#include "core/IniFile.h"
#include "group/GroupPoll.h"
#include "groupview/GroupPicture.h"
#include "groupview/GroupTraceView.h"
#include "groupview/GroupWindow.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The overview on the program's local link to the stand-in with four lifts,
// parked at floors 1, 3, 5 and 7 before the window opens.
// The application exists before any widget of the fixture.
struct AppFirst {
    AppFirst() { testsupport::testApp<QApplication>(); }
};

struct GroupWindowTest : ::testing::Test, AppFirst {
    static constexpr int Parked[] = {1, 3, 5, 7};

    LocalLinkFixture link{sim::InstallationSetup{.lifts = 4, .floors = 8, .seed = 2}};
    core::IniFile language{QStringLiteral(HALTRON_DATA_DIR "/haltron_de.lng")};
    group::GroupPoll poll{link.time, link.channel, monitor::MonitorTextLists::fromLanguage(language)};
    groupview::GroupWindow window{poll, link.time, nullptr};
    groupview::GroupPicture &picture = *window.picture();

    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) link.installation.lift(i)->placeCall(sim::Lift::CallCar, Parked[i], 0);
        link.time.advance(40000);
        ASSERT_TRUE(link.start());
        QObject::connect(&window, &groupview::GroupWindow::opened, &poll, &group::GroupPoll::open);
        QObject::connect(&window, &groupview::GroupWindow::closed, &poll, &group::GroupPoll::close);
        QObject::connect(&picture, &groupview::GroupPicture::landingCallClicked, &poll, &group::GroupPoll::placeLandingCall);
        QObject::connect(&picture, &groupview::GroupPicture::carCallClicked, &poll, &group::GroupPoll::placeCarCall);
        window.resize(700, 640);
        window.show();
        ASSERT_TRUE(link.runUntil([this] { return everyMemberShown(); }, 15000));
    }

    bool everyMemberShown() const
    {
        if (poll.members().size() != 4) return false;
        for (const group::GroupMember &m : poll.members())
            if (!m.state) return false;
        return true;
    }
    // The lifts of the stand-in that have registered a call at the floor.
    std::vector<int> liftsCalledAt(int floor, quint8 bits)
    {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i)
            if (link.installation.lift(i)->callBits(floor) & bits) out.push_back(i);
        return out;
    }
    group::LandingButton landing(int floor, group::Landing kind)
    {
        for (const group::LandingButton &b : group::landingButtons(poll.members()))
            if (b.floor == floor && b.side == 0 && b.kind == kind) return b;
        ADD_FAILURE() << "no landing button at " << floor;
        return {};
    }
};

TEST_F(GroupWindowTest, EachColumnShowsItsLiftsFloorOnTheSharedScale)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(poll.member(i)->state->floor, Parked[i]);
        // The cabin stands in the row of its floor, level with that floor's car button.
        const QRect cabin = picture.cabinRect(i);
        ASSERT_FALSE(cabin.isEmpty());
        EXPECT_TRUE(cabin.contains(QPoint(cabin.center().x(), picture.carRect(i, Parked[i]).center().y())));
        if (i > 0) {
            EXPECT_LT(cabin.top(), picture.cabinRect(i - 1).top());
        }
    }
    // Every column keeps inside the window.
    EXPECT_LE(picture.carRect(3, 0).right(), picture.width());
}

TEST_F(GroupWindowTest, LandingCallIsServedByOneLiftAndItsLampGoesOut)
{
    const group::LandingButton down = landing(4, group::Landing::Down);
    QTest::mouseClick(&picture, Qt::LeftButton, {}, picture.landingRect(down).center());
    ASSERT_TRUE(link.runUntil([&] { return group::landingLit(poll.members(), down); }, 3000));
    const std::vector<int> chosen = liftsCalledAt(4, 0x1B);
    ASSERT_EQ(chosen.size(), size_t(1));
    ASSERT_TRUE(link.runUntil([&] { return !group::landingLit(poll.members(), down); }, 30000));
    EXPECT_EQ(link.installation.lift(chosen[0])->floor(), 4);
    EXPECT_TRUE(liftsCalledAt(4, 0x1B).empty());
    // The lift nearest the call went: one floor away, from either side.
    EXPECT_TRUE(chosen[0] == 1 || chosen[0] == 2) << chosen[0];
}

TEST_F(GroupWindowTest, CarCallReachesOnlyItsMember)
{
    ASSERT_TRUE(picture.carRect(2, 0).isValid());
    QTest::mouseClick(&picture, Qt::LeftButton, {}, picture.carRect(2, 0).center());
    ASSERT_TRUE(link.runUntil([&] { return group::carCallLit(*poll.member(2), 0); }, 3000));
    EXPECT_EQ(liftsCalledAt(0, 0x3F), std::vector<int>{2});
    EXPECT_FALSE(group::carCallLit(*poll.member(0), 0));
    ASSERT_TRUE(link.runUntil([&] { return poll.member(2)->state->floor == 0 && !group::carCallLit(*poll.member(2), 0); }, 30000));
    EXPECT_EQ(link.installation.lift(0)->floor(), Parked[0]);
}

// Some minutes of traffic, then the last lift falls silent: its column greys
// out with the time it last answered, the others go on. With HALTRON_SHOTS_DIR
// set (scripts/screenshots) the window is left there as a picture.
TEST_F(GroupWindowTest, SilentMemberGreysOutAndComesBack)
{
    const int trips[][4] = {{6, 0, 2, 4}, {2, 7, 0, 1}, {4, 2, 7, 6}, {0, 5, 3, 2}, {7, 1, 6, 0}};
    for (const auto &floors : trips) {
        for (int i = 0; i < 4; ++i) link.installation.lift(i)->placeCall(sim::Lift::CallCar, floors[i], 0);
        link.time.advance(40000);
    }
    link.installation.lift(0)->placeCall(sim::Lift::CallCar, 5, 0);
    poll.placeLandingCall(6, 0, 3);
    link.time.advance(2000);
    // A lift reset through the group prefix answers nothing while it restarts.
    link.commands.answer({3, QByteArray::fromHex("F110")});
    ASSERT_TRUE(link.runUntil([&] { return !poll.member(3)->answering; }, 5000));
    EXPECT_TRUE(poll.member(3)->lastAnswer.isValid());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(poll.member(i)->answering) << i;
    if (const QString shots = qEnvironmentVariable("HALTRON_SHOTS_DIR"); !shots.isEmpty())
        window.grab().save(shots + QStringLiteral("/haltron-group.png"));
    ASSERT_TRUE(link.runUntil([&] { return poll.member(3)->answering; }, 15000));
}

// The lifts answer a dozen times a second; painting the picture for each
// answer cost more than the polling. What arrives in a moment is painted once.
TEST_F(GroupWindowTest, TheAnswersOfAMomentArePaintedOnce)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    picture.installEventFilter(&counter);
    int answers = 0;
    QObject::connect(&poll, &group::GroupPoll::stateChanged, [&] { ++answers; });
    QObject::connect(&poll, &group::GroupPoll::callsChanged, [&] { ++answers; });
    constexpr int RunMs = 5000, GatherMs = 250;
    for (int ms = 0; ms < RunMs; ms += 10) {
        link.time.advance(10);
        QCoreApplication::processEvents();
    }
    EXPECT_GE(answers, 50);
    EXPECT_GE(counter.paints, RunMs / GatherMs / 2) << "the picture stays live";
    EXPECT_LE(counter.paints, RunMs / GatherMs + 1);
}

TEST_F(GroupWindowTest, ClosingEndsThePollingAndTheTraceSavesAsPng)
{
    link.time.advance(5000);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("trace.png"));
    ASSERT_TRUE(window.saveTrace(file));
    const QImage saved(file);
    EXPECT_EQ(saved.size(), window.traceView()->size() * window.traceView()->devicePixelRatioF());
    window.close();
    EXPECT_FALSE(poll.isOpen());
    link.time.advance(1000);  // what was on the line is answered
    int sent = 0;
    QObject::connect(&link.queue, &protocol::TransferQueue::requestSent, [&] { ++sent; });
    link.time.advance(5000);
    EXPECT_EQ(sent, 0);
}

}  // namespace
