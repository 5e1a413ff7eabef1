#include "DeviceLine.h"

namespace comlink {

DeviceLine::DeviceLine()
{
    for (SerialLine *line : {static_cast<SerialLine *>(&m_device), static_cast<SerialLine *>(&m_network)}) {
        // Only the line in use speaks to the owner.
        line->onReadyRead = [this, line] {
            if (line == m_active && onReadyRead) onReadyRead();
        };
        line->onError = [this, line](const QString &text) {
            if (line == m_active && onError) onError(text);
        };
        line->onPeerReached = [this, line] {
            if (line == m_active && onPeerReached) onPeerReached();
        };
    }
}

DeviceLine::~DeviceLine()
{
    onReadyRead = nullptr;
    onError = nullptr;
    onPeerReached = nullptr;
}

bool DeviceLine::open(const QString &device, int baud)
{
    m_active->close();
    m_active = NetworkAddress::named(device) ? static_cast<SerialLine *>(&m_network) : &m_device;
    return m_active->open(device, baud);
}

void DeviceLine::setProblemTexts(const PortProblemTexts &texts)
{
    m_device.setProblemTexts(texts);
    m_network.setProblemTexts(texts);
}

}  // namespace comlink
