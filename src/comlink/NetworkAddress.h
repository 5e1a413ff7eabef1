#pragma once

#include <QString>

#include <optional>

namespace comlink {

// Where a network line goes: "tcp://host:port" (bytes as they are) or
// "rfc2217://host:port" (telnet with the COM port option).
struct NetworkAddress {
    enum class Kind { Raw, Rfc2217 };
    Kind kind = Kind::Raw;
    QString host;
    quint16 port = 0;

    // Whether a device name is meant as a network address (well formed or not).
    static bool named(const QString &device);
    // nullopt for a malformed address: no host, no port, or a port outside 1..65535.
    static std::optional<NetworkAddress> parse(const QString &device);
};

}  // namespace comlink
