#include "CaptureWriter.h"

#include "CapturePacket.h"

#include <QFile>

#include <pcap/pcap.h>

#include <cerrno>
#include <cstring>

namespace record {

namespace {
constexpr int SnapLength = 65535;
}  // namespace

CaptureWriter::CaptureWriter() = default;

CaptureWriter::~CaptureWriter() { close(); }

bool CaptureWriter::open(const QString &path)
{
    close();
    m_error.clear();
    m_pcap = pcap_open_dead_with_tstamp_precision(LinkType, SnapLength, PCAP_TSTAMP_PRECISION_MICRO);
    if (!m_pcap) return fail(QStringLiteral("libpcap: no handle"));
    m_dumper = pcap_dump_open(m_pcap, QFile::encodeName(path).constData());
    if (!m_dumper) return fail(QString::fromLocal8Bit(pcap_geterr(m_pcap)));
    m_size = FileHeaderSize;
    // The file header goes out now: a disk that cannot take it says so at once.
    return flush();
}

bool CaptureWriter::write(qint64 timeUs, const QByteArray &packet)
{
    if (!m_dumper) return false;
    pcap_pkthdr header{};
    header.ts.tv_sec = time_t(timeUs / 1000000);
    header.ts.tv_usec = suseconds_t(timeUs % 1000000);
    header.caplen = bpf_u_int32(qMin<qsizetype>(packet.size(), SnapLength));
    header.len = bpf_u_int32(packet.size());
    pcap_dump(reinterpret_cast<u_char *>(m_dumper), &header, reinterpret_cast<const u_char *>(packet.constData()));
    if (ferror(pcap_dump_file(m_dumper))) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_size += RecordHeaderSize + header.caplen;
    return true;
}

bool CaptureWriter::flush()
{
    if (!m_dumper) return false;
    errno = 0;
    if (pcap_dump_flush(m_dumper) != 0 || ferror(pcap_dump_file(m_dumper)))
        return fail(QString::fromLocal8Bit(std::strerror(errno ? errno : EIO)));
    return true;
}

void CaptureWriter::close()
{
    if (m_dumper) pcap_dump_close(m_dumper);
    m_dumper = nullptr;
    if (m_pcap) pcap_close(m_pcap);
    m_pcap = nullptr;
}

bool CaptureWriter::fail(const QString &text)
{
    m_error = text;
    close();
    return false;
}

}  // namespace record
