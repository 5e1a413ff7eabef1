#include "DeviceLine.h"

#include "comlink/NetworkAddress.h"

namespace comlink {

DeviceLine::DeviceLine() { follow(m_device); }

DeviceLine::~DeviceLine()
{
    onReadyRead = nullptr;
    onError = nullptr;
    onPeerReached = nullptr;
}

// Only the line in use speaks to the owner.
void DeviceLine::follow(SerialLine &line)
{
    SerialLine *source = &line;
    line.onReadyRead = [this, source] {
        if (source == m_active && onReadyRead) onReadyRead();
    };
    line.onError = [this, source](const QString &text) {
        if (source == m_active && onError) onError(text);
    };
    line.onPeerReached = [this, source] {
        if (source == m_active && onPeerReached) onPeerReached();
    };
}

NetworkSerialLine *DeviceLine::network(QString *why)
{
    if (!m_network) {
        m_network = makeNetworkLine(why);
        if (!m_network) return nullptr;
        m_network->setProblemTexts(m_texts);
        if (m_remoteSettings) m_network->setRemoteSettings(*m_remoteSettings);
        follow(*m_network);
    }
    return m_network.get();
}

bool DeviceLine::open(const QString &device, int baud)
{
    m_active->close();
    m_unavailable.clear();
    QString why;
    if (!NetworkAddress::named(device)) {
        m_active = &m_device;
    } else if (NetworkSerialLine *line = network(&why)) {
        m_active = line;
    } else {
        m_active = &m_device;
        m_unavailable = m_texts.networkMissing.arg(device, why);
        return false;
    }
    return m_active->open(device, baud);
}

void DeviceLine::setProblemTexts(const PortProblemTexts &texts)
{
    m_texts = texts;
    m_device.setProblemTexts(texts);
    if (m_network) m_network->setProblemTexts(texts);
}

void DeviceLine::setRemoteSettings(const RemotePortSettings &settings)
{
    m_remoteSettings = settings;
    if (m_network) m_network->setRemoteSettings(settings);
}

}  // namespace comlink
