#include "CapturePacket.h"

#include <QList>

namespace record {

QByteArray encodePacket(const Packet &packet)
{
    // The length field holds 16 bits; a telegram is never near that.
    const QByteArray data = packet.data.left(0xFFFF);
    QByteArray bytes;
    bytes.reserve(HeaderSize + data.size());
    bytes.append(char(HeaderVersion));
    bytes.append(char(packet.header.direction));
    bytes.append(char(packet.header.route));
    bytes.append(char(packet.header.member));
    bytes.append(char(packet.header.outcome));
    bytes.append(char(0));
    bytes.append(char(data.size() >> 8));
    bytes.append(char(data.size() & 0xFF));
    bytes.append(data);
    return bytes;
}

std::optional<Packet> decodePacket(const QByteArray &bytes)
{
    if (bytes.size() < HeaderSize) return std::nullopt;
    const auto at = [&bytes](int i) { return quint8(bytes[i]); };
    if (at(0) != HeaderVersion) return std::nullopt;
    if (at(1) > quint8(Direction::FromController) || at(2) > quint8(Route::Network) ||
        at(4) > quint8(Outcome::TimedOut))
        return std::nullopt;
    if (at(3) > 3 && at(3) != NoMember) return std::nullopt;
    Packet packet;
    packet.header.direction = Direction(at(1));
    packet.header.route = Route(at(2));
    packet.header.member = at(3);
    packet.header.outcome = Outcome(at(4));
    const int length = (at(6) << 8) | at(7);
    packet.data = bytes.mid(HeaderSize, length);
    return packet;
}

quint8 memberOf(const QByteArray &telegram)
{
    if (telegram.size() < 4 || quint8(telegram[0]) != 0xF0 || quint8(telegram[1]) != 0x10 || quint8(telegram[2]) != 0x70)
        return NoMember;
    const quint8 member = quint8(telegram[3]);
    return member <= 3 ? member : NoMember;
}

QByteArray encodeSessionInfo(const SessionInfo &info)
{
    // One line each: a line break inside a value would start a false key.
    const auto line = [](const char *key, const QString &value) {
        QString flat = value;
        flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        return QByteArray(key) + '=' + flat.toUtf8() + '\n';
    };
    return line("code", info.installationCode) + line("version", info.programVersion) + line("route", info.route);
}

SessionInfo decodeSessionInfo(const QByteArray &data)
{
    SessionInfo info;
    for (const QByteArray &line : data.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "code") info.installationCode = value;
        else if (key == "version") info.programVersion = value;
        else if (key == "route") info.route = value;
    }
    return info;
}

}  // namespace record
