#include "SessionRecorder.h"

#include "protocol/Codes.h"

#include <QFileInfo>

namespace record {

SessionRecorder::SessionRecorder(core::TimerFactory &timers) : m_timers(timers), m_flushTimer(timers.createTimer())
{
    m_flushTimer->setCallback([this] { flushTick(); });
}

SessionRecorder::~SessionRecorder() { m_writer.close(); }

bool SessionRecorder::start(const QString &path)
{
    if (isRecording()) stop();
    m_firstName = path;
    m_fileNumber = 1;
    m_doneBytes = 0;
    m_lastMember = NoMember;
    if (!openFile(path)) return false;
    m_flushTimer->start(FlushMs);
    emit started(path);
    emit sizeChanged(size());
    return true;
}

void SessionRecorder::stop()
{
    if (!isRecording()) return;
    m_flushTimer->stop();
    const bool flushed = m_writer.flush();
    const QString reason = flushed ? QString() : m_writer.error();
    m_writer.close();
    emit stopped(reason);
}

bool SessionRecorder::openFile(const QString &path)
{
    m_fileName = path;
    if (!m_writer.open(path)) {
        fail();
        return false;
    }
    m_dirty = false;
    write(Packet{PacketHeader{Direction::Session, m_route, NoMember, Outcome::Sent}, encodeSessionInfo(m_info)});
    // The session record is on the disk, or the disk is full: known at once.
    if (isRecording() && !m_writer.flush()) fail();
    return isRecording();
}

void SessionRecorder::setInstallationCode(const QString &code)
{
    if (code == m_info.installationCode) return;
    m_info.installationCode = code;
    if (isRecording())
        write(Packet{PacketHeader{Direction::Session, m_route, NoMember, Outcome::Sent}, encodeSessionInfo(m_info)});
}

void SessionRecorder::noteRequest(const QByteArray &telegram)
{
    if (!isRecording()) return;
    m_lastMember = memberOf(telegram);
    m_lastRequest = telegram;
    write(Packet{PacketHeader{Direction::ToController, m_route, m_lastMember, Outcome::Sent}, telegram});
}

void SessionRecorder::noteAnswer(const QByteArray &answer)
{
    if (!isRecording()) return;
    write(Packet{PacketHeader{Direction::FromController, m_route, m_lastMember, Outcome::Answer}, answer});
    // The installation code, as any part of the program (monitor or batch visit) reads it.
    static const QByteArray CodeRequest("\xF2\x55\x12", 3);
    const QByteArray request = m_lastMember == NoMember ? m_lastRequest : m_lastRequest.mid(4);
    if (request == CodeRequest && answer.size() >= 16 && quint8(answer[0]) == 0xFF)
        setInstallationCode(protocol::answerText(answer).trimmed());
}

void SessionRecorder::noteEnded(const QByteArray &telegram, Outcome outcome)
{
    if (!isRecording()) return;
    write(Packet{PacketHeader{Direction::FromController, m_route, memberOf(telegram), outcome}, telegram});
}

void SessionRecorder::write(const Packet &packet)
{
    const QByteArray bytes = encodePacket(packet);
    // A file holds its header and at least one packet, whatever the limit.
    constexpr int RecordHeader = CaptureWriter::RecordHeaderSize;
    if (m_writer.size() + RecordHeader + bytes.size() > m_maxBytes &&
        m_writer.size() > CaptureWriter::FileHeaderSize + RecordHeader)
        rotate();
    if (!isRecording()) return;
    if (!m_writer.write(m_timers.clock().epochUs(), bytes)) return fail();
    m_dirty = true;
    emit sizeChanged(size());
}

void SessionRecorder::rotate()
{
    if (!m_writer.flush()) return fail();
    m_doneBytes += m_writer.size();
    m_writer.close();
    ++m_fileNumber;
    if (openFile(rotatedName())) emit fileChanged(m_fileName);
}

// session.pcap, then session-2.pcap, session-3.pcap, ...
QString SessionRecorder::rotatedName() const
{
    const QFileInfo info(m_firstName);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = suffix.isEmpty() ? m_firstName : m_firstName.left(m_firstName.size() - suffix.size());
    return stem + QLatin1Char('-') + QString::number(m_fileNumber) + suffix;
}

void SessionRecorder::flushTick()
{
    if (!m_dirty) return;
    m_dirty = false;
    if (!m_writer.flush()) fail();
}

void SessionRecorder::fail()
{
    m_flushTimer->stop();
    QString reason = m_writer.error();
    if (reason.isEmpty()) reason = QStringLiteral("write failed");
    m_writer.close();
    emit stopped(m_fileName + QStringLiteral(": ") + reason);
}

}  // namespace record
