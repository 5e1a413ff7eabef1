#include "DeviceLine.h"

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

NetworkLine &DeviceLine::network()
{
    if (!m_network) {
        m_network = std::make_unique<NetworkLine>();
        m_network->setProblemTexts(m_texts);
        if (m_remoteSettings) m_network->setRemoteSettings(*m_remoteSettings);
        follow(*m_network);
    }
    return *m_network;
}

bool DeviceLine::open(const QString &device, int baud)
{
    m_active->close();
    m_active = NetworkAddress::named(device) ? static_cast<SerialLine *>(&network()) : &m_device;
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
