#include "MonitorLinks.h"

#include "comlink/ComPort.h"
#include "protocol/ControllerChannel.h"
#include "protocol/TransferQueue.h"

namespace monitorview {

MonitorLinks::MonitorLinks(protocol::TransferQueue &queue, protocol::ControllerChannel &channel,
                           const comlink::ComPort &port, std::function<void()> stopSession)
    : m_queue(queue), m_channel(channel), m_port(port), m_stopSession(std::move(stopSession))
{
}

bool MonitorLinks::flushQueue() { return m_channel.flush(); }
bool MonitorLinks::mayInterrupt() { return m_channel.mayInterrupt(); }
void MonitorLinks::dropAll() { m_queue.transferFlush(); }
void MonitorLinks::transferStart(int ms) { m_queue.transferStart(ms); }
bool MonitorLinks::isLinked() const { return m_port.isLinked(); }

void MonitorLinks::stopSession() { if (m_stopSession) m_stopSession(); }

}  // namespace monitorview
