// A write to the controller holds the line. The clicks that would flush the
// queue or restart the monitor are refused with the write's name, and the
// stand-in ends with exactly the set written, reset and checked. The same
// clicks cut a read, whose owner hears it, and the read runs again.

#include "ProgramParts.h"

#include "core/Bytes.h"

#include <gtest/gtest.h>

namespace {

constexpr int Chosen = 2;

// What the windows do on a click.
struct Click {
    const char *name;
    std::function<void(ProgramParts &)> run;
};

const Click Clicks[] = {
    {"RUN", [](ProgramParts &p) { p.monitor.stopButtonClicked(false); }},
    {"32 autorun", [](ProgramParts &p) { p.monitor.autorunClicked(true); }},
    // The group box sets the member, then starts the monitor on it.
    {"QRx-1", [](ProgramParts &p) {
         if (p.link.channel.setMember(1)) p.monitor.monitorStart();
     }},
};

struct LineOwner : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.link.channel.setMember(Chosen));
        QObject::connect(&p.link.channel, &protocol::ControllerChannel::interruptRefused,
                         [this](const QString &what) { refusals << what; });
    }
    // As the parameter-set tab starts one: the monitor held meanwhile.
    void startTransfer(bool write)
    {
        p.monitor.holdMonitor();
        p.startTransfer(write);
    }
    // Well into the transfer: several packets through, more to come.
    bool midTransfer() { return p.queued.size() > 12 && p.transfer.running(); }

    ProgramParts p;
    QStringList refusals;
};

TEST_F(LineOwner, AWriteRunsToItsEndWhateverIsClicked)
{
    for (const Click &click : Clicks) {
        SCOPED_TRACE(click.name);
        refusals.clear();
        QByteArray written = p.link.installation.systemModule(Chosen)->image();
        written[200] = char(quint8(written[200]) ^ 0x33);
        ASSERT_TRUE(p.image.setImageData(written));
        startTransfer(true);
        ASSERT_TRUE(p.runUntil([&] { return midTransfer(); }, 60000));

        click.run(p);
        EXPECT_EQ(refusals, QStringList{QStringLiteral("56")});  // the write's name
        EXPECT_TRUE(p.monitor.stopButtonPressed());
        EXPECT_EQ(p.link.channel.member(), Chosen);

        // Reset and restart check follow; then the line is free again.
        p.queued.clear();
        ASSERT_TRUE(p.runUntil([&] { return !p.transfer.running() && !p.link.channel.writing(); }, 60000));
        EXPECT_EQ(p.transferEnd, QStringLiteral("32"));
        EXPECT_TRUE(p.queued.contains(core::bytes({0xF0, 0x10, 0x70, Chosen, 0xF1, 0x10})));
        EXPECT_EQ(p.queued.last(), core::bytes({0xF0, 0x10, 0x70, Chosen, 0xF1, 0x00}));
        EXPECT_EQ(p.link.installation.systemModule(Chosen)->image(), p.image.imageData());
        EXPECT_FALSE(p.transfer.partlyWritten());
    }
}

// The queue's own flush cannot be refused: the write ends as failed and says
// that the controller holds part of the new set.
TEST_F(LineOwner, AWriteCutByTheQueueSaysTheControllerIsPartlyWritten)
{
    QByteArray written = p.link.installation.systemModule(Chosen)->image();
    written[300] = char(quint8(written[300]) ^ 0x11);
    ASSERT_TRUE(p.image.setImageData(written));
    startTransfer(true);
    ASSERT_TRUE(p.runUntil([&] { return midTransfer(); }, 60000));
    p.link.queue.transferFlush();
    EXPECT_TRUE(p.transferEnd.startsWith("failed")) << p.transferEnd.toStdString();
    EXPECT_TRUE(p.transfer.partlyWritten());
    EXPECT_FALSE(p.link.channel.writing());
    EXPECT_TRUE(p.link.channel.flush());
}

TEST_F(LineOwner, AReadIsCutByEachClickAndRunsAgain)
{
    for (const Click &click : Clicks) {
        SCOPED_TRACE(click.name);
        p.link.channel.setMember(Chosen);
        startTransfer(false);
        ASSERT_TRUE(p.runUntil([&] { return midTransfer(); }, 60000));
        click.run(p);
        ASSERT_TRUE(p.runUntil([&] { return !p.transfer.running(); }, 100));
        EXPECT_EQ(p.transferEnd, QStringLiteral("failed 5"));  // dropped, at once

        startTransfer(false);
        ASSERT_TRUE(p.runUntil([&] { return !p.transfer.running(); }, 60000));
        EXPECT_EQ(p.transferEnd, QStringLiteral("Controller Data Read"));
    }
    EXPECT_TRUE(refusals.isEmpty());
}

// The chosen lift ends with its link: after a loss, the greeting and every
// request after it go to the group controller.
TEST_F(LineOwner, ANewLinkStartsAtTheGroupController)
{
    p.link.partner.reboot(3000);
    ASSERT_TRUE(p.runUntil([&] { return !p.link.port.isLinked(); }, 5000));
    EXPECT_EQ(p.link.channel.member(), core::Channel::Unrouted);
    p.queued.clear();
    ASSERT_TRUE(p.runUntil([&] { return p.link.port.isLinked(); }, 10000));
    p.monitor.onLinkUp(QStringLiteral("qrx"));
    p.startMonitor();
    ASSERT_TRUE(p.runUntil([&] { return p.everySlotAnswered(); }, 60000));
    ASSERT_FALSE(p.queued.isEmpty());
    EXPECT_EQ(p.queued.first(), core::bytes({0xF1, 0x00}));
    for (const QByteArray &t : p.queued) EXPECT_NE(quint8(t.at(0)), 0xF0) << t.toHex().constData();
}

}  // namespace
