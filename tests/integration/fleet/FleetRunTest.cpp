// haltron-fleet against stand-ins: a list of six installations run on two
// modem lines, then the database rows, the report, and a second run after
// one stand-in's fault log changed. Once on SQLite, once on a PostgreSQL
// server of the test's own with two runners sharing the list.

#include "PostgresServer.h"
#include "ProgramRun.h"
#include "Pty.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The trip counter of the second lift in the stand-in's group (seed 1).
#define LIFT1_TRIPS "417325"

struct FleetRun : ::testing::Test {
    void SetUp() override
    {
        const QStringList options{QStringLiteral("--seed"), QStringLiteral("1")};
        sims.push_back(std::make_unique<runs::SimProcess>(path("nord"), options + QStringList{QStringLiteral("--lifts"), QStringLiteral("2")}));
        sims.push_back(std::make_unique<runs::SimProcess>(path("ost"), options + QStringList{QStringLiteral("--reset-every"), QStringLiteral("25")}));
        sims.push_back(std::make_unique<runs::SimProcess>(path("modem1"), options + QStringList{QStringLiteral("--modem")}));
        sims.push_back(std::make_unique<runs::SimProcess>(path("modem2"), options + QStringList{QStringLiteral("--modem")}));
        for (auto &sim : sims) ASSERT_TRUE(sim->start());
        const QString cable = runs::writeTestIni(dir, QStringLiteral("/dev/null"));
        QFile::rename(cable, path("cable.ini"));
        const QString modem = runs::writeTestIni(dir, QStringLiteral("/dev/null"), QStringLiteral("01000"));
        QFile::rename(modem, path("modem.ini"));
        // "Stumm" hangs on a line that nobody answers.
        QFile list(path("night.csv"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(QStringLiteral("name,route,ini,members\n"
                                  "Nord,%1,,\"0,1\"\n"
                                  "Ost,%2,,\n"
                                  "Süd,0815,%3,\n"
                                  "West,0816,%3,\n"
                                  "Mitte,0817,%3,\n"
                                  "Stumm,%4,,\n")
                       .arg(path("nord"), path("ost"), path("modem.ini"), mute.slave)
                       .toUtf8());
    }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // One runner on the given lines; its exit status.
    QProcess *startRunner(const QString &db, const QString &lines, const QString &name)
    {
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(HALTRON_FLEET),
                       {QStringLiteral("run"), QStringLiteral("--db"), db, QStringLiteral("--lines"), lines, QStringLiteral("--ini"),
                        path("cable.ini"), QStringLiteral("--work"), path("visits"), QStringLiteral("--attempts"), QStringLiteral("3"),
                        QStringLiteral("--retry"), QStringLiteral("1"), QStringLiteral("--program"), QStringLiteral(HALTRON_PROGRAM),
                        QStringLiteral("--name"), name, path("night.csv")});
        runners.emplace_back(process);
        return process;
    }
    int finish(QProcess *process)
    {
        const bool ended = process->waitForFinished(400000);
        output += QString::fromUtf8(process->readAll());
        return ended && process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    }

    // One run of the list: on both lines in one runner, or one line in each of two runners.
    void runList(const QString &db, bool twoRunners)
    {
        if (!twoRunners) {
            EXPECT_EQ(finish(startRunner(db, path("modem1") + QLatin1Char(',') + path("modem2"), QStringLiteral("one"))), 1) << output.toStdString();
            return;
        }
        QProcess *first = startRunner(db, path("modem1"), QStringLiteral("first"));
        QProcess *second = startRunner(db, path("modem2"), QStringLiteral("second"));
        const int a = finish(first), b = finish(second);
        // Whoever took the silent one's last attempt reports the failure.
        EXPECT_TRUE((a == 1 || b == 1) && a >= 0 && a <= 1 && b >= 0 && b <= 1) << a << ' ' << b << output.toStdString();
    }

    QString report(const QString &db)
    {
        const QString out = path("report.html");
        QProcess process;
        process.start(QStringLiteral(HALTRON_FLEET), {QStringLiteral("report"), QStringLiteral("--db"), db, QStringLiteral("--out"), out});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return runs::readText(out);
    }

    void checkRuns(const QString &db, bool twoRunners);
    void checkImport(const QString &db);

    QTemporaryDir dir;
    testsupport::Pty mute;
    std::vector<std::unique_ptr<runs::SimProcess>> sims;
    std::vector<std::unique_ptr<QProcess>> runners;
    QString output;
};

struct Database {
    explicit Database(const QString &address)
    {
        if (address.startsWith(QLatin1String("postgresql://"))) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("check"));
            const QUrl url(address);
            db.setHostName(url.host());
            db.setPort(url.port());
            db.setUserName(url.userName());
            db.setDatabaseName(url.path().mid(1));
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(address);
        }
        EXPECT_TRUE(db.open());
    }
    ~Database()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
    // The rows of a query, one a line, each as its columns joined by "|".
    std::string rows(const QString &sql)
    {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        QStringList out;
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i) columns << (query.value(i).isNull() ? QStringLiteral("null") : query.value(i).toString());
            out << columns.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n')).toStdString();
    }
    QSqlDatabase db;
};

