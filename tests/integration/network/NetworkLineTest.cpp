// The network line against a scripted device server on 127.0.0.1: bytes as
// they are on a raw line, telnet escaping and negotiation on an RFC 2217
// line, the modem lines into the port's status lights, and each failure
// named in the user's words.

#include "comlink/ComPort.h"
#include "comlink/DeviceLine.h"
#include "comlink/LineLights.h"
#include "comlink/NetworkLine.h"
#include "core/Bytes.h"
#include "core/Timer.h"

#include "TestApp.h"

#include <QTcpServer>
#include <QTest>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

using comlink::NetworkLine;
using testsupport::waitFor;

constexpr char IAC = char(0xFF);

// The far end: takes one connection and keeps what it received.
struct DeviceServer {
    QTcpServer server;
    QTcpSocket *client = nullptr;
    QByteArray received;

    DeviceServer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            client = server.nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, client, [this] { received += client->readAll(); });
        });
    }
    QString address(const char *scheme) const { return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(server.serverPort()); }
    bool connected() { return waitFor([this] { return client != nullptr; }); }
    void send(const QByteArray &bytes)
    {
        client->write(bytes);
        client->flush();
    }
};

// What a device server answers to our opening: binary and SGA both ways, the COM port option.
const QByteArray ServerAgrees = core::bytes({0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x03, 0xFF, 0xFB, 0x03,
                                             0xFF, 0xFD, 0x2C});

struct NetworkLineTest : ::testing::Test {
    QCoreApplication &app = testsupport::testApp();  // before the sockets, which need its event loop
    DeviceServer server;
    NetworkLine line;
    QByteArray read;
    int reached = 0;
    QString error;

    void open(const char *scheme)
    {
        line.onReadyRead = [this] { read += line.read(line.bytesAvailable()); };
        line.onPeerReached = [this] { ++reached; };
        line.onError = [this](const QString &text) { error = text; };
        ASSERT_TRUE(line.open(server.address(scheme)));
        ASSERT_TRUE(server.connected());
    }
};

TEST_F(NetworkLineTest, ARawLineCarriesEveryByteAsItIsAndWhatWasWrittenBeforeTheConnection)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) all += char(b);
    line.onPeerReached = [this] { ++reached; };
    ASSERT_TRUE(line.open(server.address("tcp")));
    EXPECT_TRUE(line.isOpen());
    EXPECT_EQ(line.write(all), all.size());  // before the far end is reached: it waits
    ASSERT_TRUE(server.connected());
    ASSERT_TRUE(waitFor([&] { return server.received.size() >= all.size(); }));
    EXPECT_EQ(server.received, all);
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(line.peerReached());

    line.onReadyRead = [this] { read += line.read(line.bytesAvailable()); };
    server.send(all);
    ASSERT_TRUE(waitFor([&] { return read.size() >= all.size(); }));
    EXPECT_EQ(read, all);
    EXPECT_FALSE(line.controlLines().known);
    EXPECT_FALSE(line.setDtr(true));
}

TEST_F(NetworkLineTest, AnRfc2217LineNegotiatesFirstThenEscapesFfBothWays)
{
    open("rfc2217");
    const QByteArray data = core::bytes({0x01, 0xFF, 0x10, 0xFF});
    line.write(data);
    // The opening asks for binary, SGA and the COM port option, and nothing more until the server agrees.
    ASSERT_TRUE(waitFor([&] { return server.received.contains(core::bytes({0xFF, 0xFB, 0x2C})); }));
    EXPECT_EQ(server.received, core::bytes({0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x03, 0xFF, 0xFD, 0x03, 0xFF, 0xFB, 0x2C}));
    EXPECT_EQ(reached, 0);

    // Then the port's settings and a purge of both buffers, and only then the data, escaped.
    server.received.clear();
    server.send(ServerAgrees);
    ASSERT_TRUE(waitFor([&] { return reached == 1; }));
    const QByteArray baud = core::bytes({0xFF, 0xFA, 0x2C, 0x01, 0x00, 0x00, 0x4B, 0x00, 0xFF, 0xF0});
    const QByteArray purge = core::bytes({0xFF, 0xFA, 0x2C, 0x0C, 0x03, 0xFF, 0xF0});
    const QByteArray escaped = core::bytes({0x01, 0xFF, 0xFF, 0x10, 0xFF, 0xFF});
    ASSERT_TRUE(waitFor([&] { return server.received.contains(escaped); }));
    EXPECT_TRUE(server.received.startsWith(baud));
    EXPECT_LT(server.received.indexOf(purge), server.received.indexOf(escaped));

    // FF FF from the server is one FF, also split across two segments.
    server.send(core::bytes({0x20, 0xFF}));
    QTest::qWait(20);
    server.send(core::bytes({0xFF, 0x21}));
    ASSERT_TRUE(waitFor([&] { return read.size() >= 3; }));
    EXPECT_EQ(read, core::bytes({0x20, 0xFF, 0x21}));
}

