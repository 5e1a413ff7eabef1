#include "record/CaptureReader.h"
#include "record/RecordWiring.h"
#include "record/SessionRecorder.h"

#include "FakeLineRoute.h"
#include "core/Bytes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using core::bytes;
using namespace record;

namespace {

const QByteArray Hello = bytes({0xF1, 0x00});
const QByteArray HelloAnswer = bytes({0xF1, 0x01});
const QByteArray LiftState = bytes({0xF1, 0x60});
const QByteArray GroupLiftState = bytes({0xF0, 0x10, 0x70, 0x02, 0xF1, 0x60});

TEST(CapturePacket, HeaderRoundTripsEveryKind)
{
    const struct {
        PacketHeader header;
        QByteArray data;
    } cases[] = {
        {{Direction::Session, Route::Unknown, NoMember, Outcome::Sent}, "code=\nversion=1\nroute=\n"},
        {{Direction::ToController, Route::Cable401, 0, Outcome::Sent}, Hello},
        {{Direction::FromController, Route::Framed, 3, Outcome::Answer}, HelloAnswer},
        {{Direction::FromController, Route::Network, NoMember, Outcome::Refused}, LiftState},
        {{Direction::FromController, Route::Cable401, 1, Outcome::Dropped}, LiftState},
        {{Direction::FromController, Route::Cable401, 2, Outcome::TimedOut}, QByteArray()},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = encodePacket(Packet{c.header, c.data});
        ASSERT_EQ(bytes.size(), HeaderSize + c.data.size());
        EXPECT_EQ(quint8(bytes[0]), HeaderVersion);
        EXPECT_EQ((quint8(bytes[6]) << 8) | quint8(bytes[7]), c.data.size());
        const std::optional<Packet> back = decodePacket(bytes);
        ASSERT_TRUE(back) << bytes.toHex().constData();
        EXPECT_EQ(back->header.direction, c.header.direction);
        EXPECT_EQ(back->header.route, c.header.route);
        EXPECT_EQ(back->header.member, c.header.member);
        EXPECT_EQ(back->header.outcome, c.header.outcome);
        EXPECT_EQ(back->data, c.data);
    }
}

TEST(CapturePacket, RejectsWhatIsNotOurs)
{
    const QByteArray good = encodePacket(Packet{{Direction::ToController, Route::Cable401, 0, Outcome::Sent}, Hello});
    const auto changed = [&](int at, quint8 value) {
        QByteArray b = good;
        b[at] = char(value);
        return b;
    };
    const QByteArray cases[] = {QByteArray(), good.left(HeaderSize - 1), changed(0, 2), changed(1, 3),
                                changed(2, 4),  changed(3, 4),              changed(4, 5)};
    for (const QByteArray &bad : cases) EXPECT_FALSE(decodePacket(bad)) << bad.toHex().constData();

    // A length beyond the data gives the bytes there are; a shorter one cuts.
    std::optional<Packet> longer = decodePacket(changed(7, 200));
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->data, Hello);
    std::optional<Packet> shorter = decodePacket(changed(7, 1));
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->data, Hello.left(1));
}

TEST(CapturePacket, MemberComesFromTheGroupPrefix)
{
    EXPECT_EQ(memberOf(GroupLiftState), 2);
    EXPECT_EQ(memberOf(LiftState), NoMember);
    EXPECT_EQ(memberOf(bytes({0xF0, 0x10, 0x70})), NoMember);
    EXPECT_EQ(memberOf(bytes({0xF0, 0x10, 0x70, 0x09, 0xF1})), NoMember);
    EXPECT_EQ(memberOf(bytes({0xF0, 0x11, 0x70, 0x01, 0xF1})), NoMember);
}

TEST(CapturePacket, SessionInfoRoundTripsAndStaysOneLineAKey)
{
    const SessionInfo info{QStringLiteral("Aufzug Süd\n7"), QStringLiteral("0.1"), QStringLiteral("401")};
    const SessionInfo back = decodeSessionInfo(encodeSessionInfo(info));
    EXPECT_EQ(back.installationCode, QStringLiteral("Aufzug Süd 7"));
    EXPECT_EQ(back.programVersion, info.programVersion);
    EXPECT_EQ(back.route, info.route);
    EXPECT_EQ(decodeSessionInfo("garbage\nroute\nother=1\ncode=X").installationCode, QStringLiteral("X"));
}

