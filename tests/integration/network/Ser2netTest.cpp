// The network route through a real device server: ser2net in raw and in
// telnet (RFC 2217) mode in front of the stand-in's pseudo-terminal. Batch
// visits on both routes read what the cable reads, the monitor polls at its
// rates, a parameter set goes there and back with FF bytes in it, the port
// settings reach the device, and a server that goes away ends a visit with
// the reason.

#include "ModemLinkFixture.h"
#include "ProgramRun.h"
#include "Ser2net.h"
#include "LanguageFakes.h"
#include "SysModFakes.h"
#include "TestApp.h"

#include "comlink/DeviceLine.h"
#include "comlink/NetworkLine.h"
#include "sysmod/ParameterSet.h"
#include "sysmod/ParameterSetTransfer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using testsupport::waitFor;

// The readings of a batch log, from the start delay on, with the times masked.
QStringList readings(const QString &logFile)
{
    static const QRegularExpression time(QStringLiteral("\\d\\d[:.]\\d\\d[:.]\\d\\d(\\d\\d)?"));
    QStringList lines = runs::readText(logFile).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype start = lines.indexOf(QRegularExpression(QStringLiteral("^ Start-Verz.*")));
    lines = start < 0 ? QStringList{} : lines.mid(start);
    for (QString &line : lines) line.replace(time, QStringLiteral("<t>"));
    return lines;
}

struct Ser2netTest : ::testing::Test {
    void SetUp() override
    {
        testsupport::testApp();
        ASSERT_FALSE(Ser2net::program().isEmpty()) << "ser2net is missing: scripts/setup installs it";
        ASSERT_TRUE(dir.isValid());
    }
    // The stand-in (seed 1) behind ser2net; options as haltron-sim takes them.
    void serve(const QStringList &simOptions)
    {
        sim = std::make_unique<runs::SimProcess>(link, QStringList{QStringLiteral("--seed"), QStringLiteral("1")} + simOptions);
        ASSERT_TRUE(sim->start());
        if (server.process.state() == QProcess::NotRunning) {
            ASSERT_TRUE(server.start(link));
        }
    }
    // A batch visit to device; its log's name tells the case.
    runs::RunResult visit(const QString &device, const QString &name, const QString &methode = QStringLiteral("00001"))
    {
        const QString ini = runs::writeTestIni(dir, device, methode);
        return runs::runProgram(QStringList{QStringLiteral("/i=") + ini, QStringLiteral("/batch"), QStringLiteral("/f=") + logOf(name)},
                                90000);
    }
    QString logOf(const QString &name) const { return dir.filePath(name + QStringLiteral(".log")); }

    QTemporaryDir dir;
    QString link = dir.filePath(QStringLiteral("line"));
    std::unique_ptr<runs::SimProcess> sim;
    Ser2net server;
};

