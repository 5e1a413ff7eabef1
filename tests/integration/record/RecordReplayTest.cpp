// Sessions recorded by the program against the stand-in: tshark with our
// dissector shows what the monitor decoded, and the stand-in replaying a
// recording brings the monitor through the same floors and states.

#include "ProgramRun.h"

#include "core/IniFile.h"
#include "monitor/LiftState.h"
#include "record/CaptureReader.h"
#include "record/CaptureWriter.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using StateAndFloor = std::pair<QString, int>;

// The lift-state answers of a recording as the monitor decodes them.
QList<StateAndFloor> decodedStates(const record::Capture &capture)
{
    const monitor::MonitorTextLists texts =
        monitor::MonitorTextLists::fromLanguage(core::IniFile(QStringLiteral(HALTRON_DATA "/haltron_de.lng")));
    QList<StateAndFloor> states;
    QByteArray request;
    for (const record::CaptureRecord &r : capture.records) {
        if (r.packet.header.direction == record::Direction::ToController) request = r.packet.data;
        if (r.packet.header.outcome != record::Outcome::Answer || request != QByteArray("\xF1\x60", 2)) continue;
        if (const auto view = monitor::decodeLiftState(texts, r.packet.data)) states.append({view->stateText, view->floor});
    }
    return states;
}

QList<StateAndFloor> collapsed(const QList<StateAndFloor> &states)
{
    QList<StateAndFloor> out;
    for (const StateAndFloor &s : states)
        if (out.isEmpty() || out.last() != s) out.append(s);
    return out;
}

// The program's monitor linked to the stand-in at link for seconds, recording into file.
void recordMonitorSession(const QTemporaryDir &dir, const QString &link, const QString &file, int seconds)
{
    const QString ini = runs::writeTestIni(dir, link);
    runs::setIniValue(ini, QStringLiteral("unit43"), QStringLiteral("task"), QStringLiteral("63"));
    QProcess program;
    ASSERT_TRUE(runs::startProgram(program, {QStringLiteral("/i=") + ini, QStringLiteral("/r=") + file}));
    QThread::sleep(seconds);
    ::kill(pid_t(program.processId()), SIGINT);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
}

QString tshark() { return QStandardPaths::findExecutable(QStringLiteral("tshark")); }

