// The overview's polling plan in-process on real time, over the serial line,
// the 401 driver and the transfer queue, against haltron-sim --lifts 4 on a
// pseudo-terminal: what the stand-in's trace saw on the line is the plan's
// telegrams, routed to each lift, at the plan's rates.
#include "LocalStack.h"
#include "ProgramRun.h"
#include "RefreshGaps.h"
#include "TestApp.h"

#include "core/Bytes.h"
#include "group/GroupPoll.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The channel with every answer its requests were handed, as "[k] telegram -> answer" the
// way the stand-in traces what it answered.
struct AnswerRecorder : core::Channel {
    explicit AnswerRecorder(core::Channel &inner) : inner(inner) {}
    int member() const override { return inner.member(); }
    bool putTo(int member, core::Request request) override
    {
        const QString asked = QStringLiteral("[%1] %2").arg(member < 0 ? QStringLiteral("-") : QString::number(member),
                                                            core::hexText(request.telegram));
        request.onAnswer = [this, asked, onAnswer = std::move(request.onAnswer)](const QByteArray &answer) {
            if (!answer.isEmpty() && answer[0] != 0) handed << asked + QStringLiteral(" -> ") + core::hexText(answer);
            if (onAnswer) onAnswer(answer);
        };
        return inner.putTo(member, std::move(request));
    }
    core::Channel &inner;
    QStringList handed;
};

struct GroupProcessTest : ::testing::Test {
    QTemporaryDir dir;
    QString link = dir.filePath(QStringLiteral("line"));
    std::unique_ptr<runs::SimProcess> sim;
    std::unique_ptr<bench::LocalStack> stack;
    std::unique_ptr<AnswerRecorder> recorder;
    std::unique_ptr<group::GroupPoll> poll;

    void SetUp() override
    {
        testsupport::testApp<QCoreApplication>();
        ASSERT_TRUE(dir.isValid());
    }
    void startWith(const QStringList &options)
    {
        sim = std::make_unique<runs::SimProcess>(link, QStringList{QStringLiteral("--trace")} + options);
        sim->traceFile = dir.filePath(QStringLiteral("trace.txt"));
        ASSERT_TRUE(sim->start());
        stack = std::make_unique<bench::LocalStack>();
        recorder = std::make_unique<AnswerRecorder>(stack->channel);
        poll = std::make_unique<group::GroupPoll>(stack->timers, *recorder, monitor::MonitorTextLists{});
        ASSERT_TRUE(stack->start(link, 10000)) << stack->lastError.toStdString();
    }
    void TearDown() override
    {
        poll.reset();
        recorder.reset();
        stack.reset();
    }

    // The stand-in's trace: each request as "[k] telegram", k "-" when unrouted.
    QStringList tracedRequests() const { return traced(false); }
    // With their answers: "[k] telegram -> answer".
    QStringList traced(bool withAnswers) const
    {
        QFile file(sim->traceFile);
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList requests;
        for (const QByteArray &row : file.readAll().split('\n'))
            if (const int arrow = row.indexOf(" -> "); arrow > 0) requests << QString::fromLatin1(withAnswers ? row : row.left(arrow));
        return requests;
    }
};