// The report's section of its newest run.
QString newestRun(const QString &html)
{
    const qsizetype from = html.indexOf(QStringLiteral("<h2>Lauf"));
    const qsizetype to = html.indexOf(QStringLiteral("<h2>"), from + 1);
    return from < 0 ? QString() : html.mid(from, to - from);
}

// Fault lines of a batch log.
int faultLines(const QString &log)
{
    static const QRegularExpression line(QStringLiteral("^   : \\d{3} : \\S+ \\(\\d{3}\\)"), QRegularExpression::MultilineOption);
    int count = 0;
    for (auto it = line.globalMatch(runs::readText(log)); it.hasNext(); it.next()) ++count;
    return count;
}

void FleetRun::checkRuns(const QString &db, bool twoRunners)
{
    runList(db, twoRunners);
    {
        Database check(db);
        // Every installation but the silent one reached once; the silent one failed after its attempts.
        EXPECT_EQ(check.rows(QStringLiteral("SELECT i.name, t.state, t.attempts FROM tasks t JOIN installations i ON i.id = t.installation_id"
                                            " WHERE t.state <> 'done' ORDER BY i.name")),
                  "Stumm|failed|3");
        // No visit made twice: one visit per attempt, one good visit per installation.
        EXPECT_EQ(check.rows(QStringLiteral("SELECT i.name FROM tasks t JOIN installations i ON i.id = t.installation_id WHERE t.attempts <>"
                                            " (SELECT COUNT(*) FROM visits v WHERE v.run_id = t.run_id AND v.installation_id = t.installation_id)")),
                  "");
        EXPECT_EQ(check.rows(QStringLiteral("SELECT installation_id FROM visits WHERE exit_status = 0 GROUP BY run_id, installation_id HAVING COUNT(*) > 1")),
                  "");
        EXPECT_EQ(check.rows(QStringLiteral("SELECT COUNT(*), MIN(exit_status), MAX(result) FROM visits v JOIN installations i ON i.id = v.installation_id"
                                            " WHERE i.name = 'Stumm'")),
                  "3|1|fehler");
        // Exact readings of each member: the group's two lifts, the others' controller.
        EXPECT_EQ(check.rows(QStringLiteral("SELECT i.name, r.member, r.installation_code, r.version, r.trips, r.fault_count, r.ok FROM readings r"
                                            " JOIN visits v ON v.id = r.visit_id JOIN installations i ON i.id = v.installation_id"
                                            " WHERE v.exit_status = 0 ORDER BY i.name, r.member")),
                  "Mitte|-1|ANL 1001/1|QRX V4.17/09.02|150294|8|1\n"
                  "Nord|0|ANL 1001/1|QRX V4.17/09.02|150294|8|1\n"
                  "Nord|1|ANL 1001/2|QRX V4.17/09.02|" LIFT1_TRIPS "|7|1\n"
                  "Ost|-1|ANL 1001/1|QRX V4.17/09.02|150294|8|1\n"
                  "Süd|-1|ANL 1001/1|QRX V4.17/09.02|150294|8|1\n"
                  "West|-1|ANL 1001/1|QRX V4.17/09.02|150294|8|1");
        // The operating hours each visit's INI asks for: the stand-in's lifts start past 2000 hours.
        EXPECT_EQ(check.rows(QStringLiteral("SELECT COUNT(*) FROM readings r JOIN visits v ON v.id = r.visit_id"
                                            " WHERE v.exit_status = 0 AND (r.operating_hours IS NULL OR r.operating_hours < 2000)")),
                  "0");
        // Each fault record once, from the member it was read from.
        EXPECT_EQ(check.rows(QStringLiteral("SELECT i.name, f.member, COUNT(*) FROM faults f JOIN installations i ON i.id = f.installation_id"
                                            " GROUP BY i.name, f.member ORDER BY i.name, f.member")),
                  "Mitte|-1|8\nNord|0|8\nNord|1|7\nOst|-1|8\nSüd|-1|8\nWest|-1|8");
    }
    const QString first = newestRun(report(db));
    EXPECT_TRUE(first.contains(QStringLiteral("<li>Stumm</li>"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("<td>Nord</td><td>0</td><td>ED-.012</td><td>005</td>"))) << first.toStdString();

    // The stand-in behind "Ost" now holds another fault log: only its records are new.
    sims[1] = std::make_unique<runs::SimProcess>(path("ost"), QStringList{QStringLiteral("--seed"), QStringLiteral("2"), QStringLiteral("--reset-every"), QStringLiteral("25")});
    ASSERT_TRUE(sims[1]->start());
    runList(db, twoRunners);
    {
        Database check(db);
        const std::string ostLog = check.rows(QStringLiteral("SELECT v.log_file FROM visits v JOIN installations i ON i.id = v.installation_id"
                                                             " WHERE i.name = 'Ost' AND v.exit_status = 0 ORDER BY v.started DESC LIMIT 1"));
        ASSERT_FALSE(ostLog.empty());
        EXPECT_EQ(check.rows(QStringLiteral("SELECT i.name, COUNT(*) FROM faults f JOIN installations i ON i.id = f.installation_id"
                                            " JOIN visits v ON v.id = f.first_visit_id WHERE v.run_id = (SELECT MAX(id) FROM runs) GROUP BY i.name")),
                  "Ost|" + std::to_string(faultLines(QString::fromStdString(ostLog))));
    }
    const QString second = newestRun(report(db));
    EXPECT_TRUE(second.contains(QStringLiteral("<td>Ost</td>"))) << second.toStdString();
    for (const char *other : {"Nord", "Mitte", "West"}) EXPECT_FALSE(second.contains(QStringLiteral("<td>%1</td>").arg(QLatin1String(other)))) << other;
}

// The rows of one query in the database at `address`.
std::string rowsOf(const QString &address, const QString &sql)
{
    Database check(address);
    return check.rows(sql);
}

// haltron-fleet import; its exit status, with its messages in `said`.
int importSummaries(const QString &db, const QStringList &files, QString &said)
{
    QProcess process;
    process.start(QStringLiteral(HALTRON_FLEET), QStringList{QStringLiteral("import"), QStringLiteral("--db"), db} + files);
    const bool ended = process.waitForFinished(60000);
    said = QString::fromUtf8(process.readAllStandardError());
    return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The summaries the runs left, imported into a database of their own, bring
// every reading and fault record the runs stored; imported again, nothing more.
void FleetRun::checkImport(const QString &db)
{
    QStringList summaries;
    const QDir visits(path("visits"));
    for (const QString &name : visits.entryList({QStringLiteral("*.jsonl")}, QDir::Files)) summaries << visits.filePath(name);
    ASSERT_FALSE(summaries.isEmpty());
    const QString imported = path("imported.db");
    QString said;
    EXPECT_EQ(importSummaries(imported, summaries, said), 0) << said.toStdString();
    // The imported installations are named by number or code, so compare what does not depend on the names.
    // The stand-ins share one code, and an installation's visits are one a second: compare distinct rows.
    const QString readings = QStringLiteral("SELECT DISTINCT r.member, r.installation_code, r.version, r.trips, r.operating_hours,"
                                            " r.fault_count, r.ok FROM readings r JOIN visits v ON v.id = r.visit_id WHERE v.exit_status = 0"
                                            " ORDER BY 1, 2, 3, 4, 5, 6, 7");
    const QString faults = QStringLiteral("SELECT DISTINCT member, category, number, value, occurred FROM faults ORDER BY 1, 2, 3, 4, 5");
    const std::string importedReadings = rowsOf(imported, readings);
    EXPECT_EQ(importedReadings, rowsOf(db, readings));
    const std::string importedFaults = rowsOf(imported, faults);
    EXPECT_FALSE(importedFaults.empty());
    EXPECT_EQ(importedFaults, rowsOf(db, faults));

    const QString counts = QStringLiteral("SELECT (SELECT COUNT(*) FROM visits), (SELECT COUNT(*) FROM readings), (SELECT COUNT(*) FROM faults)");
    const std::string before = rowsOf(imported, counts);
    EXPECT_EQ(importSummaries(imported, summaries, said), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(", 0 fault records new"))) << said.toStdString();
    EXPECT_EQ(rowsOf(imported, counts), before);
}

}  // namespace

