// The overview's polling plan in-process on real time, over the serial line,
// the 401 driver and the transfer queue, against haltron-sim --lifts 4 on a
// pseudo-terminal: what the stand-in's trace saw on the line is the plan's
// telegrams, routed to each lift, at the plan's rates.
#include "LocalStack.h"
#include "ProgramRun.h"
#include "TestApp.h"

#include "group/GroupPoll.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct GroupProcessTest : ::testing::Test {
    QTemporaryDir dir;
    QString link = dir.filePath(QStringLiteral("line"));
    runs::SimProcess sim{link, {QStringLiteral("--lifts"), QStringLiteral("4"), QStringLiteral("--trace")}};
    std::unique_ptr<bench::LocalStack> stack;
    std::unique_ptr<group::GroupPoll> poll;

    void SetUp() override
    {
        testsupport::testApp<QCoreApplication>();
        ASSERT_TRUE(dir.isValid());
        sim.traceFile = dir.filePath(QStringLiteral("trace.txt"));
        ASSERT_TRUE(sim.start());
        stack = std::make_unique<bench::LocalStack>();
        poll = std::make_unique<group::GroupPoll>(stack->timers, stack->channel, monitor::MonitorTextLists{});
        ASSERT_TRUE(stack->start(link, 10000)) << stack->lastError.toStdString();
    }
    void TearDown() override
    {
        poll.reset();
        stack.reset();
    }

    // The stand-in's trace: each request as "[k] telegram", k "-" when unrouted.
    QStringList tracedRequests() const
    {
        QFile file(sim.traceFile);
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList requests;
        for (const QByteArray &row : file.readAll().split('\n'))
            if (const int arrow = row.indexOf(" -> "); arrow > 0) requests << QString::fromLatin1(row.left(arrow));
        return requests;
    }
};

TEST_F(GroupProcessTest, PollsEveryLiftOnTheLineAtThePlannedRates)
{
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
        std::vector<qint64> gaps;
        qint64 last = start;
        for (qint64 t : refreshed[m]) {
            if (t <= start) continue;
            gaps.push_back(t - last);
            last = t;
        }
        // Each lift at least every 600 ms; a loaded test machine may stretch one now and then.
        ASSERT_GE(gaps.size(), size_t(RunMs / 600));
        std::sort(gaps.begin(), gaps.end());
        EXPECT_LE(gaps[gaps.size() * 9 / 10], 600);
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
