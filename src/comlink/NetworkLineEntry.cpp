// The entry point of the network lines' module (NetworkLineModule.h).
#include "NetworkLine.h"

extern "C" Q_DECL_EXPORT comlink::NetworkSerialLine *haltronMakeNetworkLine()
{
    return new comlink::NetworkLine;
}
