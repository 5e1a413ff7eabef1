#include "NetworkLine.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace comlink {

namespace {
// The kernel notices a vanished peer only after hours by default; a service
// engineer should hear of it within seconds.
void watchPeer(qintptr handle)
{
    const int fd = int(handle);
    const int on = 1, idle = 5, interval = 2, probes = 3, userTimeout = NetworkLine::PeerSilenceMs;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
}
}  // namespace

NetworkLine::NetworkLine()
{
    m_connectTimer.setSingleShot(true);
    m_negotiationTimer.setSingleShot(true);
    QObject::connect(&m_connectTimer, &QTimer::timeout, &m_socket,
                     [this] { fail(m_texts.connectTimeout.arg(m_device).arg(ConnectTimeoutMs / 1000)); });
    QObject::connect(&m_negotiationTimer, &QTimer::timeout, &m_socket, [this] { negotiated(); });
    QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, [this] { socketConnected(); });
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { socketReadable(); });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_socket,
                     [this](QAbstractSocket::SocketError error) { socketFailed(error); });
}

NetworkLine::~NetworkLine()
{
    onReadyRead = nullptr;
    onError = nullptr;
    onPeerReached = nullptr;
    close();
}

bool NetworkLine::open(const QString &device, int baud)
{
    close();
    m_error.clear();
    m_device = device;
    const std::optional<NetworkAddress> address = NetworkAddress::parse(device);
    if (!address) {
        m_error = m_texts.badAddress.arg(device);
        return false;
    }
    Q_UNUSED(baud);  // a device server's speed is asked for in the remote settings
    if (address->kind == NetworkAddress::Kind::Rfc2217) m_telnet.emplace();
    m_open = true;
    m_connectTimer.start(ConnectTimeoutMs);
    m_socket.connectToHost(address->host, address->port);
    return true;
}

void NetworkLine::close()
{
    m_connectTimer.stop();
    m_negotiationTimer.stop();
    m_open = m_reached = m_settingsSent = false;
    m_telnet.reset();
    m_received.clear();
    m_waiting.clear();
    m_socket.abort();
}

void NetworkLine::socketConnected()
{
    m_connectTimer.stop();
    // The direct cable's driver exchanges one byte at a time: no coalescing.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    watchPeer(m_socket.socketDescriptor());
    if (!m_telnet) {
        negotiated();
        return;
    }
    // Data waits until the server agreed to binary mode, or it might read a CR as a line end;
    // the port's settings wait for its agreement to the COM port option.
    m_socket.write(m_telnet->negotiation());
    m_negotiationTimer.start(NegotiationTimeoutMs);
}

void NetworkLine::negotiated()
{
    if (!m_open || m_reached) return;
    m_negotiationTimer.stop();
    m_reached = true;
    if (!m_waiting.isEmpty()) sendNow(std::exchange(m_waiting, {}));
    if (onPeerReached) onPeerReached();
}

qint64 NetworkLine::write(const QByteArray &data)
{
    if (!m_open) return -1;
    if (m_reached) sendNow(data);
    else m_waiting += data;
    return data.size();
}

void NetworkLine::sendNow(const QByteArray &data)
{
    m_socket.write(m_telnet ? TelnetCodec::escape(data) : data);
}

QByteArray NetworkLine::read(qint64 maxBytes)
{
    if (maxBytes <= 0) return {};
    const QByteArray data = m_received.left(maxBytes);
    m_received.remove(0, data.size());
    return data;
}

void NetworkLine::socketReadable()
{
    const QByteArray bytes = m_socket.readAll();
    if (!m_open || bytes.isEmpty()) return;
    if (!m_telnet) {
        m_received += bytes;
    } else {
        m_received += m_telnet->decode(bytes);
        const QByteArray replies = m_telnet->takeReplies();
        if (!replies.isEmpty()) m_socket.write(replies);
        if (!m_settingsSent && m_telnet->comPortAccepted()) {
            m_settingsSent = true;
            m_socket.write(TelnetCodec::portSettings(m_settings) + TelnetCodec::purgeRequest(true, true));
        }
        if (m_telnet->binaryBothWays() && (m_settingsSent || m_telnet->comPortRefused())) negotiated();
    }
    if (!m_received.isEmpty() && onReadyRead) onReadyRead();
}

ControlLines NetworkLine::controlLines() const
{
    if (!m_open) return {.whyUnknown = QStringLiteral("port closed")};
    if (!m_telnet)
        return {.whyUnknown = QStringLiteral("%1: a raw network line carries no modem lines").arg(m_device)};
    const ControlLines lines = m_telnet->modemLines();
    if (lines.known) return lines;
    return {.whyUnknown = QStringLiteral("%1: the device server has not reported its modem lines").arg(m_device)};
}

QString NetworkLine::failureText(QAbstractSocket::SocketError error, const QString &device, const QString &systemText,
                                 const PortProblemTexts &texts)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return texts.refused.arg(device);
    case QAbstractSocket::HostNotFoundError: return texts.unknownHost.arg(device);
    case QAbstractSocket::RemoteHostClosedError: return texts.closedByPeer.arg(device);
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError: return texts.peerSilent.arg(device, systemText);
    default: return QStringLiteral("%1: %2").arg(device, systemText);
    }
}

void NetworkLine::socketFailed(QAbstractSocket::SocketError error)
{
    if (m_open) fail(failureText(error, m_device, m_socket.errorString(), m_texts));
}

void NetworkLine::fail(const QString &text)
{
    if (!m_open) return;
    m_error = text;
    close();
    if (onError) onError(text);
}

}  // namespace comlink
