#pragma once

#include "comlink/TelnetCodec.h"

#include <QList>

#include <ostream>

namespace testsupport {

// All a telnet codec tells after a feed, so that one feed can be compared
// with another (the tests and the fuzz target).
struct TelnetOutcome {
    QByteArray data, replies;
    comlink::ControlLines lines;
    comlink::ConfirmedSettings confirmed;
    bool binary = false, accepted = false, refused = false;
    bool operator==(const TelnetOutcome &) const = default;
};

// A fresh codec, with the default opening sent when opened, fed the reads in turn.
inline TelnetOutcome feedTelnet(const QList<QByteArray> &reads, bool opened = true)
{
    comlink::TelnetCodec codec;
    if (opened) codec.opening({});
    TelnetOutcome o;
    for (const QByteArray &read : reads) {
        o.data += codec.decode(read);
        o.replies += codec.takeReplies();
    }
    o.lines = codec.modemLines();
    o.confirmed = codec.confirmed();
    o.binary = codec.binaryBothWays();
    o.accepted = codec.comPortAccepted();
    o.refused = codec.comPortRefused();
    return o;
}

inline void PrintTo(const TelnetOutcome &o, std::ostream *os)
{
    *os << "data [" << o.data.toHex(' ').toStdString() << "] replies [" << o.replies.toHex(' ').toStdString()
        << "] lines " << (o.lines.known ? "known" : "unknown") << " dcd " << o.lines.dcd << " dsr " << o.lines.dsr
        << " cts " << o.lines.cts << " ri " << o.lines.ring << " baud " << o.confirmed.baud.value_or(-1)
        << " binary " << o.binary << " accepted " << o.accepted << " refused " << o.refused;
}

}  // namespace testsupport
