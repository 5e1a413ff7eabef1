#include "sim/ReplayScript.h"

#include "core/Bytes.h"

#include <gtest/gtest.h>

using core::bytes;
using record::Direction;
using record::Outcome;

namespace {

const QByteArray LiftState = bytes({0xF1, 0x60});
const QByteArray Hello = bytes({0xF1, 0x00});

// A recording built record by record, time in milliseconds.
struct Recording {
    record::Capture capture;
    Recording &add(qint64 ms, Direction direction, Outcome outcome, const QByteArray &data)
    {
        capture.records.append({ms * 1000, {{direction, record::Route::Cable401, record::NoMember, outcome}, data}});
        return *this;
    }
    Recording &exchange(qint64 ms, const QByteArray &request, const QByteArray &answer, int delayMs = 8)
    {
        add(ms, Direction::ToController, Outcome::Sent, request);
        return add(ms + delayMs, Direction::FromController, Outcome::Answer, answer);
    }
};

QByteArray state(int floor) { return bytes({0xF6, 0, quint8(floor), 255, 0, 0, 0}); }

std::optional<QByteArray> ask(sim::ReplayScript &replay, const QByteArray &telegram, std::optional<int> lift = std::nullopt)
{
    return replay.answer(sim::RoutedTelegram{lift, telegram});
}

TEST(ReplayScript, EachRequestGetsItsAnswersInRecordedOrderAndStartsOverAtTheEnd)
{
    Recording r;
    r.exchange(0, Hello, bytes({0xF1, 0x01})).exchange(100, LiftState, state(0)).exchange(400, LiftState, state(1));
    r.exchange(500, Hello, bytes({0xF1, 0x02})).exchange(700, LiftState, state(2));
    sim::ReplayScript replay(r.capture);

    EXPECT_EQ(ask(replay, LiftState), state(0)) << "the first lift state, though the hello was not asked";
    EXPECT_EQ(ask(replay, LiftState), state(1));
    EXPECT_EQ(ask(replay, Hello), bytes({0xF1, 0x01})) << "the hello keeps a place of its own";
    EXPECT_EQ(ask(replay, LiftState), state(2));
    EXPECT_EQ(ask(replay, LiftState), state(0)) << "from the first again";
    EXPECT_EQ(ask(replay, Hello), bytes({0xF1, 0x02}));
    EXPECT_EQ(ask(replay, Hello), bytes({0xF1, 0x01}));
}

TEST(ReplayScript, WhatWasNotAnsweredThenIsNotAnsweredNow)
{
    Recording r;
    r.add(0, Direction::ToController, Outcome::Sent, bytes({0xF1, 0x42}));
    r.add(4000, Direction::FromController, Outcome::TimedOut, bytes({0xF1, 0x42}));
    r.add(4100, Direction::ToController, Outcome::Sent, bytes({0xF1, 0x40}));  // its end was never recorded
    r.add(4200, Direction::FromController, Outcome::Refused, bytes({0xF1, 0x31}));  // refused: never on the line
    r.exchange(4300, Hello, bytes({0xF1, 0x01}));
    sim::ReplayScript replay(r.capture);

    ASSERT_EQ(replay.exchanges().size(), 3);
    EXPECT_FALSE(ask(replay, bytes({0xF1, 0x42})));
    EXPECT_FALSE(ask(replay, bytes({0xF1, 0x40})));
    EXPECT_FALSE(ask(replay, bytes({0xF1, 0x31})));
    EXPECT_FALSE(ask(replay, bytes({0xF3, 0x55, 0x07, 0x00})));
    EXPECT_EQ(ask(replay, Hello), bytes({0xF1, 0x01}));
}

TEST(ReplayScript, GroupMembersAndSessionRecordsBetween)
{
    const QByteArray routed = bytes({0xF0, 0x10, 0x70, 0x02, 0xF1, 0x60});
    Recording r;
    r.add(0, Direction::ToController, Outcome::Sent, routed);
    r.add(1, Direction::Session, Outcome::Sent, "code=A\n");
    r.add(9, Direction::FromController, Outcome::Answer, state(5));
    sim::ReplayScript replay(r.capture);

    EXPECT_FALSE(ask(replay, LiftState)) << "recorded for member 2 only";
    EXPECT_FALSE(ask(replay, LiftState, 1));
    EXPECT_EQ(ask(replay, LiftState, 2), state(5));
}

TEST(ReplayScript, KeepsTheRecordedDelayLessTheLineTime)
{
    Recording r;
    r.exchange(0, LiftState, state(0), 50).exchange(100, Hello, bytes({0xF1, 0x01}), 1).exchange(200, Hello, bytes({0xF1, 0x01}), 60000);
    sim::ReplayScript replay(r.capture);

    ask(replay, LiftState);
    EXPECT_EQ(replay.answerDelayMs(), 50 - 7 * 20 * 1000 / 19200);
    ask(replay, Hello);
    EXPECT_EQ(replay.answerDelayMs(), 0) << "never below nothing";
    ask(replay, Hello);
    EXPECT_EQ(replay.answerDelayMs(), 10000 - 2) << "a long pause is the program's, not the controller's";
    replay.setFast(true);
    ask(replay, LiftState);
    EXPECT_EQ(replay.answerDelayMs(), 0);
}

}  // namespace
