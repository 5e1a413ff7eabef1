#include "CaptureReader.h"

#include <QFile>

namespace record {

namespace {

constexpr int FileHeaderSize = 24;
constexpr int RecordHeaderSize = 16;
// Far above any telegram, and above libpcap's own snapshot limit.
constexpr quint32 MaxPacket = 262144;

quint32 word(const QByteArray &bytes, qsizetype pos, bool swapped)
{
    const auto b = [&](int i) { return quint32(quint8(bytes[pos + i])); };
    return swapped ? (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3) : b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

}  // namespace

Capture readCapture(const QByteArray &bytes)
{
    Capture capture;
    if (bytes.size() < FileHeaderSize) {
        capture.problem = QStringLiteral("no capture file header");
        return capture;
    }
    bool swapped = false;
    bool nanoseconds = false;
    const quint32 magic = word(bytes, 0, false);
    if (magic == 0xA1B2C3D4 || magic == 0xA1B23C4D) {
        nanoseconds = magic == 0xA1B23C4D;
    } else if (magic == 0xD4C3B2A1 || magic == 0x4D3CB2A1) {
        swapped = true;
        nanoseconds = magic == 0x4D3CB2A1;
    } else {
        capture.problem = QStringLiteral("not a pcap file");
        return capture;
    }
    const quint32 linkType = word(bytes, 20, swapped) & 0x0FFFFFFF;
    if (linkType != quint32(LinkType)) {
        capture.problem = QStringLiteral("link type %1, not a session recording").arg(linkType);
        return capture;
    }
    qsizetype pos = FileHeaderSize;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < RecordHeaderSize) {
            capture.problem = QStringLiteral("last packet cut short");
            break;
        }
        const quint32 seconds = word(bytes, pos, swapped);
        const quint32 fraction = word(bytes, pos + 4, swapped);
        const quint32 length = word(bytes, pos + 8, swapped);
        if (length > MaxPacket) {
            capture.problem = QStringLiteral("packet length %1 out of range").arg(length);
            break;
        }
        if (bytes.size() - pos - RecordHeaderSize < qsizetype(length)) {
            capture.problem = QStringLiteral("last packet cut short");
            break;
        }
        const QByteArray data = bytes.mid(pos + RecordHeaderSize, length);
        pos += RecordHeaderSize + length;
        std::optional<Packet> packet = decodePacket(data);
        if (!packet) {
            ++capture.foreignPackets;
            continue;
        }
        const qint64 us = nanoseconds ? qint64(fraction / 1000) : qint64(fraction);
        capture.records.append(CaptureRecord{qint64(seconds) * 1000000 + us, std::move(*packet)});
    }
    return capture;
}

Capture readCaptureFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Capture capture;
        capture.problem = file.errorString();
        return capture;
    }
    return readCapture(file.readAll());
}

}  // namespace record
