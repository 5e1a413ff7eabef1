#include "comlink/TelnetCodec.h"

#include <QtEndian>

#include <cstring>

namespace comlink {

namespace {

// Telnet commands (RFC 854); the four verbs follow each other, as decode relies on.
enum Command : quint8 { Se = 0xF0, Sb = 0xFA, Will, Wont, Do, Dont, Iac };
static_assert(Iac == 0xFF && Will == 0xFB);

// Options.
constexpr quint8 Binary = 0;
constexpr quint8 SuppressGoAhead = 3;
constexpr quint8 ComPortOption = 44;

// COM port commands as the client sends them (RFC 2217); the server answers
// with the same code plus ServerOffset.
constexpr quint8 SetBaudRate = 1;
constexpr quint8 SetDataSize = 2;
constexpr quint8 SetParity = 3;
constexpr quint8 SetStopSize = 4;
constexpr quint8 SetControl = 5;
constexpr quint8 NotifyModemState = 7;
constexpr quint8 SetModemStateMask = 11;
constexpr quint8 PurgeData = 12;
constexpr quint8 ServerOffset = 100;

// Parity in the order of its codes 1 to 5.
constexpr char Parities[] = "NOEMS";

QByteArray comPortCommand(quint8 code, const QByteArray &value)
{
    QByteArray out;
    out.append(char(Iac)).append(char(Sb)).append(char(ComPortOption)).append(char(code));
    out.append(TelnetCodec::escape(value));
    out.append(char(Iac)).append(char(Se));
    return out;
}

QByteArray oneByte(int value) { return QByteArray(1, char(quint8(value))); }

}  // namespace

QByteArray TelnetCodec::opening(const RemotePortSettings &settings)
{
    return negotiation() + portSettings(settings);
}

QByteArray TelnetCodec::negotiation()
{
    QByteArray out;
    const auto ask = [&](quint8 verb, quint8 option) {
        OptionSide &side = verb == Will ? m_ours[option] : m_theirs[option];
        // Asking again for what already holds would not change it.
        if (side.state == Agreement::No) side.state = Agreement::Asked;
        out.append(char(Iac)).append(char(verb)).append(char(option));
    };
    ask(Will, Binary);
    ask(Do, Binary);
    ask(Will, SuppressGoAhead);
    ask(Do, SuppressGoAhead);
    ask(Will, ComPortOption);
    return out;
}

QByteArray TelnetCodec::portSettings(const RemotePortSettings &settings)
{
    QByteArray out;
    // A value the server cannot take goes out as 0, which asks for its current one instead.
    QByteArray baud(4, '\0');
    qToBigEndian<qint32>(qMax(settings.baud, 0), baud.data());
    const int dataBits = settings.dataBits >= 5 && settings.dataBits <= 8 ? settings.dataBits : 0;
    const char *parity = settings.parity ? std::strchr(Parities, settings.parity) : nullptr;
    const int stopBits = settings.stopBits == 1 || settings.stopBits == 2 ? settings.stopBits : 0;
    out.append(comPortCommand(SetBaudRate, baud));
    out.append(comPortCommand(SetDataSize, oneByte(dataBits)));
    out.append(comPortCommand(SetParity, oneByte(parity ? parity - Parities + 1 : 0)));
    out.append(comPortCommand(SetStopSize, oneByte(stopBits)));
    out.append(comPortCommand(SetControl, oneByte(settings.rtsCts ? 3 : 1)));
    // Every modem line and every change of one.
    out.append(comPortCommand(SetModemStateMask, oneByte(0xFF)));
    return out;
}

QByteArray TelnetCodec::escape(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + data.count(char(Iac)));
    for (const char c : data) {
        out.append(c);
        if (quint8(c) == Iac) out.append(c);
    }
    return out;
}

QByteArray TelnetCodec::decode(const QByteArray &received)
{
    QByteArray data;
    data.reserve(received.size());
    for (const char c : received) {
        const quint8 byte = quint8(c);
        switch (m_parse) {
        case Parse::Data:
            if (byte == Iac) m_parse = Parse::Command;
            else data.append(c);
            break;
        case Parse::Command:
            if (byte == Iac) {
                data.append(c);
                m_parse = Parse::Data;
            } else {
                command(byte);
            }
            break;
        case Parse::Option:
            m_parse = Parse::Data;
            negotiate(m_verb, byte);
            break;
        case Parse::Sub:
            if (byte == Iac) m_parse = Parse::SubCommand;
            else keepSubByte(c);
            break;
        case Parse::SubCommand:
            if (byte == Iac) {
                m_parse = Parse::Sub;
                keepSubByte(c);
            } else if (byte == Se) {
                m_parse = Parse::Data;
                subNegotiation();
            } else {
                // The server never closed it; what follows is a command of its own.
                command(byte);
            }
            break;
        }
    }
    return data;
}

