#pragma once

// The monitor's queue control and link state over a real link stack: the
// queue flushes and starts, and the port says whether the link stands.

#include "comlink/ComPort.h"
#include "monitor/LinkState.h"
#include "monitor/TransferControl.h"
#include "protocol/ControllerChannel.h"
#include "protocol/TransferQueue.h"

// A flush the user asks for goes through the channel, which refuses it while a write holds the line.
struct QueueTransferControl : monitor::TransferControl {
    QueueTransferControl(protocol::TransferQueue &q, protocol::ControllerChannel &c) : queue(q), channel(c) {}
    protocol::TransferQueue &queue;
    protocol::ControllerChannel &channel;
    bool flushQueue() override { return channel.flush(); }
    bool mayInterrupt() override { return channel.mayInterrupt(); }
    void dropAll() override { queue.transferFlush(); }
    void transferStart(int ms) override { queue.transferStart(ms); }
};

struct PortLinkState : monitor::LinkState {
    explicit PortLinkState(const comlink::ComPort &p) : port(p) {}
    const comlink::ComPort &port;
    bool isLinked() const override { return port.isLinked(); }
};