// A recorder on virtual time writing into a temporary folder, wired to a
// real queue and channel whose route the test answers.
struct Recorder : testing::Test {
    struct Port {
        bool network = false;
        bool isNetworkLine() const { return network; }
    };

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        queue.setRoute(&route);
        queue.setMode(2);
        recorder.setProgramVersion(QStringLiteral("0.1"));
        recorder.setIniRoute(QStringLiteral("401"));
        wireRecorder(recorder, queue, channel, port);
    }
    QString path(const QString &name = QStringLiteral("session.pcap")) const { return dir.filePath(name); }
    bool put(const QByteArray &telegram, int length = 2)
    {
        return channel.put(length, [this](const QByteArray &a) { answers << a; }, telegram, [this] { ++drops; });
    }
    void answer(const QByteArray &bytes)
    {
        auto proc = route.onLine.front();
        route.onLine.pop_front();
        proc(bytes);
    }
    Capture readBack() { return readCaptureFile(recorder.fileName()); }

    QTemporaryDir dir;
    core::VirtualTime time;
    FakeLineRoute route;
    protocol::TransferQueue queue{time};
    protocol::ControllerChannel channel{queue};
    Port port;
    SessionRecorder recorder{time};
    QList<QByteArray> answers;
    int drops = 0;
};

TEST_F(Recorder, WritesEachRecordKindWithItsStampAndReadsItBack)
{
    ASSERT_TRUE(recorder.start(path()));
    const qint64 startUs = time.now().toMSecsSinceEpoch() * 1000;

    put(Hello);
    time.advance(7);
    answer(HelloAnswer);
    channel.setMember(2);
    put(LiftState, 16);
    time.advance(protocol::TransferQueue::AnswerCountdownMs);
    route.linked = false;
    put(Hello);  // refused: the link is down
    route.linked = true;
    put(Hello);
    put(LiftState);
    queue.transferFlush();  // the head's answer still comes; both are dropped
    recorder.stop();

    const Capture capture = readBack();
    EXPECT_TRUE(capture.problem.isEmpty()) << capture.problem.toStdString();
    struct Expected {
        Direction direction;
        quint8 member;
        Outcome outcome;
        QByteArray data;
    };
    const Expected expected[] = {
        {Direction::Session, NoMember, Outcome::Sent, encodeSessionInfo({QString(), QStringLiteral("0.1"), QStringLiteral("401")})},
        {Direction::ToController, NoMember, Outcome::Sent, Hello},
        {Direction::FromController, NoMember, Outcome::Answer, HelloAnswer},
        {Direction::ToController, 2, Outcome::Sent, GroupLiftState},
        {Direction::FromController, 2, Outcome::TimedOut, GroupLiftState},
        {Direction::FromController, 2, Outcome::Refused, bytes({0xF0, 0x10, 0x70, 0x02, 0xF1, 0x00})},
        {Direction::ToController, 2, Outcome::Sent, bytes({0xF0, 0x10, 0x70, 0x02, 0xF1, 0x00})},
        {Direction::FromController, 2, Outcome::Dropped, bytes({0xF0, 0x10, 0x70, 0x02, 0xF1, 0x00})},
        {Direction::FromController, 2, Outcome::Dropped, GroupLiftState},
    };
    ASSERT_EQ(capture.records.size(), std::size(expected));
    for (int i = 0; i < capture.records.size(); ++i) {
        const Packet &p = capture.records[i].packet;
        EXPECT_EQ(p.header.direction, expected[i].direction) << i;
        EXPECT_EQ(p.header.member, expected[i].member) << i;
        EXPECT_EQ(p.header.outcome, expected[i].outcome) << i;
        EXPECT_EQ(p.data, expected[i].data) << i;
        EXPECT_EQ(p.header.route, i == 0 ? Route::Unknown : Route::Cable401) << i;
    }
    EXPECT_EQ(capture.records[1].timeUs, startUs);
    EXPECT_EQ(capture.records[2].timeUs, startUs + 7000);
    EXPECT_EQ(drops, 2);
}

TEST_F(Recorder, RouteFollowsTheQueueModeAndTheNetworkLine)
{
    ASSERT_TRUE(recorder.start(path()));
    queue.setMode(1);
    put(Hello);
    answer(HelloAnswer);
    time.advance(queue.delayMs());
    port.network = true;
    put(Hello);
    recorder.stop();
    const Capture capture = readBack();
    ASSERT_EQ(capture.records.size(), 4);
    EXPECT_EQ(capture.records[1].packet.header.route, Route::Framed);
    EXPECT_EQ(capture.records[2].packet.header.route, Route::Framed);
    EXPECT_EQ(capture.records[3].packet.header.route, Route::Network);
}