// tshark with the dissector; fields given: one line a packet, tab-separated.
QStringList tsharkLines(const QString &file, const QStringList &arguments)
{
    QProcess process;
    process.start(tshark(), QStringList{QStringLiteral("-X"), QStringLiteral("lua_script:" HALTRON_DISSECTOR),
                                        QStringLiteral("-r"), file} + arguments);
    if (!process.waitForFinished(60000)) return {QStringLiteral("tshark did not finish")};
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct Recorded : testing::Test {
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // A monitor session against the modelled controller, busy with calls.
    void recordAgainstModel(int seconds)
    {
        runs::SimProcess sim(dir.filePath(QStringLiteral("line")), {QStringLiteral("--traffic"), QStringLiteral("3")});
        ASSERT_TRUE(sim.start());
        recordMonitorSession(dir, dir.filePath(QStringLiteral("line")), original, seconds);
    }

    QTemporaryDir dir;
    QString original = dir.filePath(QStringLiteral("original.pcap"));
};

TEST_F(Recorded, TsharkShowsTheStatesAndFloorsTheMonitorDecoded)
{
    if (tshark().isEmpty()) GTEST_SKIP() << "no tshark (scripts/setup installs it)";
    ASSERT_NO_FATAL_FAILURE(recordAgainstModel(15));
    const record::Capture capture = record::readCaptureFile(original);
    ASSERT_TRUE(capture.problem.isEmpty()) << capture.problem.toStdString();
    const QList<StateAndFloor> decoded = decodedStates(capture);
    ASSERT_GE(decoded.size(), 10);

    QList<StateAndFloor> shown;
    for (const QString &line : tsharkLines(original, {QStringLiteral("-Y"), QStringLiteral("haltron.state"), QStringLiteral("-T"),
                                                      QStringLiteral("fields"), QStringLiteral("-e"), QStringLiteral("haltron.state"),
                                                      QStringLiteral("-e"), QStringLiteral("haltron.floor")})) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 2) << line.toStdString();
        shown.append({fields[0], fields[1].toInt()});
    }
    EXPECT_EQ(shown, decoded);

    // Names, the session record and the request each answer belongs to.
    const QStringList summary = tsharkLines(original, {});
    const QString text = summary.join(QLatin1Char('\n'));
    for (const char *name : {"Session: code=", "→ hello", "← hello", "→ lift state", "← lift state", "software version",
                             "installation code", "trip counter", "fault count", "fault record", "acknowledge lamps"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
    EXPECT_EQ(summary.size(), capture.records.size());
    const QStringList pairs = tsharkLines(original, {QStringLiteral("-Y"), QStringLiteral("haltron.state"), QStringLiteral("-T"),
                                                     QStringLiteral("fields"), QStringLiteral("-e"), QStringLiteral("frame.number"),
                                                     QStringLiteral("-e"), QStringLiteral("haltron.request_in")});
    ASSERT_FALSE(pairs.isEmpty());
    for (const QString &line : pairs) {
        const QStringList f = line.split(QLatin1Char('\t'));
        ASSERT_EQ(f.size(), 2);
        EXPECT_EQ(f[1].toInt(), f[0].toInt() - 1) << line.toStdString();
    }
}

TEST_F(Recorded, ACutShortLastPacketLeavesThePacketsBeforeIt)
{
    if (tshark().isEmpty()) GTEST_SKIP() << "no tshark (scripts/setup installs it)";
    ASSERT_NO_FATAL_FAILURE(recordAgainstModel(6));
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const QString cut = dir.filePath(QStringLiteral("cut.pcap"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(whole.left(whole.size() - 3));
    out.close();

    const int packets = int(record::readCaptureFile(original).records.size());
    const record::Capture ours = record::readCaptureFile(cut);
    EXPECT_EQ(ours.records.size(), packets - 1);
    EXPECT_FALSE(ours.problem.isEmpty());
    EXPECT_EQ(tsharkLines(cut, {}).size(), packets - 1);
}

TEST_F(Recorded, TheReplayBringsTheMonitorThroughTheSameFloorsAndStates)
{
    ASSERT_NO_FATAL_FAILURE(recordAgainstModel(20));
    const QList<StateAndFloor> before = decodedStates(record::readCaptureFile(original));
    ASSERT_GE(collapsed(before).size(), 2) << "the lift should have moved";

    const QString replayed = dir.filePath(QStringLiteral("replayed.pcap"));
    {
        runs::SimProcess replay(dir.filePath(QStringLiteral("replay-line")), {QStringLiteral("--replay"), original});
        ASSERT_TRUE(replay.start());
        recordMonitorSession(dir, dir.filePath(QStringLiteral("replay-line")), replayed, 15);
    }
    // Every lift state the monitor got is the recording's next one, from its first on (and round again).
    const QList<StateAndFloor> after = decodedStates(record::readCaptureFile(replayed));
    ASSERT_GE(after.size(), before.size() / 2);
    for (int i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], before[i % before.size()]) << "lift state " << i;
}

// The two switches that record from the start: a batch visit's /r= and the INI's [record] dir=.
TEST_F(Recorded, ABatchVisitRecordsIntoItsSwitchFileAndTheIniFolderGetsADatedFile)
{
    runs::SimProcess sim(dir.filePath(QStringLiteral("line")), {});
    ASSERT_TRUE(sim.start());
    const QString ini = runs::writeTestIni(dir, dir.filePath(QStringLiteral("line")));
    const QString visit = dir.filePath(QStringLiteral("visit.pcap"));
    const runs::RunResult run = runs::runProgram({QStringLiteral("/i=") + ini, QStringLiteral("/batch"),
                                                  QStringLiteral("/f=") + dir.filePath(QStringLiteral("visit.log")),
                                                  QStringLiteral("/r=") + visit},
                                                 120000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << runs::readText(dir.filePath(QStringLiteral("visit.log"))).toStdString();
    const record::Capture capture = record::readCaptureFile(visit);
    ASSERT_GE(capture.records.size(), 3) << capture.problem.toStdString();
    const record::SessionInfo info = record::decodeSessionInfo(capture.records.first().packet.data);
    EXPECT_FALSE(info.programVersion.isEmpty());
    EXPECT_TRUE(info.route.contains(dir.filePath(QStringLiteral("line")))) << info.route.toStdString();
    bool faultRecordRead = false;
    for (const record::CaptureRecord &r : capture.records)
        faultRecordRead |= r.packet.data.startsWith(QByteArray("\xF3\x55\x07", 3));
    EXPECT_TRUE(faultRecordRead) << "the visit reads the fault log";
    QString code;
    for (const record::CaptureRecord &r : capture.records)
        if (r.packet.header.direction == record::Direction::Session)
            code = record::decodeSessionInfo(r.packet.data).installationCode;
    EXPECT_FALSE(code.isEmpty()) << "the visit reads the installation code";

    const QString folder = dir.filePath(QStringLiteral("recordings"));
    runs::setIniValue(ini, QStringLiteral("record"), QStringLiteral("dir"), folder);
    const runs::RunResult again = runs::runProgram({QStringLiteral("/i=") + ini, QStringLiteral("/batch"),
                                                    QStringLiteral("/f=") + dir.filePath(QStringLiteral("again.log"))},
                                                   120000);
    ASSERT_TRUE(again.finished);
    const QStringList dated = QDir(folder).entryList({QStringLiteral("haltron-*.pcap")}, QDir::Files);
    ASSERT_EQ(dated.size(), 1);
    EXPECT_GE(record::readCaptureFile(QDir(folder).filePath(dated.first())).records.size(), 3);
}

// Records the monitor rarely meets, written as the recorder writes them.
TEST(Dissector, NamesGroupRequestsDecodesFaultsAndMarksFailures)
{
    if (tshark().isEmpty()) GTEST_SKIP() << "no tshark (scripts/setup installs it)";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("group.pcap"));
    {
        record::CaptureWriter writer;
        ASSERT_TRUE(writer.open(file));
        const auto put = [&](qint64 us, record::Direction d, quint8 member, record::Outcome o, const QByteArray &data) {
            ASSERT_TRUE(writer.write(us, record::encodePacket({{d, record::Route::Framed, member, o}, data})));
        };
        const QByteArray faultRequest("\xF0\x10\x70\x01\xF3\x55\x07\x02", 8);
        // MN-.012 (003) at 13:45:10 on 5 March 2007: day 2621, two-second step 24755.
        const QByteArray faultAnswer("\xF7\x00\x0C\x03\x3D\x0A\xB3\x60", 8);
        put(1000000, record::Direction::ToController, 1, record::Outcome::Sent, faultRequest);
        put(1020000, record::Direction::FromController, 1, record::Outcome::Answer, faultAnswer);
        put(1100000, record::Direction::ToController, record::NoMember, record::Outcome::Sent, QByteArray("\xF2\x53\x08", 3));
        put(5100000, record::Direction::FromController, record::NoMember, record::Outcome::TimedOut, QByteArray("\xF2\x53\x08", 3));
        ASSERT_TRUE(writer.flush());
    }
    const QStringList lines = tsharkLines(file, {QStringLiteral("-T"), QStringLiteral("fields"), QStringLiteral("-e"), QStringLiteral("haltron.name"),
                                                 QStringLiteral("-e"), QStringLiteral("haltron.prefix_member"), QStringLiteral("-e"),
                                                 QStringLiteral("haltron.fault_code"), QStringLiteral("-e"), QStringLiteral("haltron.fault_time"),
                                                 QStringLiteral("-e"), QStringLiteral("haltron.outcome"), QStringLiteral("-e"),
                                                 QStringLiteral("haltron.request_in")});
    const QStringList expected = {
        QStringLiteral("fault record\t1\t\t\t0\t"),
        QStringLiteral("fault record\t\tMN-.012 (003)\t13:45:10  05.03.07\t1\t1"),
        QStringLiteral("display key\t\t\t\t0\t"),
        QStringLiteral("display key\t\t\t\t4\t"),
    };
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('\n')).toStdString();
    const QString expert = tsharkLines(file, {QStringLiteral("-z"), QStringLiteral("expert,warn"), QStringLiteral("-q")}).join(QLatin1Char('\n'));
    EXPECT_TRUE(expert.contains(QStringLiteral("display key: timed out"))) << expert.toStdString();
}

}  // namespace
