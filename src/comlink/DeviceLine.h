#pragma once

#include "comlink/NetworkLineModule.h"
#include "comlink/QtSerialLine.h"

#include <memory>

namespace comlink {

// The program's line: a serial device, or a device server's port over the
// network when the name is an address ("tcp://host:port",
// "rfc2217://host:port"). Each open picks by the name; the owner sees one line.
class DeviceLine : public SerialLine {
public:
    DeviceLine();
    ~DeviceLine() override;

    bool open(const QString &device, int baud = 19200) override;
    void close() override { m_active->close(); }
    bool isOpen() const override { return m_active->isOpen(); }
    QString errorText() const override { return m_unavailable.isEmpty() ? m_active->errorText() : m_unavailable; }
    bool peerReached() const override { return m_active->peerReached(); }
    bool isNetwork() const override { return m_active->isNetwork(); }

    qint64 write(const QByteArray &data) override { return m_active->write(data); }
    QByteArray read(qint64 maxBytes) override { return m_active->read(maxBytes); }
    qint64 bytesAvailable() const override { return m_active->bytesAvailable(); }

    bool setDtr(bool on) override { return m_active->setDtr(on); }
    ControlLines controlLines() const override { return m_active->controlLines(); }
    QString lowLatencyText() const override { return m_active->lowLatencyText(); }
    bool startIdleExchange(quint8 byte, quint8 reply) override { return m_active->startIdleExchange(byte, reply); }
    IdleExchangeReport idleExchangeStatus() const override { return m_active->idleExchangeStatus(); }
    IdleExchangeReport stopIdleExchange() override { return m_active->stopIdleExchange(); }

    void setProblemTexts(const PortProblemTexts &texts);
    void setRemoteSettings(const RemotePortSettings &settings);

private:
    void follow(SerialLine &line);
    // nullptr, and why, when the network lines' module cannot be loaded.
    NetworkSerialLine *network(QString *why);

    QtSerialLine m_device;
    // Made at the first network open: a socket and its timers are not needed on a cable.
    std::unique_ptr<NetworkSerialLine> m_network;
    QString m_unavailable;  // why the last open found no network line
    PortProblemTexts m_texts;
    std::optional<RemotePortSettings> m_remoteSettings;
    SerialLine *m_active = &m_device;
};

}  // namespace comlink
