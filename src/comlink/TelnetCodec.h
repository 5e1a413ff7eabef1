#pragma once

#include <QByteArray>

#include "comlink/SerialLine.h"

#include <array>
#include <optional>

namespace comlink {

// The serial settings a client asks the device server for at connect.
struct RemotePortSettings {
    qint32 baud = 19200;
    int dataBits = 8;
    char parity = 'N';   // 'N', 'O', 'E', 'M', 'S'
    int stopBits = 1;    // 1 or 2
    bool rtsCts = true;  // hardware flow control, else none
    bool operator==(const RemotePortSettings &) const = default;
};

enum class FlowControl { None, XonXoff, Hardware };

// What the device server said it set, field by field; a field stays empty
// until the server has answered for it.
struct ConfirmedSettings {
    std::optional<qint32> baud = {};
    std::optional<int> dataBits = {};
    std::optional<char> parity = {};      // 'N', 'O', 'E', 'M', 'S'
    std::optional<double> stopBits = {};  // 1, 1.5 or 2
    std::optional<FlowControl> flow = {};
    bool operator==(const ConfirmedSettings &) const = default;
};

// The telnet layer of a network serial line with the COM port option: what
// the client sends, and the received stream taken apart into data, answers
// to the server's requests and the server's reports. Bytes only, so the
// socket's owner decides when to read and write.
class TelnetCodec {
public:
    // The longest sub-negotiation kept; a longer one is dropped unread.
    static constexpr int MaxSubNegotiation = 64;

    // What the client sends first: binary and suppress-go-ahead both ways,
    // the COM port option, the port's settings and the modem-state mask.
    QByteArray opening(const RemotePortSettings &settings);
    // The two halves of the opening: the options asked for, and the port's
    // settings, which a server takes only once it agreed to the COM port option.
    QByteArray negotiation();
    static QByteArray portSettings(const RemotePortSettings &settings);
    // Data to send: every FF doubled.
    static QByteArray escape(const QByteArray &data);
    // Feeds bytes as they arrive, in any split, and returns the data among
    // them. An incomplete command is kept for the next call.
    QByteArray decode(const QByteArray &received);
    // Answers the server's requests need, to be written before any further
    // data; empty when none.
    QByteArray takeReplies();
    // The modem lines from the last modem-state report (known after the first).
    ControlLines modemLines() const { return m_modemLines; }
    ConfirmedSettings confirmed() const { return m_confirmed; }
    bool comPortAccepted() const;
    bool comPortRefused() const { return m_comPortRefused; }
    // The server's WILL BINARY and DO BINARY both hold.
    bool binaryBothWays() const;
    // Empties the server's receive buffer, transmit buffer or both; empty
    // when neither is asked for.
    static QByteArray purgeRequest(bool receiveBuffer, bool transmitBuffer);

private:
    enum class Parse : quint8 { Data, Command, Option, Sub, SubCommand };
    // Where one side of one option stands: we asked and wait, or it holds.
    enum class Agreement : quint8 { No, Asked, Yes };
    struct OptionSide {
        Agreement state = Agreement::No;
        bool refusalSent = false;
    };

    void command(quint8 byte);
    void negotiate(quint8 verb, quint8 option);
    void keepSubByte(char c);
    void subNegotiation();
    void comPortReport(quint8 code, const QByteArray &value);

    Parse m_parse = Parse::Data;
    quint8 m_verb = 0;
    QByteArray m_sub;
    QByteArray m_replies;
    // Indexed by option: DO/DONT speak of ours, WILL/WONT of theirs.
    std::array<OptionSide, 256> m_ours{}, m_theirs{};
    bool m_comPortRefused = false;
    ControlLines m_modemLines;
    ConfirmedSettings m_confirmed;
};

}  // namespace comlink