TEST_F(NetworkLineTest, ModemStateNotificationsReachThePortsStatusLights)
{
    using Light = comlink::LineLights::Light;
    core::QtTimerFactory timers;
    comlink::LineLights lights(timers);
    comlink::DeviceLine device;
    comlink::ComPort port(device, timers);
    port.setConfiguredDevice(server.address("rfc2217"));
    ASSERT_TRUE(port.openPort(1));
    ASSERT_TRUE(server.connected());
    port.lineWatch().watch(lights);
    EXPECT_FALSE(lights.known(Light::Dcd));
    server.send(ServerAgrees + core::bytes({0xFF, 0xFA, 0x2C, 0x6B, 0xB0, 0xFF, 0xF0}));  // DCD, DSR, CTS
    ASSERT_TRUE(waitFor([&] { return lights.known(Light::Dcd); }, 3000));
    EXPECT_TRUE(lights.lit(Light::Dcd));
    EXPECT_TRUE(lights.lit(Light::Dsr));
    EXPECT_TRUE(lights.lit(Light::Cts));
    EXPECT_FALSE(lights.lit(Light::Ring));
    server.send(core::bytes({0xFF, 0xFA, 0x2C, 0x6B, 0x40, 0xFF, 0xF0}));  // only RI
    ASSERT_TRUE(waitFor([&] { return lights.lit(Light::Ring); }, 3000));
    EXPECT_FALSE(lights.lit(Light::Dcd));
    port.lineWatch().unwatch(lights);
}

TEST_F(NetworkLineTest, AServerThatEndsTheConnectionIsALostLine)
{
    open("tcp");
    ASSERT_TRUE(waitFor([&] { return reached == 1; }));
    server.client->close();
    ASSERT_TRUE(waitFor([&] { return !error.isEmpty(); }));
    EXPECT_EQ(error, server.address("tcp") + QStringLiteral(": Verbindung vom Geräteserver beendet"));
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(line.write("x"), -1);
}

TEST_F(NetworkLineTest, ARefusedConnectionAndABadAddressAreNamed)
{
    const QString address = server.address("tcp");
    server.server.close();  // nobody listens there now
    line.onError = [this](const QString &text) { error = text; };
    ASSERT_TRUE(line.open(address));
    ASSERT_TRUE(waitFor([&] { return !error.isEmpty(); }));
    EXPECT_EQ(error, address + QStringLiteral(": Verbindung abgewiesen: läuft der Geräteserver, stimmt der Port?"));
    EXPECT_FALSE(line.isOpen());

    EXPECT_FALSE(line.open(QStringLiteral("tcp://127.0.0.1")));
    EXPECT_EQ(line.errorText(), QStringLiteral("tcp://127.0.0.1: keine gültige Netzadresse: tcp://Rechner:Port oder rfc2217://Rechner:Port"));
}

TEST(NetworkLineTexts, EachSocketFailureHasItsOwnWords)
{
    const comlink::PortProblemTexts texts;
    const QString at = QStringLiteral("tcp://box:4001");
    const struct {
        QAbstractSocket::SocketError error;
        QString text;
    } cases[] = {
        {QAbstractSocket::ConnectionRefusedError, at + QStringLiteral(": Verbindung abgewiesen: läuft der Geräteserver, stimmt der Port?")},
        {QAbstractSocket::HostNotFoundError, at + QStringLiteral(": Rechner unbekannt: Namen prüfen")},
        {QAbstractSocket::RemoteHostClosedError, at + QStringLiteral(": Verbindung vom Geräteserver beendet")},
        {QAbstractSocket::SocketTimeoutError, at + QStringLiteral(": Gegenstelle antwortet nicht mehr (timed out)")},
        {QAbstractSocket::NetworkError, at + QStringLiteral(": Gegenstelle antwortet nicht mehr (timed out)")},
        {QAbstractSocket::UnknownSocketError, at + QStringLiteral(": timed out")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NetworkLine::failureText(c.error, at, QStringLiteral("timed out"), texts), c.text) << int(c.error);
    EXPECT_EQ(texts.connectTimeout.arg(at).arg(10), at + QStringLiteral(": keine Antwort nach 10 s: Adresse und Netz prüfen"));
}

}  // namespace
