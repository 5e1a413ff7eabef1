#pragma once

#include "MainController.h"
#include "comlink/ComPort.h"
#include "protocol/TransferQueue.h"

#include <QPointer>

namespace shell {

// The port and the queue report to the main window's controller: the line
// lamp follows the port opening and closing, the port panel shows the
// port's texts, the message field the queue's errors. The controller goes
// before the port does, so every report checks that it is still there.
inline void wireMainController(MainController &controller, comlink::ComPort &port, protocol::TransferQueue &queue)
{
    QPointer<MainController> main(&controller);
    port.addAfterOpenHandler([main] { if (main) main->portOpened(); });
    port.addAfterCloseHandler([main] { if (main) main->portClosed(); });
    QObject::connect(&port, &comlink::ComPort::portTextChanged, &controller, &MainController::showPortText);
    QObject::connect(&queue, &protocol::TransferQueue::queueError, &controller, &MainController::queueError);
}

}  // namespace shell
