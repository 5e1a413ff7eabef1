// The overview's plan over the program's local stack (port, 401 line driver,
// transfer queue) cabled to the in-process stand-in, on virtual time: a lift
// that answers only after the plan's time-out never gets a column, its late
// answers are thrown away, and every answer a lift's column gets is that
// lift's own.
#include "LocalLinkFixture.h"

#include "core/Bytes.h"
#include "group/GroupPoll.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(LateMember, ItsLateAnswersReachNoOtherLift)
{
    LocalLinkFixture link({.lifts = 4, .floors = 8, .seed = 3});
    // Late, but within the wait the queue keeps for a late answer.
    link.commands.setMemberFaults({.lateLift = 2, .lateMs = group::GroupPoll::AnswerTimeoutMs + 80});
    int lateAnswers = 0;
    link.partner.onRequest = [&](const sim::RoutedTelegram &request, const std::optional<QByteArray> &answer) {
        lateAnswers += request.lift == 2 && answer.has_value();
    };
    ASSERT_TRUE(link.start());
    // The late lift stands elsewhere, so its state shows if another lift's column got it.
    ASSERT_TRUE(link.installation.lift(2)->placeCall(sim::Lift::CallCar, 6, 0));
    ASSERT_TRUE(link.runUntil([&] { return link.installation.lift(2)->floor() == 6; }, 60000));
    link.time.advance(10000);  // doors shut

    // Every answer a request routed to a lift gets, beside what that lift would answer now.
    struct Handed {
        int member;
        QByteArray answer, own;
    };
    std::vector<Handed> handed;
    struct Recorder : core::Channel {
        LocalLinkFixture &link;
        std::vector<Handed> &handed;
        Recorder(LocalLinkFixture &link, std::vector<Handed> &handed) : link(link), handed(handed) {}
        int member() const override { return link.channel.member(); }
        bool putTo(int member, core::Request request) override
        {
            request.onAnswer = [this, member, telegram = request.telegram, onAnswer = std::move(request.onAnswer)](const QByteArray &a) {
                if (!a.isEmpty() && a[0] != 0)
                    handed.push_back({member, a, link.commands.answer({member, telegram}).value_or(QByteArray())});
                if (onAnswer) onAnswer(a);
            };
            return link.channel.putTo(member, std::move(request));
        }
    } recorder(link, handed);

    group::GroupPoll poll(link.time, recorder, monitor::MonitorTextLists{});
    std::map<int, int> states;
    QObject::connect(&poll, &group::GroupPoll::stateChanged, [&](int m) { ++states[m]; });
    poll.open();
    ASSERT_TRUE(link.runUntil([&] { return !poll.reading(); }, 10000));
    link.time.advance(20000);

    EXPECT_EQ(poll.member(2), nullptr);
    EXPECT_GE(lateAnswers, 3);  // at the opening and when looked for 5 and 15 s later
    for (int m : {0, 1, 3}) EXPECT_GE(states[m], 20000 / group::GroupPoll::StateLimitMs) << m;
    ASSERT_FALSE(handed.empty());
    for (const Handed &h : handed) {
        EXPECT_NE(h.member, 2);
        EXPECT_EQ(h.answer, h.own) << h.member << " " << core::hexText(h.answer).toStdString();
    }
}

}  // namespace