QByteArray TelnetCodec::takeReplies()
{
    QByteArray replies;
    replies.swap(m_replies);
    return replies;
}

bool TelnetCodec::comPortAccepted() const { return m_ours[ComPortOption].state == Agreement::Yes; }

bool TelnetCodec::binaryBothWays() const
{
    return m_ours[Binary].state == Agreement::Yes && m_theirs[Binary].state == Agreement::Yes;
}

QByteArray TelnetCodec::purgeRequest(bool receiveBuffer, bool transmitBuffer)
{
    const int which = (receiveBuffer ? 1 : 0) | (transmitBuffer ? 2 : 0);
    return which ? comPortCommand(PurgeData, oneByte(which)) : QByteArray();
}

void TelnetCodec::command(quint8 byte)
{
    m_parse = Parse::Data;
    if (byte >= Will && byte <= Dont) {
        m_verb = byte;
        m_parse = Parse::Option;
    } else if (byte == Sb) {
        m_sub.clear();
        m_parse = Parse::Sub;
    }
    // NOP, GA, AYT, a stray SE and bytes no command has carry nothing for a serial line.
}

void TelnetCodec::keepSubByte(char c)
{
    if (m_sub.size() < MaxSubNegotiation) {
        m_sub.append(c);
        return;
    }
    // Never closed: dropped, and what follows counts as data again.
    m_sub.clear();
    m_parse = Parse::Data;
}

void TelnetCodec::negotiate(quint8 verb, quint8 option)
{
    const bool ours = verb == Do || verb == Dont;
    const bool enable = verb == Do || verb == Will;
    OptionSide &side = ours ? m_ours[option] : m_theirs[option];
    const bool welcome = option == Binary || option == SuppressGoAhead || (ours && option == ComPortOption);
    if (ours && option == ComPortOption) m_comPortRefused = !enable;

    const auto reply = [&](quint8 answer) { m_replies.append(char(Iac)).append(char(answer)).append(char(option)); };
    if (!enable) {
        // A refusal of what we asked needs no answer; giving up what held does.
        if (side.state == Agreement::Yes) reply(ours ? Wont : Dont);
        side.state = Agreement::No;
    } else if (side.state == Agreement::Asked) {
        side.state = Agreement::Yes;  // the answer to our own request
    } else if (side.state == Agreement::No && welcome) {
        side.state = Agreement::Yes;
        reply(ours ? Will : Do);
    } else if (side.state == Agreement::No && !side.refusalSent) {
        // Refused once; a server that asks again gets no second answer, so nothing loops.
        side.refusalSent = true;
        reply(ours ? Wont : Dont);
    }
}

void TelnetCodec::subNegotiation()
{
    if (m_sub.size() < 2 || quint8(m_sub[0]) != ComPortOption) return;
    comPortReport(quint8(m_sub[1]), m_sub.mid(2));
}

void TelnetCodec::comPortReport(quint8 code, const QByteArray &value)
{
    if (code == ServerOffset + SetBaudRate) {
        if (value.size() != 4) return;
        const qint32 baud = qFromBigEndian<qint32>(value.constData());
        if (baud > 0) m_confirmed.baud = baud;
        return;
    }
    if (value.size() != 1) return;
    const int v = quint8(value[0]);
    switch (code) {
    case ServerOffset + SetDataSize:
        if (v >= 5 && v <= 8) m_confirmed.dataBits = v;
        break;
    case ServerOffset + SetParity:
        if (v >= 1 && v <= 5) m_confirmed.parity = Parities[v - 1];
        break;
    case ServerOffset + SetStopSize:
        if (v == 1 || v == 2) m_confirmed.stopBits = v;
        else if (v == 3) m_confirmed.stopBits = 1.5;
        break;
    case ServerOffset + SetControl:
        // Only the outbound flow settings; the same command also reports break, DTR and RTS.
        if (v == 1) m_confirmed.flow = FlowControl::None;
        else if (v == 2) m_confirmed.flow = FlowControl::XonXoff;
        else if (v == 3) m_confirmed.flow = FlowControl::Hardware;
        break;
    case ServerOffset + NotifyModemState:
        m_modemLines = ControlLines{.known = true, .dcd = (v & 0x80) != 0, .dsr = (v & 0x20) != 0,
                                    .cts = (v & 0x10) != 0, .ring = (v & 0x40) != 0};
        break;
    default:
        break;  // line state, signature, flow suspend and resume: nothing the line needs
    }
}

}  // namespace comlink
