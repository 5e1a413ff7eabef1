#pragma once

#include <QByteArray>
#include <QString>

struct pcap;
struct pcap_dumper;

namespace record {

// A classic pcap file of our link type, written through libpcap. Every
// failure comes back as false with a text; the file is then closed.
class CaptureWriter {
public:
    // pcap's own headers: one for the file, one before each packet.
    static constexpr int FileHeaderSize = 24;
    static constexpr int RecordHeaderSize = 16;

    CaptureWriter();
    ~CaptureWriter();
    CaptureWriter(const CaptureWriter &) = delete;
    CaptureWriter &operator=(const CaptureWriter &) = delete;

    bool open(const QString &path);
    bool write(qint64 timeUs, const QByteArray &packet);
    // Hands what is buffered to the system.
    bool flush();
    void close();

    bool isOpen() const { return m_dumper != nullptr; }
    // Bytes written to this file so far, headers included.
    qint64 size() const { return m_size; }
    QString error() const { return m_error; }

private:
    bool fail(const QString &text);

    pcap *m_pcap = nullptr;
    pcap_dumper *m_dumper = nullptr;
    qint64 m_size = 0;
    QString m_error;
};

}  // namespace record
