#include "TcpServerLine.h"

namespace sim {

TcpServerLine::TcpServerLine()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
}

TcpServerLine::~TcpServerLine()
{
    onReadyRead = nullptr;
    close();
}

bool TcpServerLine::open(const QString &device, int)
{
    close();
    bool ok = false;
    const int port = device.toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        m_error = QStringLiteral("%1: not a TCP port").arg(device);
        return false;
    }
    if (!m_server.listen(QHostAddress::LocalHost, quint16(port))) {
        m_error = QStringLiteral("127.0.0.1:%1: %2").arg(port).arg(m_server.errorString());
        return false;
    }
    return true;
}

void TcpServerLine::close()
{
    if (m_client) m_client->abort();
    m_server.close();
}

QString TcpServerLine::address() const
{
    return QStringLiteral("tcp://127.0.0.1:%1").arg(m_server.serverPort());
}

void TcpServerLine::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The newest client wins: the one before may be a connection its
        // program already dropped, whose end has not reached us yet.
        if (m_client) {
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = socket;
        socket->setParent(&m_server);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] {
            if (onReadyRead) onReadyRead();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

qint64 TcpServerLine::write(const QByteArray &data)
{
    if (m_client && m_client->state() == QAbstractSocket::ConnectedState) m_client->write(data);
    return data.size();
}

QByteArray TcpServerLine::read(qint64 maxBytes)
{
    return m_client && maxBytes > 0 ? m_client->read(maxBytes) : QByteArray();
}

}  // namespace sim
