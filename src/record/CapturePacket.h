#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// What one packet of a session recording holds: a header of eight bytes,
// then the telegram as it went on or came off the line.
//
//   0  version (1)
//   1  direction: 0 session record, 1 to the controller, 2 from the controller
//   2  route: 0 unknown, 1 401 cable, 2 framed, 3 network
//   3  group member 0..3, FF none
//   4  outcome: 0 sent, 1 answer, 2 refused, 3 dropped, 4 timed out
//   5  reserved, 0
//   6  telegram length, high byte first
//
// A request that ends without an answer gets a record from the controller's
// side in place of the answer, holding the request's telegram again, so the
// record stands on its own. The session record holds "key=value" lines.
namespace record {

// pcap's first user link type (DLT_USER0): no one else's data lives there.
constexpr int LinkType = 147;
constexpr quint8 HeaderVersion = 1;
constexpr int HeaderSize = 8;
constexpr quint8 NoMember = 0xFF;

enum class Direction : quint8 { Session = 0, ToController = 1, FromController = 2 };
enum class Route : quint8 { Unknown = 0, Cable401 = 1, Framed = 2, Network = 3 };
enum class Outcome : quint8 { Sent = 0, Answer = 1, Refused = 2, Dropped = 3, TimedOut = 4 };

struct PacketHeader {
    Direction direction = Direction::ToController;
    Route route = Route::Unknown;
    quint8 member = NoMember;
    Outcome outcome = Outcome::Sent;
};

struct Packet {
    PacketHeader header;
    QByteArray data;
};

QByteArray encodePacket(const Packet &packet);
// Empty for a packet shorter than the header, of another version or with
// values outside the lists above. A length field longer than the data left
// gives the bytes there are.
std::optional<Packet> decodePacket(const QByteArray &bytes);

// The group member a telegram goes to: k of the prefix F0 10 70 k, else NoMember.
quint8 memberOf(const QByteArray &telegram);

// What the session record says; any field may be empty.
struct SessionInfo {
    QString installationCode;
    QString programVersion;
    QString route;
};

QByteArray encodeSessionInfo(const SessionInfo &info);
// Unknown keys and lines without "=" are passed over.
SessionInfo decodeSessionInfo(const QByteArray &data);

}  // namespace record
