#include "comlink/TelnetCodec.h"

#include "core/Bytes.h"
#include "TelnetFeed.h"

#include <gtest/gtest.h>

using comlink::ConfirmedSettings;
using comlink::ControlLines;
using comlink::FlowControl;
using comlink::RemotePortSettings;
using comlink::TelnetCodec;
using testsupport::feedTelnet;
using testsupport::TelnetOutcome;

namespace {

QByteArray hex(const char *text) { return core::fromHexText(QString::fromLatin1(text)); }

// The server's answers to the default opening, as a device server sends them
// after agreeing to the COM port option: 19200 8N1 with hardware flow.
constexpr const char *SettingsAnswered = "FF FA 2C 65 00 00 4B 00 FF F0  FF FA 2C 66 08 FF F0  FF FA 2C 67 01 FF F0"
                                         "FF FA 2C 68 01 FF F0  FF FA 2C 69 03 FF F0";
// Its negotiation on connect: binary and suppress-go-ahead both ways, echo, the COM port option.
constexpr const char *ServerNegotiation = "FF FD 00 FF FB 00 FF FD 03 FF FB 03 FF FB 01 FF FD 2C";

const ConfirmedSettings DefaultConfirmed{19200, 8, 'N', 1.0, FlowControl::Hardware};

TEST(TelnetCodec, ClientCommandsAreTheseBytes)
{
    struct Case {
        const char *name;
        QByteArray sent;
        const char *expected;
    };
    const char *negotiation = "FF FB 00 FF FD 00 FF FB 03 FF FD 03 FF FB 2C";
    const auto opening = [](const RemotePortSettings &settings) { return TelnetCodec().opening(settings); };
    const Case cases[] = {
        {"19200 8N1 RTS/CTS", opening({}),
         "FF FB 00 FF FD 00 FF FB 03 FF FD 03 FF FB 2C  FF FA 2C 01 00 00 4B 00 FF F0  FF FA 2C 02 08 FF F0"
         "FF FA 2C 03 01 FF F0  FF FA 2C 04 01 FF F0  FF FA 2C 05 03 FF F0  FF FA 2C 0B FF FF FF F0"},
        // 65280 is 00 00 FF 00: the FF inside the value goes out doubled.
        {"65280 7E2 no flow", opening({65280, 7, 'E', 2, false}),
         "FF FB 00 FF FD 00 FF FB 03 FF FD 03 FF FB 2C  FF FA 2C 01 00 00 FF FF 00 FF F0  FF FA 2C 02 07 FF F0"
         "FF FA 2C 03 03 FF F0  FF FA 2C 04 02 FF F0  FF FA 2C 05 01 FF F0  FF FA 2C 0B FF FF FF F0"},
        {"115200 5O1", opening({115200, 5, 'O', 1, true}).mid(15, 24),
         "FF FA 2C 01 00 01 C2 00 FF F0  FF FA 2C 02 05 FF F0  FF FA 2C 03 02 FF F0"},
        {"mark", opening({.parity = 'M'}).mid(15 + 10 + 7, 7), "FF FA 2C 03 04 FF F0"},
        {"space", opening({.parity = 'S'}).mid(15 + 10 + 7, 7), "FF FA 2C 03 05 FF F0"},
        // What the server cannot take is sent as 0, its request for the current value.
        {"impossible settings", opening({-1, 9, 'X', 3, true}).mid(15, 31),
         "FF FA 2C 01 00 00 00 00 FF F0  FF FA 2C 02 00 FF F0  FF FA 2C 03 00 FF F0  FF FA 2C 04 00 FF F0"},
        {"negotiation leads any opening", opening({.baud = 300}).left(15), negotiation},
        {"purge receive buffer", TelnetCodec::purgeRequest(true, false), "FF FA 2C 0C 01 FF F0"},
        {"purge transmit buffer", TelnetCodec::purgeRequest(false, true), "FF FA 2C 0C 02 FF F0"},
        {"purge both", TelnetCodec::purgeRequest(true, true), "FF FA 2C 0C 03 FF F0"},
        {"purge nothing", TelnetCodec::purgeRequest(false, false), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sent, hex(c.expected));
    }
}

TEST(TelnetCodec, AnswersTheServersNegotiationOnlyWhereItChangesSomething)
{
    struct Case {
        const char *name;
        bool opened;
        QList<QByteArray> server;
        const char *data;
        const char *replies;
        bool binary, accepted, refused;
        ConfirmedSettings confirmed = {};
    };
    const QByteArray connect = hex(ServerNegotiation) + hex(SettingsAnswered) + hex("41 42");
    const Case cases[] = {
        // Everything but echo answers what we asked: only DONT ECHO goes back.
        {"device server on connect", true, {connect}, "41 42", "FF FE 01", true, true, false, DefaultConfirmed},
        {"the same negotiation again", true, {connect, connect}, "41 42 41 42", "FF FE 01", true, true, false,
         DefaultConfirmed},
        // Refusals of what we asked are answers themselves.
        {"server refuses COM port and binary", true, {hex("FF FE 2C FF FC 00 FF FE 00 FF FC 03 41")}, "41", "",
         false, false, true},
        // Giving up what was agreed is acknowledged once; asking for it again agrees again.
        {"server drops binary after agreeing", true,
         {hex("FF FD 00 FF FB 00 FF FE 00 FF FE 00 FF FC 00 FF FC 00"), hex("FF FD 00")}, "",
         "FF FC 00 FF FE 00 FF FB 00", false, false, false},
        // Without our opening each request is answered: what we take agreed, the rest refused, each once.
        {"server asks first", false,
         {hex("FF FD 00 FF FB 03 FF FD 2C FF FD 18 FF FB 01 FF FB 2C FF FD 18 FF FB 01 FF FD 00")}, "",
         "FF FB 00 FF FD 03 FF FB 2C FF FC 18 FF FE 01 FF FE 2C", false, true, false},
        {"COM port accepted after a refusal", true, {hex("FF FE 2C FF FD 2C")}, "", "FF FB 2C", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TelnetOutcome o = feedTelnet(c.server, c.opened);
        EXPECT_EQ(o.data, hex(c.data));
        EXPECT_EQ(o.replies, hex(c.replies));
        EXPECT_EQ(o.binary, c.binary);
        EXPECT_EQ(o.accepted, c.accepted);
        EXPECT_EQ(o.refused, c.refused);
        EXPECT_TRUE(o.confirmed == c.confirmed);
    }
}

TEST(TelnetCodec, DoublesFFOutAndUndoublesItInAcrossReads)
{
    EXPECT_EQ(TelnetCodec::escape({}), QByteArray());
    EXPECT_EQ(TelnetCodec::escape(hex("41 FF 42 FF FF 00")), hex("41 FF FF 42 FF FF FF FF 00"));
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) everyByte.append(char(b));
    const TelnetOutcome roundTrip = feedTelnet({TelnetCodec::escape(everyByte)});
    EXPECT_EQ(roundTrip.data, everyByte);
    EXPECT_EQ(roundTrip.replies, QByteArray());

    // Each read and the data it must give at once.
    struct Read {
        const char *received, *data;
    };
    struct Case {
        const char *name;
        QList<Read> reads;
        const char *replies = "";
    };
    const Case cases[] = {
        {"FF FF split", {{"41 FF", "41"}, {"FF 42", "FF 42"}}},
        {"lone IACs", {{"FF", ""}, {"FF", "FF"}, {"FF", ""}, {"FF", "FF"}}},
        {"IAC ending a read, a command after it", {{"41 FF", "41"}, {"FD 18 42", "42"}}, "FF FC 18"},
        {"IAC and verb ending a read", {{"41 FF FB", "41"}, {"01", ""}, {"42", "42"}}, "FF FE 01"},
        {"two-byte command split", {{"41 FF", "41"}, {"F1 42", "42"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TelnetCodec codec;
        codec.opening({});
        QByteArray replies;
        for (const Read &read : c.reads) {
            EXPECT_EQ(codec.decode(hex(read.received)), hex(read.data)) << "after " << read.received;
            replies += codec.takeReplies();
        }
        EXPECT_EQ(replies, hex(c.replies));
    }
}

TEST(TelnetCodec, SubNegotiationsSplitAtAnyPointDecodeAlike)
{
    // Data with a doubled FF, a baud with FF in it, modem state, echo offered, more data.
    const QByteArray stream = hex("41 FF FF  FF FA 2C 65 00 00 FF FF 00 FF F0  42  FF FA 2C 6B B0 FF F0"
                                  "FF FA 2C 66 07 FF F0  FF FB 01  FF FA 2C 67 03 FF F0  43");
    const TelnetOutcome whole = feedTelnet({stream});
    EXPECT_EQ(whole.data, hex("41 FF 42 43"));
    EXPECT_EQ(whole.replies, hex("FF FE 01"));
    EXPECT_EQ(whole.lines, (ControlLines{.known = true, .dcd = true, .dsr = true, .cts = true}));
    EXPECT_TRUE(whole.confirmed == (ConfirmedSettings{.baud = 65280, .dataBits = 7, .parity = 'E'}));

    for (qsizetype i = 0; i <= stream.size(); ++i) {
        for (qsizetype j = i; j <= stream.size(); ++j) {
            ASSERT_EQ(feedTelnet({stream.left(i), stream.mid(i, j - i), stream.mid(j)}), whole)
                << "split at " << i << ", " << j;
        }
    }
    QList<QByteArray> bytes;
    for (const char c : stream) bytes.append(QByteArray(1, c));
    EXPECT_EQ(feedTelnet(bytes), whole);
}

TEST(TelnetCodec, GarbageIsSkippedAndTheDataAfterItKept)
{
    struct Case {
        const char *name;
        const char *received;
        const char *data;
        const char *replies = "";
    };
    const Case cases[] = {
        {"two-byte commands and unknown ones", "41 FF F1 42 FF F9 43 FF F6 44 FF 05 45 FF F0 46 FF F2 47",
         "41 42 43 44 45 46 47"},
        {"other options' sub-negotiations", "FF FA 18 01 FF FF 00 FF F0 41 FF FA 1F 00 50 00 18 FF F0 42", "41 42"},
        {"empty sub-negotiations", "FF FA FF F0 FF FA 2C FF F0 FF FA 2C 6B FF F0 41", "41"},
        // Values of the wrong length or out of range, client codes from the server, reports we ignore.
        {"malformed COM port answers",
         "FF FA 2C 65 00 4B 00 FF F0  FF FA 2C 65 00 00 00 4B 00 FF F0  FF FA 2C 65 00 00 00 00 FF F0"
         "FF FA 2C 65 FF FF FF FF FF FF FF FF FF F0  FF FA 2C 66 09 FF F0  FF FA 2C 66 08 08 FF F0"
         "FF FA 2C 67 00 FF F0  FF FA 2C 67 06 FF F0  FF FA 2C 68 04 FF F0  FF FA 2C 69 08 FF F0"
         "FF FA 2C 6B B0 B0 FF F0  FF FA 2C 01 00 00 4B 00 FF F0  FF FA 2C 6A 10 FF F0  41",
         "41"},
        // Never closed: the command after it is taken as one.
        {"sub-negotiation cut by a command", "FF FA 2C 65 00 FF FB 01 41", "41", "FF FE 01"},
        {"options nobody knows", "FF FB F0 FF FD FF FF FC 99 41", "41", "FF FE F0 FF FC FF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TelnetOutcome o = feedTelnet({hex(c.received)});
        EXPECT_EQ(o.data, hex(c.data));
        EXPECT_EQ(o.replies, hex(c.replies));
        EXPECT_TRUE(o.confirmed == ConfirmedSettings{});
        EXPECT_FALSE(o.lines.known);
    }

    // A sub-negotiation that never ends is given up after its bound; what
    // comes after it is data, and the next one is read again.
    TelnetCodec codec;
    const QByteArray endless = hex("FF FA 2C") + QByteArray(100000, 'U');
    const QByteArray data = codec.decode(endless + hex("FF F0 41"));
    EXPECT_EQ(data, QByteArray(100000 - TelnetCodec::MaxSubNegotiation, 'U') + "A");
    EXPECT_EQ(codec.decode(hex("FF FA 2C 6B 10 FF F0 42")), "B");
    EXPECT_EQ(codec.modemLines(), (ControlLines{.known = true, .cts = true}));
}

TEST(TelnetCodec, ModemStateReportsReachTheModemLines)
{
    TelnetCodec codec;
    codec.opening({});
    EXPECT_FALSE(codec.modemLines().known);
    struct Case {
        const char *state;
        ControlLines lines;
    };
    const Case cases[] = {
        {"80", {.known = true, .dcd = true}},
        {"40", {.known = true, .ring = true}},
        {"20", {.known = true, .dsr = true}},
        {"10", {.known = true, .cts = true}},
        {"0F", {.known = true}},  // deltas alone
        {"FF FF", {.known = true, .dcd = true, .dsr = true, .cts = true, .ring = true}},
        {"B1", {.known = true, .dcd = true, .dsr = true, .cts = true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(codec.decode(hex("FF FA 2C 6B ") + hex(c.state) + hex("FF F0 41")), "A");
        EXPECT_EQ(codec.modemLines(), c.lines);
    }
    EXPECT_EQ(codec.takeReplies(), QByteArray());
}

}  // namespace
