#pragma once

#include "monitor/FramedSession.h"
#include "monitor/LinkState.h"
#include "monitor/TransferControl.h"

#include <functional>

namespace comlink {
class ComPort;
}
namespace protocol {
class ControllerChannel;
class TransferQueue;
}

namespace monitorview {

// The transfer queue, the port's link state and the framed link as the monitor
// uses them. Ending the session belongs to the program, which passes it in.
class MonitorLinks : public monitor::TransferControl, public monitor::LinkState, public monitor::FramedSession {
public:
    MonitorLinks(protocol::TransferQueue &queue, protocol::ControllerChannel &channel, const comlink::ComPort &port,
                 std::function<void()> stopSession);

    bool flushQueue() override;
    bool mayInterrupt() override;
    void dropAll() override;
    void transferStart(int ms) override;
    bool isLinked() const override;
    void stopSession() override;

private:
    protocol::TransferQueue &m_queue;
    protocol::ControllerChannel &m_channel;
    const comlink::ComPort &m_port;
    std::function<void()> m_stopSession;
};

}  // namespace monitorview
