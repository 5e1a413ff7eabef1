#include "ControllerChannel.h"

#include "Codes.h"
#include "TransferQueue.h"

namespace protocol {

namespace {
bool isMember(int member) { return member >= 0 && member <= 3; }
}  // namespace

// The write's own way onto the line, past the refusal that holds everyone else off.
class ControllerChannel::Hold : public core::WriteHold {
public:
    explicit Hold(ControllerChannel &owner) : core::WriteHold(owner), m_owner(owner) {}
    ~Hold() override { m_owner.release(); }
    bool putTo(int member, core::Request request) override { return m_owner.enqueue(member, std::move(request)); }

private:
    ControllerChannel &m_owner;
};

ControllerChannel::ControllerChannel(TransferQueue &queue) : m_queue(queue) {}

ControllerChannel::~ControllerChannel() = default;

bool ControllerChannel::setMember(int member)
{
    const int chosen = isMember(member) ? member : Unrouted;
    if (chosen == m_member) return true;
    if (!mayInterrupt()) return false;
    m_member = chosen;
    emit memberChanged(m_member);
    return true;
}

void ControllerChannel::linkEnded()
{
    if (m_member == Unrouted) return;
    m_member = Unrouted;
    emit memberChanged(m_member);
}

bool ControllerChannel::putTo(int member, core::Request request)
{
    if (writing()) {
        emit refused(routedTo(member, request.telegram));
        return false;
    }
    return enqueue(member, std::move(request));
}

bool ControllerChannel::enqueue(int member, core::Request request)
{
    request.telegram = routedTo(member, request.telegram);
    const QByteArray telegram = request.telegram;
    if (!m_queue.transferPut(std::move(request))) {
        emit refused(telegram);
        return false;
    }
    emit queued(telegram);
    return true;
}

std::unique_ptr<core::WriteHold> ControllerChannel::holdForWrite(const QString &what)
{
    if (writing()) {
        emit interruptRefused(m_writeName);
        return nullptr;
    }
    m_writeName = what;
    ++m_holds;
    emit writingChanged(true);
    return std::make_unique<Hold>(*this);
}

void ControllerChannel::release()
{
    if (m_holds == 0 || --m_holds > 0) return;
    m_writeName.clear();
    emit writingChanged(false);
}

bool ControllerChannel::mayInterrupt()
{
    if (!writing()) return true;
    emit interruptRefused(m_writeName);
    return false;
}

bool ControllerChannel::flush()
{
    if (!mayInterrupt()) return false;
    m_queue.transferFlush();
    return true;
}

}  // namespace protocol
