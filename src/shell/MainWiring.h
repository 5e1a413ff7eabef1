#pragma once

#include "MainController.h"
#include "comlink/ComPort.h"
#include "comlink/PortChoice.h"
#include "protocol/TransferQueue.h"

#include <QPointer>

namespace shell {

// The port and the queue report to the main window's controller: the line
// lamp follows the port opening and closing, the port panel names the
// open device, the message field the queue's errors. The controller goes
// before the port does, so every report checks that it is still there.
inline void wireMainController(MainController &controller, comlink::ComPort &port, protocol::TransferQueue &queue)
{
    QPointer<MainController> main(&controller);
    port.addAfterOpenHandler([main] { if (main) main->portOpened(); });
    port.addAfterCloseHandler([main] { if (main) main->portClosed(); });
    // The port panel names the device itself, not the COM number of the texts.
    QObject::connect(&port, &comlink::ComPort::portTextChanged, &controller, [&controller, &port](const QString &text) {
        const QString device = port.openDevice();
        controller.showPortText(device.isEmpty() ? text : comlink::devicePortText(text, device, comlink::adapterName(device)));
    });
    QObject::connect(&queue, &protocol::TransferQueue::queueError, &controller, &MainController::queueError);
}

}  // namespace shell