TEST_F(FleetRun, ListOnTwoLinesIntoSqlite)
{
    checkRuns(path("fleet.db"), false);
    checkImport(path("fleet.db"));
}

TEST_F(FleetRun, TwoRunnersShareTheListOnPostgres)
{
    testsupport::PostgresServer postgres;
    const QString why = postgres.start();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    checkRuns(postgres.address(), true);
}

TEST_F(FleetRun, CtrlCEndsTheRunningVisitsAndTheNextRunGoesOnFromThere)
{
    const QString db = path("fleet.db");
    QProcess *runner = startRunner(db, path("modem1") + QLatin1Char(',') + path("modem2"), QStringLiteral("one"));
    // Once the first visit has ended, Ctrl+C: the other running visit still ends, nothing new starts.
    ASSERT_TRUE(runs::waitUntil([&] {
        runner->waitForReadyRead(100);
        output += QString::fromUtf8(runner->readAll());
        return output.contains(QStringLiteral(": exit "));
    }, 120000)) << output.toStdString();
    ::kill(pid_t(runner->processId()), SIGINT);
    EXPECT_EQ(finish(runner), 3) << output.toStdString();
    int visitedBefore = 0;
    {
        Database check(db);
        EXPECT_EQ(check.rows(QStringLiteral("SELECT COUNT(*) FROM tasks WHERE state = 'running'")), "0");
        const std::string waiting = check.rows(QStringLiteral("SELECT COUNT(*) FROM tasks WHERE state = 'waiting'"));
        EXPECT_NE(waiting, "0");
        visitedBefore = std::stoi(check.rows(QStringLiteral("SELECT COUNT(*) FROM visits")));
        EXPECT_GE(visitedBefore, 1);
        // The ended one, the other line's, and one its line may have started before the signal came.
        EXPECT_LE(visitedBefore, 3);
    }
    // The next run is the same run: each installation visited once more at most, as its attempts say.
    EXPECT_EQ(finish(startRunner(db, path("modem1") + QLatin1Char(',') + path("modem2"), QStringLiteral("again"))), 1) << output.toStdString();
    Database check(db);
    EXPECT_EQ(check.rows(QStringLiteral("SELECT COUNT(*) FROM runs")), "1");
    EXPECT_EQ(check.rows(QStringLiteral("SELECT i.name, t.state FROM tasks t JOIN installations i ON i.id = t.installation_id"
                                        " WHERE t.state <> 'done'")),
              "Stumm|failed");
    EXPECT_EQ(check.rows(QStringLiteral("SELECT installation_id FROM visits WHERE exit_status = 0 GROUP BY installation_id HAVING COUNT(*) > 1")), "");
}