TEST_F(GroupProcessTest, PollsEveryLiftOnTheLineAtThePlannedRates)
{
    ASSERT_NO_FATAL_FAILURE(startWith({QStringLiteral("--lifts"), QStringLiteral("4")}));
    std::map<int, std::vector<qint64>> refreshed;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(poll.get(), &group::GroupPoll::stateChanged, [&](int m) { refreshed[m].push_back(clock.elapsed()); });
    const int before = int(tracedRequests().size());
    poll->open();
    ASSERT_TRUE(testsupport::waitFor([&] { return !poll->reading() && refreshed.size() == 4; }, 20000));
    const qint64 start = clock.elapsed();
    constexpr int RunMs = 12000;
    stack->runFor(RunMs);
    poll->close();
    stack->runFor(500);

    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        // Each lift at least every 600 ms.
        const std::vector<qint64> gaps = sortedGaps(refreshed[m], start);
        ASSERT_GE(gaps.size(), size_t(RunMs / 600));
        EXPECT_LE(ninetiethPercentile(gaps), 600);
    }

    // On the line: the three configuration blocks of each lift once, then only
    // each lift's state and lamps, routed to it, the lamps half as often.
    const QStringList requests = tracedRequests().mid(before);
    std::map<QString, int> counts;
    for (const QString &r : requests) ++counts[r];
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const QString lift = QStringLiteral("[%1] ").arg(k);
        for (int block = 0; block < 3; ++block) EXPECT_EQ(counts[lift + QStringLiteral("F3 55 1A 0%1").arg(block)], 1);
        const int states = counts[lift + QStringLiteral("F1 60")];
        const int lamps = counts[lift + QStringLiteral("F3 55 1C 00")];
        EXPECT_GE(states, RunMs / 600);
        EXPECT_NEAR(double(lamps) / states, 0.5, 0.15);
    }
    const QRegularExpression planned(QStringLiteral(R"(^\[[0-3]\] (F1 60|F3 55 1C 00|F3 55 1A 0[0-2])$)"));
    for (const QString &r : requests) EXPECT_TRUE(planned.match(r).hasMatch()) << r.toStdString();
}

}  // namespace

namespace {

// Two of four lifts never answer through the group controller; one more
// answers only after the plan's time-out. The two that answer keep their
// state every 600 ms; the others are looked for now and then; a late answer
// reaches nobody: every answer the plan was handed is one the stand-in gave to
// that same request of that same lift.
TEST_F(GroupProcessTest, SilentAndLateMembersHoldUpNoOneAndTheirAnswersReachNoOtherLift)
{
    ASSERT_NO_FATAL_FAILURE(startWith({QStringLiteral("--lifts"), QStringLiteral("4"), QStringLiteral("--silent-lifts"),
                                       QStringLiteral("1"), QStringLiteral("--late-lift"), QStringLiteral("2"),
                                       QStringLiteral("--late-ms"), QString::number(group::GroupPoll::AnswerTimeoutMs + 50)}));
    std::map<int, std::vector<qint64>> refreshed;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(poll.get(), &group::GroupPoll::stateChanged, [&](int m) { refreshed[m].push_back(clock.elapsed()); });
    poll->open();
    ASSERT_TRUE(testsupport::waitFor([&] { return !poll->reading(); }, 10000));
    ASSERT_EQ(poll->members().size(), size_t(2));
    const qint64 start = clock.elapsed();
    // Long enough for the first look for the absent ones, 5 s after the opening.
    constexpr int RunMs = 8000;
    stack->runFor(RunMs);
    poll->close();
    stack->runFor(500);

    for (int m : {0, 3}) {
        SCOPED_TRACE(m);
        const std::vector<qint64> gaps = sortedGaps(refreshed[m], start);
        ASSERT_GE(gaps.size(), size_t(RunMs / 600));
        EXPECT_LE(ninetiethPercentile(gaps), group::GroupPoll::StateLimitMs);
    }
    const QStringList answered = traced(true);
    int lateAnswers = 0, silentAsks = 0;
    for (const QString &row : answered) {
        lateAnswers += row.startsWith(QStringLiteral("[2] ")) && !row.endsWith(QStringLiteral("(none)"));
        silentAsks += row.startsWith(QStringLiteral("[1] "));
    }
    EXPECT_GE(lateAnswers, 2);  // at the opening and the first look again
    EXPECT_GE(silentAsks, 2);
    ASSERT_FALSE(recorder->handed.isEmpty());
    for (const QString &row : recorder->handed) {
        EXPECT_TRUE(answered.contains(row)) << row.toStdString();
        EXPECT_FALSE(row.startsWith(QStringLiteral("[2] "))) << row.toStdString();
    }
}

}  // namespace
