#pragma once

#include "comlink/NetworkAddress.h"
#include "comlink/NetworkLineModule.h"

#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace comlink {

// The serial line of a device server, carried over TCP. open() starts the
// connection and returns at once, so nothing waits on the network; what is
// written meanwhile goes out once the far end is reached (onPeerReached).
// A connection that fails or drops is a lost line (onError), with the reason
// in the user's words.
class NetworkLine : public NetworkSerialLine {
public:
    static constexpr int ConnectTimeoutMs = 10000;
    // How long an RFC 2217 server may take to answer the negotiation before the data goes anyway.
    static constexpr int NegotiationTimeoutMs = 2000;
    // A peer that takes no data and answers no keep-alive for this long is gone.
    static constexpr int PeerSilenceMs = 10000;

    NetworkLine();
    ~NetworkLine() override;

    bool open(const QString &device, int baud = 19200) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    QString errorText() const override { return m_error; }
    bool peerReached() const override { return m_open && m_reached; }
    bool isNetwork() const override { return true; }

    qint64 write(const QByteArray &data) override;
    QByteArray read(qint64 maxBytes) override;
    qint64 bytesAvailable() const override { return m_received.size(); }

    // A device server's DTR is its own business: nothing to set here (not an error).
    bool setDtr(bool) override { return false; }
    // From the server's modem-state notifications (RFC 2217); a raw line has none.
    ControlLines controlLines() const override;

    void setRemoteSettings(const RemotePortSettings &settings) override { m_settings = settings; }
    void setProblemTexts(const PortProblemTexts &texts) override { m_texts = texts; }
    // What the server said it applied, once it answered.
    const TelnetCodec *telnet() const { return m_telnet ? &*m_telnet : nullptr; }

    // The user's words for a socket's failure; systemText is the socket's own description.
    static QString failureText(QAbstractSocket::SocketError error, const QString &device, const QString &systemText,
                               const PortProblemTexts &texts);

private:
    void socketConnected();
    void socketReadable();
    void socketFailed(QAbstractSocket::SocketError error);
    void negotiated();
    void fail(const QString &text);
    void sendNow(const QByteArray &data);

    QTcpSocket m_socket;
    QTimer m_connectTimer;
    QTimer m_negotiationTimer;
    QString m_device;
    QString m_error;
    PortProblemTexts m_texts;
    RemotePortSettings m_settings;
    std::optional<TelnetCodec> m_telnet;
    bool m_open = false;
    bool m_reached = false;
    bool m_settingsSent = false;  // the port's settings follow the server's agreement to the COM port option
    QByteArray m_received;  // data bytes not yet read by the owner
    QByteArray m_waiting;   // written before the far end was reached
};

}  // namespace comlink
