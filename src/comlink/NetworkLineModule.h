#pragma once

#include "comlink/PortChoice.h"
#include "comlink/SerialLine.h"
#include "comlink/TelnetCodec.h"

#include <memory>

namespace comlink {

// A device server's port over TCP (NetworkLine) as the program holds it. The
// line and the network libraries it needs live in a module of their own,
// loaded at the first network open: a start on a cable does not pay for them.
class NetworkSerialLine : public SerialLine {
public:
    // The serial settings asked of an RFC 2217 server at each connect.
    virtual void setRemoteSettings(const RemotePortSettings &settings) = 0;
    virtual void setProblemTexts(const PortProblemTexts &texts) = 0;
};

// The module's one entry point: a new line, owned by the caller.
using NetworkLineMaker = NetworkSerialLine *(*)();
inline constexpr char NetworkLineMakerName[] = "haltronMakeNetworkLine";
inline constexpr char NetworkLineModuleFile[] = "haltron-network.so";

// A new network line from the module; nullptr and the loader's words in
// *error when the module cannot be loaded.
std::unique_ptr<NetworkSerialLine> makeNetworkLine(QString *error);

}  // namespace comlink
