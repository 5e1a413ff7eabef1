#pragma once

#include "LampWindow.h"
#include "comlink/ComPort.h"

#include <QObject>

namespace panels {

// The lamp window shows the port: the connection as it stands when the window
// is shown, and the line states while it is visible. The port feeds the lamps
// only meanwhile, and lets go of them when the window goes.
inline void feedLampsFromPort(LampWindow &window, comlink::ComPort &port)
{
    QObject::connect(&window, &LampWindow::showingLeds, &port,
                     [&window, &port] { window.lamps().setConnected(port.isConnected()); });
    QObject::connect(&window, &LampWindow::lampsVisibleChanged, &port, [&window, &port](bool visible) {
        if (visible) port.lineWatch().watch(window.lamps().lineLights());
        else port.lineWatch().unwatch(window.lamps().lineLights());
    });
}

}  // namespace panels
