#pragma once

#include "comlink/SerialLine.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace sim {

// The controller's serial port as a raw TCP device server shows it: it listens
// on 127.0.0.1 and carries the bytes of one client at a time, as they are. A
// new client takes the port over from the one before; what the controller
// sends with nobody connected is lost, as on a cable with nothing at its end.
class TcpServerLine : public comlink::SerialLine {
public:
    TcpServerLine();
    ~TcpServerLine() override;

    // device: the port to listen on ("0" picks a free one).
    bool open(const QString &device, int baud = 19200) override;
    void close() override;
    bool isOpen() const override { return m_server.isListening(); }
    QString errorText() const override { return m_error; }
    qint64 write(const QByteArray &data) override;
    QByteArray read(qint64 maxBytes) override;
    qint64 bytesAvailable() const override { return m_client ? m_client->bytesAvailable() : 0; }
    bool setDtr(bool) override { return false; }
    comlink::ControlLines controlLines() const override
    {
        return {.whyUnknown = QStringLiteral("raw network line without control lines")};
    }

    // "tcp://127.0.0.1:<port>", what the program is given.
    QString address() const;

private:
    void accept();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QString m_error;
};

}  // namespace sim
