#include "record/CaptureReader.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace record;

namespace {

// A pcap file built by hand, in either byte order and stamp resolution.
struct FileBuilder {
    bool bigEndian = false;
    bool nanoseconds = false;
    quint32 linkType = LinkType;
    QByteArray bytes;

    void word(quint32 v)
    {
        char b[4];
        if (bigEndian) qToBigEndian(v, b);
        else qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    FileBuilder &header()
    {
        word(nanoseconds ? 0xA1B23C4D : 0xA1B2C3D4);
        word(2 | (4u << 16));  // version 2.4, as two 16-bit halves
        word(0);
        word(0);
        word(65535);
        word(linkType);
        return *this;
    }
    FileBuilder &packet(quint32 seconds, quint32 fraction, const QByteArray &data, int claimed = -1)
    {
        word(seconds);
        word(fraction);
        word(claimed < 0 ? quint32(data.size()) : quint32(claimed));
        word(quint32(data.size()));
        bytes.append(data);
        return *this;
    }
};

const QByteArray Request = encodePacket(Packet{{Direction::ToController, Route::Cable401, NoMember, Outcome::Sent}, "\xF1\x60"});
const QByteArray Answer = encodePacket(Packet{{Direction::FromController, Route::Cable401, NoMember, Outcome::Answer}, QByteArray(16, 'x')});

TEST(CaptureReader, ReadsEitherByteOrderAndStampResolution)
{
    for (bool big : {false, true})
        for (bool nano : {false, true}) {
            FileBuilder f;
            f.bigEndian = big;
            f.nanoseconds = nano;
            f.header().packet(100, nano ? 5000 : 5, Request).packet(101, 0, Answer);
            const Capture c = readCapture(f.bytes);
            EXPECT_TRUE(c.problem.isEmpty()) << big << nano;
            ASSERT_EQ(c.records.size(), 2) << big << nano;
            EXPECT_EQ(c.records[0].timeUs, 100000005);
            EXPECT_EQ(c.records[0].packet.data, QByteArray("\xF1\x60"));
            EXPECT_EQ(c.records[1].packet.header.outcome, Outcome::Answer);
        }
}

TEST(CaptureReader, KeepsWhatCameBeforeADamagedEnd)
{
    FileBuilder whole;
    whole.header().packet(1, 0, Request).packet(2, 0, Answer);
    const struct {
        const char *what;
        QByteArray bytes;
        int records;
        bool problem;
    } cases[] = {
        {"empty", QByteArray(), 0, true},
        {"half a file header", whole.bytes.left(10), 0, true},
        {"only the file header", whole.bytes.left(24), 0, false},
        {"last packet header cut", whole.bytes.left(whole.bytes.size() - Answer.size() - 5), 1, true},
        {"last packet data cut", whole.bytes.left(whole.bytes.size() - 3), 1, true},
        {"garbage after the file header", whole.bytes.left(24) + QByteArray(40, '\xEE'), 0, true},
        {"not pcap", QByteArray(64, 'A'), 0, true},
    };
    for (const auto &c : cases) {
        const Capture capture = readCapture(c.bytes);
        EXPECT_EQ(capture.records.size(), c.records) << c.what;
        EXPECT_EQ(!capture.problem.isEmpty(), c.problem) << c.what;
    }
}

TEST(CaptureReader, RefusesOtherLinkTypesAndCountsForeignPackets)
{
    FileBuilder ethernet;
    ethernet.linkType = 1;
    ethernet.header().packet(1, 0, Request);
    EXPECT_TRUE(readCapture(ethernet.bytes).records.isEmpty());
    EXPECT_FALSE(readCapture(ethernet.bytes).problem.isEmpty());

    FileBuilder mixed;
    mixed.header().packet(1, 0, "abc").packet(2, 0, Request).packet(3, 0, QByteArray(12, '\x07'));
    const Capture capture = readCapture(mixed.bytes);
    EXPECT_TRUE(capture.problem.isEmpty());
    EXPECT_EQ(capture.records.size(), 1);
    EXPECT_EQ(capture.foreignPackets, 2);
}

TEST(CaptureReader, AHugeLengthStopsWithoutReadingPastTheEnd)
{
    FileBuilder f;
    f.header().packet(1, 0, Request);
    f.packet(2, 0, Answer, 0x7FFFFFFF);
    const Capture capture = readCapture(f.bytes);
    EXPECT_EQ(capture.records.size(), 1);
    EXPECT_FALSE(capture.problem.isEmpty());
}

}  // namespace