TEST_F(Recorder, TheInstallationCodeIsASessionRecordOnceKnown)
{
    ASSERT_TRUE(recorder.start(path()));
    recorder.setInstallationCode(QStringLiteral("A-17"));
    recorder.setInstallationCode(QStringLiteral("A-17"));
    // Read from the line: for a group member too; a failed read changes nothing.
    const QByteArray code = bytes({0xFF}) + QByteArray("ANL 1001/1") + QByteArray(5, '\0');
    channel.setMember(1);
    put(bytes({0xF2, 0x55, 0x12}), 16);
    answer(code);
    put(bytes({0xF2, 0x55, 0x12}), 16);
    answer(QByteArray(16, '\0'));
    recorder.stop();
    QStringList codes;
    for (const CaptureRecord &r : readBack().records)
        if (r.packet.header.direction == Direction::Session) codes << decodeSessionInfo(r.packet.data).installationCode;
    EXPECT_EQ(codes, (QStringList{QString(), QStringLiteral("A-17"), QStringLiteral("ANL 1001/1")}));
}

TEST_F(Recorder, WhatIsWrittenReachesTheDiskWithinASecond)
{
    ASSERT_TRUE(recorder.start(path()));
    put(Hello);
    answer(HelloAnswer);
    EXPECT_EQ(readBack().records.size(), 1) << "buffered until the flush";
    time.advance(SessionRecorder::FlushMs);
    EXPECT_EQ(readBack().records.size(), 3);
    EXPECT_TRUE(recorder.isRecording());
}

TEST_F(Recorder, RotatesAtTheSizeAndEveryFileStartsWithTheSessionRecord)
{
    QSignalSpy files(&recorder, &SessionRecorder::fileChanged);
    QSignalSpy sizes(&recorder, &SessionRecorder::sizeChanged);
    recorder.setMaxBytes(200);
    ASSERT_TRUE(recorder.start(path()));
    for (int i = 0; i < 20; ++i) {
        put(LiftState, 16);
        answer(QByteArray(16, char(i)));
    }
    recorder.stop();

    ASSERT_GE(files.size(), 3);
    EXPECT_EQ(files.first().first().toString(), path(QStringLiteral("session-2.pcap")));
    QList<QByteArray> answersRead;
    qint64 total = 0;
    const QStringList names = QDir(dir.path()).entryList({QStringLiteral("*.pcap")}, QDir::Files, QDir::Name);
    EXPECT_EQ(names.size(), files.size() + 1);
    for (const QString &name : names) {
        EXPECT_LE(QFileInfo(dir.filePath(name)).size(), 200) << name.toStdString();
        total += QFileInfo(dir.filePath(name)).size();
        const Capture capture = readCaptureFile(dir.filePath(name));
        ASSERT_FALSE(capture.records.isEmpty());
        EXPECT_EQ(capture.records.first().packet.header.direction, Direction::Session);
    }
    // Files sort session-10 before session-2; the answers are counted, then ordered by their byte.
    for (const QString &name : names)
        for (const CaptureRecord &r : readCaptureFile(dir.filePath(name)).records)
            if (r.packet.header.outcome == Outcome::Answer) answersRead << r.packet.data;
    EXPECT_EQ(answersRead.size(), 20);
    EXPECT_EQ(recorder.size(), total);
    EXPECT_EQ(sizes.last().first().toLongLong(), total);
}

TEST_F(Recorder, AFullDiskStopsTheRecordingAndTheSessionGoesOn)
{
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    QSignalSpy stopped(&recorder, &SessionRecorder::stopped);
    EXPECT_FALSE(recorder.start(QStringLiteral("/dev/full")));
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_EQ(stopped.size(), 1);
    EXPECT_TRUE(stopped.first().first().toString().startsWith(QStringLiteral("/dev/full: "))) << stopped.first().first().toString().toStdString();

    EXPECT_TRUE(put(Hello));
    answer(HelloAnswer);
    EXPECT_EQ(answers, QList<QByteArray>{HelloAnswer});
}

TEST_F(Recorder, AWriteThatFailsLaterStopsOnceAndTheQueueKeepsAnswering)
{
    // A disk that fills during the session: the rotation's next file is /dev/full.
    const QString first = path(QStringLiteral("full.pcap"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path(QStringLiteral("full-2.pcap"))));
    QSignalSpy stopped(&recorder, &SessionRecorder::stopped);
    recorder.setMaxBytes(150);
    ASSERT_TRUE(recorder.start(first));
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(put(LiftState, 16));
        answer(QByteArray(16, char(i)));
        time.advance(SessionRecorder::FlushMs);
    }
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_EQ(stopped.size(), 1);
    EXPECT_FALSE(stopped.first().first().toString().isEmpty());
    EXPECT_EQ(answers.size(), 10);
    EXPECT_FALSE(readCaptureFile(first).records.isEmpty());
}

TEST_F(Recorder, NothingIsWrittenOrSignalledWhileNotRecording)
{
    QSignalSpy sizes(&recorder, &SessionRecorder::sizeChanged);
    put(Hello);
    answer(HelloAnswer);
    recorder.setInstallationCode(QStringLiteral("A"));
    recorder.stop();
    EXPECT_EQ(sizes.size(), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
