#include "fleet/Trends.h"

#include <gtest/gtest.h>

using namespace fleet;

namespace {
const QDateTime Day0(QDate(2026, 12, 1), QTime(3, 0, 0));
}

TEST(Trends, TripsPerDayBetweenVisits)
{
    struct Case {
        const char *what;
        QList<TripReading> readings;
        QList<TripRate> expected;
    };
    const QList<Case> cases{
        {"one reading gives no rate", {{Day0, 100}}, {}},
        {"a day apart", {{Day0, 100}, {Day0.addDays(1), 340}}, {{Day0.addDays(1), 240}}},
        {"half a day doubles", {{Day0, 100}, {Day0.addSecs(12 * 3600), 220}}, {{Day0.addSecs(12 * 3600), 240}}},
        {"out of order is sorted", {{Day0.addDays(3), 700}, {Day0, 100}, {Day0.addDays(1), 400}},
         {{Day0.addDays(1), 300}, {Day0.addDays(3), 150}}},
        {"a counter that went back is left out", {{Day0, 5000}, {Day0.addDays(1), 20}, {Day0.addDays(2), 120}},
         {{Day0.addDays(2), 100}}},
        {"readings within the hour are left out", {{Day0, 100}, {Day0.addSecs(600), 101}}, {}},
        {"no trips is a rate of zero", {{Day0, 100}, {Day0.addDays(7), 100}}, {{Day0.addDays(7), 0}}},
    };
    for (const Case &c : cases) {
        const QList<TripRate> rates = tripsPerDay(c.readings);
        ASSERT_EQ(rates.size(), c.expected.size()) << c.what;
        for (qsizetype i = 0; i < rates.size(); ++i) {
            EXPECT_EQ(rates[i].when, c.expected[i].when) << c.what;
            EXPECT_DOUBLE_EQ(rates[i].perDay, c.expected[i].perDay) << c.what;
        }
    }
}

TEST(Trends, FaultsCountedByCodeAndDayAndMostFrequentFirst)
{
    const QDate d1(2026, 12, 1), d2(2026, 12, 2);
    const QList<FaultOccurrence> faults{{"ED-.012", d1}, {"ED-.012", d1}, {"ED-.012", d2}, {"MN-.004", d2},
                                        {"BG-.002", d1}, {"BG-.002", d2}, {"NC-.031", d1}};
    const auto byCode = faultsByCodeOverTime(faults);
    EXPECT_EQ(byCode.value("ED-.012"), (QMap<QDate, int>{{d1, 2}, {d2, 1}}));
    EXPECT_EQ(byCode.value("MN-.004"), (QMap<QDate, int>{{d2, 1}}));
    const auto top = mostFrequentCodes(faults, 3);
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0].code, QStringLiteral("ED-.012"));
    EXPECT_EQ(top[0].count, 3);
    // Equal counts in code order.
    EXPECT_EQ(top[1].code, QStringLiteral("BG-.002"));
    EXPECT_EQ(top[2].code, QStringLiteral("MN-.004"));
    EXPECT_TRUE(mostFrequentCodes({}, 10).isEmpty());
    EXPECT_TRUE(mostFrequentCodes(faults, 0).isEmpty());
}
