#include "fleet/Metrics.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fleet;

namespace {

constexpr qint64 T0 = 1'800'000'000;

// The text format as a scraper reads it: HELP and TYPE before a family's
// samples, valid names and label sets, each series once, numbers as values,
// and OpenMetrics' "# EOF" last. The samples as "name{labels} value", or the fault.
QStringList parseExposition(const QByteArray &text, QString *fault)
{
    static const QRegularExpression sample(QStringLiteral(
        R"(^([a-zA-Z_:][a-zA-Z0-9_:]*)\{((?:[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\.)*",?)*)\} (-?[0-9]+(?:\.[0-9]+)?(?:e[+-]?[0-9]+)?)$)"));
    static const QRegularExpression meta(QStringLiteral(R"(^# (HELP|TYPE) ([a-zA-Z_:][a-zA-Z0-9_:]*) (.+)$)"));
    QStringList samples;
    QSet<QString> typed, series;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (lines.size() < 2 || lines.last() != QString() || lines[lines.size() - 2] != QLatin1String("# EOF"))
        return *fault = QStringLiteral("no # EOF at the end"), samples;
    for (qsizetype i = 0; i < lines.size() - 2; ++i) {
        const QString &line = lines[i];
        if (const auto m = meta.match(line); m.hasMatch()) {
            if (m.captured(1) == QLatin1String("TYPE")) typed.insert(m.captured(2));
            continue;
        }
        const auto m = sample.match(line);
        if (!m.hasMatch()) return *fault = QStringLiteral("line %1: %2").arg(i + 1).arg(line), samples;
        if (!typed.contains(m.captured(1))) return *fault = QStringLiteral("no TYPE before %1").arg(m.captured(1)), samples;
        const QString key = m.captured(1) + QLatin1Char('{') + m.captured(2) + QLatin1Char('}');
        if (series.contains(key)) return *fault = QStringLiteral("twice: %1").arg(key), samples;
        series.insert(key);
        samples << line;
    }
    return samples;
}

}  // namespace

// A run with one installation reached on its second attempt and one not
// reached, on two lines; a list name that needs escaping.
TEST(RunMetrics, ARunsFiguresAsTheTextfileCollectorReadsThem)
{
    QTemporaryDir dir;
    FleetStore store;
    ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("fleet.db"))));
    const QList<Installation> list{{"Nord", "0815", "", ""}, {"Ost", "0816", "", ""}};
    const QString name = QStringLiteral("nacht \"süd\"\\2");
    const auto run = store.openRun(name, list, T0);
    ASSERT_TRUE(run);
    const auto visitOn = [&](const Task &task, const char *line, qint64 at, bool ok, QList<FaultSeen> faults = {}) {
        VisitOutcome visit;
        visit.started = QDateTime::fromSecsSinceEpoch(at);
        visit.exitStatus = ok ? 0 : 1;
        visit.result = ok ? QStringLiteral("ok") : QStringLiteral("fehler");
        if (ok) visit.members << MemberReading{0, "ANL", "V4", 1, std::nullopt, 0, true};
        visit.faults = faults;
        ASSERT_TRUE(store.recordVisit(task.installationId, *run, QString::fromLatin1(line), visit));
        ASSERT_TRUE(store.finishTask(task, QStringLiteral("r"), ok, at, 0, 2));
    };
    const auto nord = store.claimTask(*run, QStringLiteral("r"), T0, 600);
    const auto ost = store.claimTask(*run, QStringLiteral("r"), T0, 600);
    ASSERT_TRUE(nord && ost);
    visitOn(*nord, "/dev/ttyS0", T0 + 10, false);
    visitOn(*ost, "/dev/ttyS1", T0 + 20, false);
    const auto again = store.claimTask(*run, QStringLiteral("r"), T0 + 30, 600);
    ASSERT_TRUE(again);
    visitOn(*again, "/dev/ttyS0", T0 + 40, true, {FaultSeen{0, "ED", 1, "005", QDateTime::fromSecsSinceEpoch(T0)}});
    const auto last = store.claimTask(*run, QStringLiteral("r"), T0 + 50, 600);
    ASSERT_TRUE(last);
    visitOn(*last, "/dev/ttyS1", T0 + 60, false);

    QString error, fault;
    const auto text = runMetrics(store, *run, 1, T0 + 100, &error);
    ASSERT_TRUE(text) << error.toStdString();
    const QStringList samples = parseExposition(*text, &fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << "\n" << text->toStdString();
    const QString l = QStringLiteral(R"(list="nacht \"süd\"\\2")");
    for (const QString &expected : {
             QStringLiteral("haltron_fleet_run_installations{%1,state=\"done\"} 1"),
             QStringLiteral("haltron_fleet_run_installations{%1,state=\"failed\"} 1"),
             QStringLiteral("haltron_fleet_run_installations{%1,state=\"waiting\"} 0"),
             QStringLiteral("haltron_fleet_run_visits{%1,line=\"/dev/ttyS0\",outcome=\"ok\"} 1"),
             QStringLiteral("haltron_fleet_run_visits{%1,line=\"/dev/ttyS0\",outcome=\"failed\"} 1"),
             QStringLiteral("haltron_fleet_run_visits{%1,line=\"/dev/ttyS1\",outcome=\"ok\"} 0"),
             QStringLiteral("haltron_fleet_run_visits{%1,line=\"/dev/ttyS1\",outcome=\"failed\"} 2"),
             QStringLiteral("haltron_fleet_run_duration_seconds{%1} 100"),
             // The first reading of an installation is old news, not new faults.
             QStringLiteral("haltron_fleet_run_new_faults{%1} 0"),
             QStringLiteral("haltron_fleet_run_not_reached{%1} 1"),
             QStringLiteral("haltron_fleet_run_exit_status{%1} 1"),
             QStringLiteral("haltron_fleet_run_end_timestamp_seconds{%1} %2").arg(l).arg(T0 + 100),
             QStringLiteral("haltron_fleet_last_success_timestamp_seconds{%1} %2").arg(l).arg(T0 + 40),
         })
        EXPECT_TRUE(samples.contains(expected.contains(QLatin1String("%1")) ? expected.arg(l) : expected)) << expected.arg(l).toStdString();
    EXPECT_EQ(samples.size(), 13);
}

// The parser above would let faults through unnoticed if it took anything.
TEST(RunMetrics, TheCheckingParserRefusesBrokenExpositions)
{
    QString fault;
    parseExposition("x{a=\"1\"} 1\n", &fault);
    EXPECT_EQ(fault, QStringLiteral("no # EOF at the end"));
    for (const char *text : {"# TYPE x gauge\nx{a=\"1} 1\n# EOF\n", "x{} 1\n# EOF\n", "# TYPE x gauge\nx{a=\"1\"} 1\nx{a=\"1\"} 2\n# EOF\n",
                             "# TYPE x gauge\nx{a=\"1\"} one\n# EOF\n"}) {
        fault.clear();
        parseExposition(text, &fault);
        EXPECT_FALSE(fault.isEmpty()) << text;
    }
}
