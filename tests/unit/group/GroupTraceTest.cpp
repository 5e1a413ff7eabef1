#include "group/GroupTrace.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::pair<qint64, int>> pointsOf(const group::GroupTrace &trace, int member)
{
    std::vector<std::pair<qint64, int>> out;
    for (const auto &p : trace.points(member)) out.push_back({p.atMs, p.floor});
    return out;
}

// A point only where the floor changed; points older than the span go, except
// the last one before it, which tells where the line starts.
TEST(GroupTrace, KeepsChangesOfTheLastTenMinutes)
{
    group::GroupTrace trace;
    const qint64 span = group::GroupTrace::SpanMs;
    trace.add(1, 0, 2);
    trace.add(1, 500, 2);
    trace.add(1, 1000, 3);
    EXPECT_EQ(pointsOf(trace, 1), (std::vector<std::pair<qint64, int>>{{0, 2}, {1000, 3}}));
    trace.add(1, span + 2000, 4);
    EXPECT_EQ(pointsOf(trace, 1), (std::vector<std::pair<qint64, int>>{{1000, 3}, {span + 2000, 4}}));
    trace.add(1, 3 * span, 5);
    EXPECT_EQ(pointsOf(trace, 1), (std::vector<std::pair<qint64, int>>{{span + 2000, 4}, {3 * span, 5}}));
    EXPECT_TRUE(trace.points(0).empty());
    trace.add(7, 0, 1);  // no such member
    EXPECT_TRUE(trace.points(7).empty());
    trace.clear();
    EXPECT_TRUE(trace.points(1).empty());
}

}  // namespace