TEST_F(Ser2netTest, VisitsOnBothRoutesThroughBothKindsOfServerReadWhatTheCableReads)
{
    serve({});
    const auto cable = visit(link, QStringLiteral("cable"));
    ASSERT_EQ(cable.exitCode, 0) << cable.standardError.toStdString();
    const QStringList expected = readings(logOf(QStringLiteral("cable")));
    ASSERT_GT(expected.size(), 10);

    const struct { QString name, device, methode; QStringList sim; } cases[] = {
        {QStringLiteral("cable-raw"), server.raw(), QStringLiteral("00001"), {}},
        {QStringLiteral("cable-telnet"), server.telnet(), QStringLiteral("00001"), {}},
        {QStringLiteral("framed-raw"), server.raw(), QStringLiteral("01000"), {QStringLiteral("--framed")}},
        {QStringLiteral("framed-telnet"), server.telnet(), QStringLiteral("01000"), {QStringLiteral("--framed")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (!c.sim.isEmpty()) serve(c.sim);
        const auto result = visit(c.device, c.name, c.methode);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const QString log = runs::readText(logOf(c.name));
        EXPECT_EQ(readings(logOf(c.name)), expected) << log.toStdString();
        // The framed route connects where the modem would dial.
        if (c.methode == QLatin1String("01000")) {
            EXPECT_TRUE(log.contains(QStringLiteral(" VERBINDE: ") + c.device)) << log.toStdString();
        }
    }
}

TEST_F(Ser2netTest, AServerStoppedInTheMiddleOfAVisitEndsItWithTheReason)
{
    serve({QStringLiteral("--lifts"), QStringLiteral("3")});
    QProcess program;
    const QString log = logOf(QStringLiteral("stopped"));
    ASSERT_TRUE(runs::startProgram(program, {QStringLiteral("/i=") + runs::writeTestIni(dir, server.raw()), QStringLiteral("/batch"),
                                             QStringLiteral("/f=") + log, QStringLiteral("/g=0,1,2")}));
    ASSERT_TRUE(runs::waitForText(log, QStringLiteral("ANLAGENKENNUNG"), 30000)) << runs::readText(log).toStdString();
    server.stop();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString text = runs::readText(log);
    EXPECT_TRUE(text.contains(QStringLiteral(" *** Schnittstelle: %1: Verbindung vom Geräteserver beendet").arg(server.raw())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("-------------Ende BatchProcess------------"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("batch_gruppe 2"))) << "the visit went on after the line was lost";
}

TEST_F(Ser2netTest, TheMonitorPollsAtItsRatesThroughBothKindsOfServer)
{
    const QString traceFile = dir.filePath(QStringLiteral("sim.trace"));
    for (const bool telnet : {false, true}) {
        QFile::remove(traceFile);
        sim = std::make_unique<runs::SimProcess>(link, QStringList{QStringLiteral("--trace")});
        sim->traceFile = traceFile;
        ASSERT_TRUE(sim->start());
        if (server.process.state() == QProcess::NotRunning) {
            ASSERT_TRUE(server.start(link));
        }
        const QString device = telnet ? server.telnet() : server.raw();
        SCOPED_TRACE(device.toStdString());

        const QString ini = runs::writeTestIni(dir, device);
        runs::setIniValue(ini, QStringLiteral("unit43"), QStringLiteral("task"), QStringLiteral("63"));
        QProcess program;
        ASSERT_TRUE(runs::startProgram(program, {QStringLiteral("/i=") + ini}));
        const auto count = [&](const char *telegram) {
            return int(runs::readText(traceFile).count(QLatin1String(telegram) + QLatin1String(" ->")));
        };
        ASSERT_TRUE(runs::waitUntil([&] { return count("F1 60") >= 24; }, 40000)) << runs::readText(traceFile).toStdString();
        ::kill(pid_t(program.processId()), SIGINT);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 0);

        // Lift state and call lamps every visit, trip counter every other, hours and faults every fourth.
        const int state = count("F1 60");
        EXPECT_NEAR(count("F3 55 1C 00"), state, 2);
        EXPECT_NEAR(count("F1 40"), state / 2.0, 3);
        EXPECT_NEAR(count("F1 42"), state / 4.0, 3);
        EXPECT_NEAR(count("F3 55 07 00"), state / 4.0, 3);
    }
}

TEST_F(Ser2netTest, AParameterSetGoesThereAndBackByteForByteWithFfBytesOnTheFramedRoute)
{
    serve({QStringLiteral("--framed")});
    for (const QString &device : {server.raw(), server.telnet()}) {
        SCOPED_TRACE(device.toStdString());
        core::QtTimerFactory timers;
        comlink::DeviceLine line;
        ModemStack pc(line, timers, device);
        pc.panel.initClick();
        ASSERT_TRUE(waitFor([&] { return pc.session.modemReady(); }, 10000)) << qPrintable(pc.panel.status());
        pc.panel.dialClick();
        ASSERT_TRUE(waitFor([&] { return pc.panel.connected(); }, 15000)) << qPrintable(pc.panel.report());

        sysmod::ParameterSet image;
        FakeTransferLine transferLine;
        NumberTexts texts;
        sysmod::ParameterSetTransfer transfer(image, pc.channel, timers, transferLine, texts);
        const auto run = [&](auto start) {
            QString success, failure;
            start([&](const QString &t) { success = t; }, [&](const QString &t) { failure = t; });
            EXPECT_TRUE(waitFor([&] { return !success.isEmpty() || !failure.isEmpty(); }, 60000));
            return failure;
        };
        const auto read = [&] {
            return run([&](auto ok, auto fail) { transfer.loadFromQRx(ok, fail, nullptr, nullptr); });
        };
        ASSERT_EQ(read(), QString());
        // FF in the data: the framing and the telnet layer must both carry it.
        for (int at : {20, 21, 100, 500}) image.setByte(at, 0xFF);
        ASSERT_GE(image.imageData().count(char(0xFF)), 4);
        ASSERT_EQ(run([&](auto ok, auto fail) { transfer.saveToQRx(ok, fail, nullptr, nullptr); }), QString());
        const QByteArray sent = image.imageData();  // with the check sum the transfer wrote
        image.setByte(20, 0x00);
        // The controller restarts after taking a parameter set, and the framed link may still
        // time out the reset telegram it never answers: read again once it is back.
        QString failure = QStringLiteral("not read");
        for (int attempt = 0; attempt < 4 && !failure.isEmpty(); ++attempt) {
            waitFor([] { return false; }, sim::CommandSet::RestartMs);
            failure = read();
        }
        ASSERT_EQ(failure, QString());
        EXPECT_EQ(image.imageData(), sent);

        pc.panel.hangUpClick();
        pc.session.sessionHalt({});
        // ser2net lets go of the device a moment after the connection ends.
        waitFor([] { return false; }, 1000);
    }
}

TEST_F(Ser2netTest, ThePortSettingsReachTheDeviceThroughRfc2217)
{
    serve({});
    const QString pty = QFileInfo(link).symLinkTarget();
    comlink::NetworkLine line;
    line.setRemoteSettings({9600, 7, 'E', 2, false});
    bool reached = false;
    line.onPeerReached = [&] { reached = true; };
    ASSERT_TRUE(line.open(server.telnet()));
    ASSERT_TRUE(waitFor([&] { return reached; }, 5000));

    // The pseudo-terminal's settings as ser2net applied them. The kernel keeps a
    // pseudo-terminal at eight bits without parity; those two the server confirms below.
    const int fd = ::open(QFile::encodeName(pty).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << pty.toStdString();
    termios settings{};
    const auto applied = [&] {
        return ::tcgetattr(fd, &settings) == 0 && cfgetospeed(&settings) == B9600 && (settings.c_cflag & CSTOPB);
    };
    EXPECT_TRUE(waitFor(applied, 5000)) << "speed " << cfgetospeed(&settings) << " cflag " << std::hex << settings.c_cflag;
    ::close(fd);
    // And the server said so.
    ASSERT_TRUE(line.isOpen()) << line.errorText().toStdString();
    ASSERT_TRUE(waitFor([&] { return line.telnet()->confirmed().stopBits.has_value(); }, 3000));
    const comlink::ConfirmedSettings confirmed = line.telnet()->confirmed();
    EXPECT_EQ(confirmed.baud, 9600);
    EXPECT_EQ(confirmed.dataBits, 7);
    EXPECT_EQ(confirmed.parity, 'E');
    EXPECT_EQ(confirmed.stopBits, 2.0);
}

}  // namespace

namespace {

// haltron-sim --tcp: the stand-in as its own raw device server, for the demo and quick checks.
TEST(StandInOverTcp, VisitsOnBothRoutesReadTheController)
{
    testsupport::testApp();
    QTemporaryDir dir;
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "framed" : "401");
        QProcess sim;
        QStringList options{QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--seed"), QStringLiteral("1"),
                            QStringLiteral("--traffic"), QStringLiteral("0"), QStringLiteral("--fault-minutes"), QStringLiteral("0")};
        if (framed) options << QStringLiteral("--framed");
        sim.start(QStringLiteral(HALTRON_SIM), options);
        ASSERT_TRUE(sim.waitForReadyRead(10000));
        const QString address = QString::fromLatin1(sim.readLine()).trimmed();
        ASSERT_TRUE(address.startsWith(QLatin1String("tcp://127.0.0.1:"))) << address.toStdString();

        const QString log = dir.filePath(QStringLiteral("visit.log"));
        QFile::remove(log);
        const QString ini = runs::writeTestIni(dir, address, framed ? QStringLiteral("01000") : QStringLiteral("00001"));
        const auto result = runs::runProgram({QStringLiteral("/i=") + ini, QStringLiteral("/batch"), QStringLiteral("/f=") + log}, 60000);
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const QString text = runs::readText(log);
        EXPECT_TRUE(text.contains(QString::fromUtf8("   : FAHRTEN.ZÄHLER: 150294"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("   : 8 Fehler gespeichert"))) << text.toStdString();
        sim.kill();
        sim.waitForFinished(5000);
    }
}

}  // namespace
