#pragma once

#include "Figures.h"

#include <QString>

namespace bench {

// Seconds a parameter-set read takes on the framed route to device, after the
// link is up: through the modem dialogue on a device path (the stand-in's
// modem), connected at once on a device server's address. Invalid when the
// link or the read failed; the reason is in the detail.
Figure framedParameterSetRead(const QString &device);

}  // namespace bench
