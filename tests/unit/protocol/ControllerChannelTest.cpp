// The line's one owner: a write holds it until it ends; meanwhile nothing
// else goes out and every flush, restart and member change asked for is
// refused with the write's name. The chosen member ends with its link.

#include "protocol/ControllerChannel.h"
#include "protocol/TransferQueue.h"

#include "FakeLineRoute.h"
#include "core/Bytes.h"

#include <gtest/gtest.h>

using core::bytes;

namespace {

const QByteArray Hello = bytes({0xF1, 0x00});
const QByteArray Lift = bytes({0xF1, 0x60});

struct ChannelOwner : testing::Test {
    void SetUp() override
    {
        queue.setMode(2);
        queue.setRoute(&route);
        QObject::connect(&channel, &protocol::ControllerChannel::interruptRefused,
                         [this](const QString &what) { refusals << what; });
        QObject::connect(&channel, &protocol::ControllerChannel::writingChanged,
                         [this](bool on) { writing << on; });
    }
    // A request whose ending is counted: answers and drops by name.
    core::Request request(const QString &name, const QByteArray &telegram = Lift)
    {
        return {telegram, 2, [this, name](const QByteArray &) { ends << name + ":answer"; },
                [this, name] { ends << name + ":dropped"; }};
    }
    void answerHead()
    {
        ASSERT_FALSE(route.onLine.empty());
        core::AnswerProc proc = std::move(route.onLine.front());
        route.onLine.pop_front();
        proc(bytes({0xF1, 0x01}));
    }

    core::VirtualTime time;
    FakeLineRoute route;
    protocol::TransferQueue queue{time};
    protocol::ControllerChannel channel{queue};
    QStringList refusals;
    QList<bool> writing;
    QStringList ends;
};

TEST_F(ChannelOwner, AWriteHoldsTheLineUntilItEnds)
{
    ASSERT_TRUE(channel.put(request("monitor")));
    std::unique_ptr<core::WriteHold> hold = channel.holdForWrite(QStringLiteral("Daten senden"));
    ASSERT_TRUE(hold);
    EXPECT_TRUE(channel.writing());
    EXPECT_EQ(channel.writeName(), QStringLiteral("Daten senden"));

    // The write's own requests go out; nobody else's, and nothing cuts into it.
    EXPECT_TRUE(hold->put(request("packet")));
    EXPECT_FALSE(channel.put(request("poll")));
    EXPECT_FALSE(channel.flush());
    EXPECT_FALSE(channel.mayInterrupt());
    EXPECT_FALSE(channel.setMember(2));
    EXPECT_EQ(channel.member(), core::Channel::Unrouted);
    EXPECT_FALSE(channel.holdForWrite(QStringLiteral("Uhr stellen")));
    EXPECT_EQ(refusals, QStringList(4, QStringLiteral("Daten senden")));
    EXPECT_EQ(queue.count(), 2);

    answerHead();
    answerHead();
    EXPECT_EQ(ends, (QStringList{"monitor:answer", "packet:answer"}));

    hold.reset();
    EXPECT_FALSE(channel.writing());
    EXPECT_EQ(writing, (QList<bool>{true, false}));
    EXPECT_TRUE(channel.put(request("poll")));
    EXPECT_TRUE(channel.setMember(2));
    EXPECT_TRUE(channel.flush());
    EXPECT_EQ(ends.last(), QStringLiteral("poll:dropped"));
}

// The queue's own flushes (a time-out, a lost link) cannot be refused: the
// write's requests end through their drop, and the member goes back.
TEST_F(ChannelOwner, ALostLinkEndsTheWriteAndTheChosenMember)
{
    ASSERT_TRUE(channel.setMember(3));
    auto hold = channel.holdForWrite(QStringLiteral("Daten senden"));
    ASSERT_TRUE(hold->put(request("packet")));
    ASSERT_TRUE(hold->put(request("next")));
    EXPECT_EQ(route.sent.first(), bytes({0xF0, 0x10, 0x70, 0x03, 0xF1, 0x60}));
    queue.linkLost();
    channel.linkEnded();
    EXPECT_EQ(ends, (QStringList{"packet:dropped", "next:dropped"}));
    EXPECT_EQ(channel.member(), core::Channel::Unrouted);
    EXPECT_TRUE(refusals.isEmpty());
}

// A single write request holds the line for exactly as long as it runs,
// whether it is answered or dropped.
TEST_F(ChannelOwner, AWriteRequestLetsGoWithItsEnd)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "dropped");
        ends.clear();
        ASSERT_TRUE(core::putWrite(channel, QStringLiteral("Fehlerspeicher löschen"), request("delete")));
        EXPECT_TRUE(channel.writing());
        EXPECT_FALSE(channel.put(request("poll")));
        if (answered) answerHead();
        else queue.linkLost();
        EXPECT_EQ(ends, QStringList{answered ? "delete:answer" : "delete:dropped"});
        EXPECT_FALSE(channel.writing());
        route.onLine.clear();
    }
}

}  // namespace
