#include "fleet/Export.h"
#include "fleet/FleetStore.h"
#include "fleet/Report.h"
#include "fleet/VisitRunner.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fleet;

namespace {

const QDateTime FirstNight(QDate(2026, 1, 1), QTime(1, 30));
constexpr int Installations = 20;
constexpr int Nights = 365;

int count(FleetStore &store, const QString &sql)
{
    QSqlQuery query(store.database());
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

// A year of nights of a list of 20, written straight into the tables in one
// transaction (the runner's way would take minutes): every installation
// visited each night, one not reached every seventh night, and a new fault
// now and then that later visits see again.
struct Year : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("fleet.db")))) << store.lastError().toStdString();
        QSqlQuery query(store.database());
        ASSERT_TRUE(query.exec(QStringLiteral("BEGIN")));
        for (int i = 1; i <= Installations; ++i)
            ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO installations (id, name, route, ini) VALUES (%1, 'Anlage %1', '08%1', 'n.ini')").arg(i)));
        qint64 visit = 0;
        QMap<int, qint64> faultFirst;  // installation -> visit that first saw its current fault
        for (int night = 0; night < Nights; ++night) {
            const QString started = FirstNight.addDays(night).toString(Qt::ISODate);
            ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO runs (id, list_name, started, open) VALUES (%1, 'night', '%2', NULL)").arg(night + 1).arg(started)));
            for (int i = 1; i <= Installations; ++i) {
                const bool reached = (night + i) % 7 != 0;
                ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO tasks (run_id, installation_id, state, attempts) VALUES (%1, %2, '%3', 1)")
                                           .arg(night + 1).arg(i).arg(reached ? "done" : "failed")));
                ++visit;
                const QString at = FirstNight.addDays(night).addSecs(i * 60).toString(Qt::ISODate);
                ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO visits (id, installation_id, run_id, started, line, result, exit_status)"
                                                      " VALUES (%1, %2, %3, '%4', 'A', '%5', %6)")
                                           .arg(visit).arg(i).arg(night + 1).arg(at, reached ? "ok" : "fehler").arg(reached ? 0 : 1)));
                if (!reached) continue;
                ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO readings (visit_id, member, installation_code, trips, ok) VALUES (%1, -1, 'ANL %2', %3, 1)")
                                           .arg(visit).arg(i).arg(1000 + night * 50)));
                if ((night * 3 + i) % 40 == 0) {
                    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO faults (installation_id, member, category, number, value, occurred, first_visit_id,"
                                                          " last_visit_id, told) VALUES (%1, -1, 'ED', %2, '005', '%3', %4, %4, 2)")
                                               .arg(i).arg(night % 100).arg(at).arg(visit)));
                    faultFirst[i] = visit;
                } else if (faultFirst.contains(i)) {
                    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE faults SET last_visit_id = %1 WHERE first_visit_id = %2").arg(visit).arg(faultFirst[i])));
                }
            }
        }
        ASSERT_TRUE(query.exec(QStringLiteral("COMMIT")));
    }
    QDateTime lastNight() const { return FirstNight.addDays(Nights - 1); }

    QTemporaryDir dir;
    FleetStore store;
};

}  // namespace

// Pruned to 90 days: the visits and readings before are gone, every fault
// record stays with the visits that first and last saw it, and runs that no
// kept visit names are gone with their tasks.
TEST_F(Year, PruneKeepsTheLastDaysAndEveryFaultsSightings)
{
    const int faults = count(store, "SELECT COUNT(*) FROM faults");
    ASSERT_GT(faults, 20);
    const QDateTime cutoff = lastNight().addDays(-89).addSecs(-3600);
    const auto pruned = store.prune(cutoff);
    ASSERT_TRUE(pruned) << store.lastError().toStdString();
    const QString before = QStringLiteral("'%1'").arg(cutoff.toString(Qt::ISODate));
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM visits WHERE started >= " + before), 90 * Installations);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM readings r JOIN visits v ON v.id = r.visit_id WHERE v.started < " + before), 0);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM faults"), faults);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM faults f WHERE NOT EXISTS (SELECT 1 FROM visits v WHERE v.id = f.first_visit_id)"
                           " OR NOT EXISTS (SELECT 1 FROM visits v WHERE v.id = f.last_visit_id)"), 0);
    // Only sightings are left before the cutoff; the rest was removed and counted.
    const int keptBefore = count(store, "SELECT COUNT(*) FROM visits WHERE started < " + before);
    EXPECT_LE(keptBefore, 2 * faults);
    EXPECT_EQ(pruned->visits, (Nights - 90) * Installations - keptBefore);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM runs r WHERE NOT EXISTS (SELECT 1 FROM visits v WHERE v.run_id = r.id)"), 0);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM tasks WHERE run_id NOT IN (SELECT id FROM runs)"), 0);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM tasks t JOIN runs r ON r.id = t.run_id WHERE r.started >= " + before), 90 * Installations);
    // Once more removes nothing.
    const auto again = store.prune(cutoff);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->visits + again->readings + again->runs, 0);
}

