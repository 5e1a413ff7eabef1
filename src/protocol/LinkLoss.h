#pragma once

#include "ControllerChannel.h"
#include "TransferQueue.h"
#include "comlink/ComPort.h"

#include <QObject>

namespace protocol {

// The chosen group member ends with its link: a new link, possibly to another
// installation, starts at the group controller, and so does the line after a
// hang-up or a loss. Connected before anyone greets a new link, so the
// greeting already goes to the group controller.
//
// A lost link drops every queued request at once, so each owner hears of it
// and none waits for an answer that cannot come.
inline void endWithTheLink(TransferQueue &queue, ControllerChannel &channel, comlink::ComPort &port)
{
    QObject::connect(&port, &comlink::ComPort::linkChanged, &channel, [&channel] { channel.linkEnded(); });
    QObject::connect(&port, &comlink::ComPort::linkLost, &port, [&queue] { queue.linkLost(); });
}

}  // namespace protocol
