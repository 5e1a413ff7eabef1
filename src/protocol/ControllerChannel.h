#pragma once

#include "core/Channel.h"

#include <QObject>
#include <QString>

namespace protocol {

class TransferQueue;

// The one way every part of the program reaches the controller: it adds the
// chosen group member's prefix F0 10 70 k and puts the request into the
// queue. Requests routed already (F0) and those for the group controller
// itself (C1) pass as they are.
//
// It is also the line's one owner: a chain that writes to the controller
// holds the line (holdForWrite) until it ends. Meanwhile only the write's own
// requests go out, and every flush and restart asked for elsewhere is refused
// here, in this one place.
class ControllerChannel : public QObject, public core::Channel {
    Q_OBJECT
public:
    explicit ControllerChannel(TransferQueue &queue);
    ~ControllerChannel() override;

    int member() const override { return m_member; }
    // A member outside 0..3 is the controller on the line itself. Refused
    // (false) while a write holds the line.
    bool setMember(int member);
    bool putTo(int member, core::Request request) override;
    std::unique_ptr<core::WriteHold> holdForWrite(const QString &what) override;

    // Every new link, hang-up and lost link: back to the group controller.
    // Cannot be refused: the link it chose is gone.
    void linkEnded();

    bool writing() const { return m_holds > 0; }
    // The write that holds the line, as the user reads it; empty when none.
    QString writeName() const { return m_writeName; }
    // Whatever would cut into a write (a restart of the monitor, a member
    // change, a reset) asks first: false while a write holds the line, and
    // the user is told what runs.
    bool mayInterrupt();
    // A flush asked for by the user or a restart: refused like an interrupt.
    bool flush();

signals:
    void memberChanged(int member);
    // A request was queued, as it goes on the line.
    void queued(const QByteArray &telegram);
    // The queue refused a request, routed as it would have gone.
    void refused(const QByteArray &telegram);
    // A write took the line (true) or let it go.
    void writingChanged(bool writing);
    // Something that would cut into the write `what` was refused.
    void interruptRefused(const QString &what);

private:
    class Hold;
    bool enqueue(int member, core::Request request);
    void release();

    TransferQueue &m_queue;
    int m_member = Unrouted;
    int m_holds = 0;
    QString m_writeName;
};

}  // namespace protocol