// The report's window: the last 30 nights in full, each earlier run as one line.
TEST_F(Year, TheReportShowsAMonthAndALineForEachEarlierRun)
{
    monitor::FaultTextFile texts;
    QString error;
    const auto data = collectReport(store, lastNight().date().addDays(-29), texts, &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(data->runs.size(), 30);
    ASSERT_EQ(data->earlierRuns.size(), Nights - 30);
    const EarlierRun &oldest = data->earlierRuns.last();
    EXPECT_EQ(oldest.started, FirstNight.toString(Qt::ISODate));
    EXPECT_EQ(oldest.reached + oldest.notReached, Installations);
    EXPECT_EQ(oldest.notReached, 2);  // installations 7 and 14 on the first night
    EXPECT_EQ(data->installations.size(), Installations);
}

// A month's readings and the faults seen in it, for a spreadsheet (with ';'
// and the fields that need it quoted) and for a script; the same rows both ways.
TEST_F(Year, ExportOfAMonthAsCsvAndJson)
{
    // The first night of the month, installation 1 was not reached: 2 comes first.
    QSqlQuery rename(store.database());
    ASSERT_TRUE(rename.exec(QStringLiteral("UPDATE installations SET name = 'Haus \"A\"; Nord' WHERE id = 2")));
    const QDate since = lastNight().date().addDays(-29);
    const QString from = QStringLiteral("'%1'").arg(since.toString(Qt::ISODate));
    const int readings = count(store, "SELECT COUNT(*) FROM readings r JOIN visits v ON v.id = r.visit_id WHERE v.started >= " + from);
    const int faults = count(store, "SELECT COUNT(*) FROM faults f JOIN visits v ON v.id = f.last_visit_id WHERE v.started >= " + from);
    ASSERT_GT(readings, 400);
    ASSERT_GT(faults, 0);

    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    QString error;
    ASSERT_TRUE(exportData(store, csv, ExportFormat::Csv, QLatin1Char(';'), since, &error)) << error.toStdString();
    const QStringList lines = QString::fromUtf8(csv.data()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + readings + faults);
    EXPECT_EQ(lines[0], QStringLiteral("kind;installation;visit;lift;installation_code;version;trips;operating_hours;fault_count;code;value;occurred;first_seen;last_seen"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("reading;\"Haus \"\"A\"\"; Nord\";%1T01:32:00;;ANL 2;;17750;").arg(since.toString(Qt::ISODate))))
        << lines[1].toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^fault;.*;ED-\\.\\d{3};005;"))).size(), faults);

    QBuffer json;
    json.open(QIODevice::WriteOnly);
    ASSERT_TRUE(exportData(store, json, ExportFormat::Json, QLatin1Char(','), since, &error)) << error.toStdString();
    QJsonParseError parsed;
    const QJsonObject object = QJsonDocument::fromJson(json.data(), &parsed).object();
    ASSERT_EQ(parsed.error, QJsonParseError::NoError) << parsed.errorString().toStdString();
    EXPECT_EQ(object[QStringLiteral("readings")].toArray().size(), readings);
    EXPECT_EQ(object[QStringLiteral("faults")].toArray().size(), faults);
    const QJsonObject first = object[QStringLiteral("readings")].toArray()[0].toObject();
    EXPECT_EQ(first[QStringLiteral("trips")].toInteger(), 1000 + (Nights - 30) * 50);
    EXPECT_FALSE(first.contains(QStringLiteral("lift")));  // the linked controller itself
}

// Only the runner's own files of visits older than the days kept go; a
// line's log that grew too large is moved aside; nothing else is touched.
TEST(WorkFolder, OnlyTheVisitsOwnOldFilesAreRemoved)
{
    QTemporaryDir dir;
    const QDateTime now(QDate(2026, 12, 14), QTime(1, 30));
    const auto make = [&](const char *name, int daysOld, qint64 size = 10) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        file.close();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.setFileTime(now.addDays(-daysOld), QFileDevice::FileModificationTime));
    };
    for (const char *ext : {"ini", "log", "jsonl", "err"}) {
        make(qPrintable(QStringLiteral("Halle_Nord-20260901-013000-1.%1").arg(QLatin1String(ext))), 100);
        make(qPrintable(QStringLiteral("Halle_Nord-20261213-013000-2.%1").arg(QLatin1String(ext))), 1);
    }
    make("notes-20260901-013000-1.txt", 100);  // not a visit's
    make("night.csv", 400);
    make("line1-logon.log", 400, 2000);
    make("line2-main.log", 0, 20);
    EXPECT_EQ(pruneWorkFolder(dir.path(), 90, now, 1000), 4);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name).join(QLatin1Char(' ')).toStdString(),
              "Halle_Nord-20261213-013000-2.err Halle_Nord-20261213-013000-2.ini Halle_Nord-20261213-013000-2.jsonl "
              "Halle_Nord-20261213-013000-2.log line1-logon.log.old line2-main.log night.csv notes-20260901-013000-1.txt");
}
