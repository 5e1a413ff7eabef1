#pragma once

#include "core/Transfer.h"

#include <QByteArray>

namespace monitor {

// The modem session as the monitor sees it: its end, when the controller
// does not answer the hello again after a link error.
class FramedSession {
public:
    virtual ~FramedSession() = default;
    virtual void stopSession() = 0;
};

}  // namespace monitor
