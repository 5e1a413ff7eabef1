#pragma once

#include "CapturePacket.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace record {

struct CaptureRecord {
    qint64 timeUs = 0;  // since 1970
    Packet packet;
};

// What a capture file held, as far as it could be read.
struct Capture {
    QList<CaptureRecord> records;
    // Empty when the whole file was read; otherwise why reading stopped
    // early (the records before that point are kept).
    QString problem;
    // Packets of the file that are not ours (too short, another version).
    int foreignPackets = 0;
};

// Reads a classic pcap file of our link type in plain C++: either byte order,
// micro- or nanosecond stamps. A last packet cut short ends the reading there;
// so do garbage lengths. Never reads past the bytes given.
Capture readCapture(const QByteArray &bytes);
Capture readCaptureFile(const QString &path);

}  // namespace record
