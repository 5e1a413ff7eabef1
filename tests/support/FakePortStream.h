#pragma once

#include "comlink/PortStream.h"

#include <functional>
#include <utility>

namespace testsupport {

// The port side of a framing layer, played by the test: what the layer sends
// is kept (and handed on when onSend is set), what the test feeds waits to be
// read, and the layer's reader is there to call.
struct FakePortStream : comlink::PortStream {
    bool sendString(const QByteArray &data) override
    {
        sent += data;
        return !onSend || onSend(data);
    }
    QByteArray readChars(int count) override
    {
        const QByteArray out = pending.left(count);
        pending.remove(0, out.size());
        return out;
    }
    void setRxHook(std::function<void(int count)> hook) override { rxHook = std::move(hook); }

    // One receive event carrying these bytes; false when no reader listens.
    bool feed(const QByteArray &data)
    {
        pending += data;
        if (!rxHook) return false;
        rxHook(int(pending.size()));
        return true;
    }
    QByteArray takeSent() { return std::exchange(sent, {}); }

    QByteArray sent, pending;
    std::function<void(int count)> rxHook;
    std::function<bool(const QByteArray &data)> onSend;
};

}  // namespace testsupport
