#include "FramedRead.h"

#include "comlink/ComPort.h"
#include "comlink/DeviceLine.h"
#include "comlink/FramedLink.h"
#include "comlink/ModemControl.h"
#include "core/LanguageTexts.h"
#include "core/Timer.h"
#include "protocol/ControllerChannel.h"
#include "protocol/FramedRoute.h"
#include "protocol/LinkLoss.h"
#include "protocol/TransferQueue.h"
#include "sysmod/ParameterSet.h"
#include "sysmod/ParameterSetTransfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace bench {

namespace {

bool runUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() >= limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The program's framed route, wired as the main window wires it.
struct FramedStack {
    core::QtTimerFactory timers;
    comlink::DeviceLine serial;
    comlink::ComPort port{serial, timers};
    comlink::FramedLink framedLink{port, timers};
    comlink::ModemControl control{port, framedLink, timers};
    protocol::TransferQueue queue{timers};
    protocol::FramedRoute route{framedLink, port};
    protocol::ControllerChannel channel{queue};

    explicit FramedStack(const QString &device)
    {
        port.setConfiguredDevice(device);
        queue.setMode(1);
        queue.setRoute(&route);
        protocol::endWithTheLink(queue, channel, port);
    }
    ~FramedStack() { port.portHalt(); }

    QString link()
    {
        if (!port.openPort(1)) return port.lastOpenError();
        bool linked = false;
        QString error;
        control.dial(QStringLiteral("0815"), [&](const QString &) { linked = true; }, [&](const QString &text) { error = text; });
        if (!runUntil([&] { return linked || !error.isEmpty(); }, 30000)) return QStringLiteral("no link within 30 s");
        return error;
    }
};

struct NoTransferLine final : sysmod::TransferLine {
    void transferFlush() override {}
    int swapLineTimeout(int newMs) override { return newMs; }
};

struct NumberTexts final : core::LanguageTexts {
    QString text(const QString &, int number) const override { return QString::number(number); }
    QString text(const QString &, const QString &ident) const override { return ident; }
};

}  // namespace

Figure framedParameterSetRead(const QString &device)
{
    Figure figure{.name = QStringLiteral("framed sysmod read"), .asFactor = true};
    FramedStack stack(device);
    if (const QString error = stack.link(); !error.isEmpty()) {
        figure.valid = false;
        figure.detail = device + QStringLiteral(": ") + error;
        return figure;
    }
    sysmod::ParameterSet image;
    NoTransferLine line;
    NumberTexts texts;
    sysmod::ParameterSetTransfer transfer(image, stack.channel, stack.timers, line, texts);
    QString success, failure;
    QElapsedTimer wall;
    wall.start();
    transfer.loadFromQRx([&](const QString &t) { success = t; }, [&](const QString &t) { failure = t; }, nullptr, nullptr);
    const bool done = runUntil([&] { return !success.isEmpty() || !failure.isEmpty(); }, 120000);
    figure.value = wall.nsecsElapsed() / 1e9;
    figure.valid = done && failure.isEmpty();
    figure.detail = QString::asprintf("%.2f s on %s", figure.value, qPrintable(device));
    if (!figure.valid) figure.detail += QStringLiteral("; FAILED ") + failure;
    return figure;
}

}  // namespace bench
